/*
 * Edits a contact sheet's settings with spin boxes for columns, rows and width and two check
 * boxes, each preset from the given SheetSettings and given an object name. Columns and rows share
 * one form row that reads "columns by rows". OK and Cancel close the dialog through accept and
 * reject. Settings() reads whatever the controls hold at the moment it is called.
 */
#include "app/gui/contact_sheet_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/gui/dialog_look.h"

namespace velmora::gui {
namespace {

// The range is set before the value because QSpinBox clamps to its current range, which starts at
// 0 to 99. With the order reversed, a width of 1200 would become 99 and then be raised to the new
// minimum.
QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(low, high);
  spin->setValue(value);
  return spin;
}

}  // namespace

ContactSheetDialog::ContactSheetDialog(QWidget* parent, const app::SheetSettings& settings)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Contact Sheet"));
  ApplyDialogLook(this);
  // Values outside a range are clamped. A stored 0 columns, for example, shows as 1.
  columns_ = Spin(this, "columns", 1, app::kMaxSheetGridSide, settings.columns);
  rows_ = Spin(this, "rows", 1, app::kMaxSheetGridSide, settings.rows);
  width_ = Spin(this, "width", app::kMinSheetWidth, app::kMaxSheetWidth, settings.width);
  width_->setSuffix(QStringLiteral(" pixels"));
  // The arrows move the width by 100 pixels; typing still allows any value in range.
  width_->setSingleStep(100);
  timestamps_ = new QCheckBox(QStringLiteral("Time stamps on the frames"), this);
  timestamps_->setObjectName(QStringLiteral("timestamps"));
  timestamps_->setChecked(settings.timestamps);
  header_ = new QCheckBox(QStringLiteral("Header line (name, length, size, frame rate)"), this);
  header_->setObjectName(QStringLiteral("header"));
  header_->setChecked(settings.header);

  auto* grid = new QHBoxLayout;
  grid->addWidget(columns_);
  grid->addWidget(new QLabel(QStringLiteral("columns by"), this));
  grid->addWidget(rows_);
  grid->addWidget(new QLabel(QStringLiteral("rows"), this));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Grid:"), grid);
  form->addRow(QStringLiteral("Width:"), width_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(timestamps_);
  layout->addWidget(header_);
  layout->addWidget(buttons);
}

// Only these five fields are filled; any other field of SheetSettings keeps its default.
app::SheetSettings ContactSheetDialog::Settings() const {
  app::SheetSettings settings;
  settings.columns = columns_->value();
  settings.rows = rows_->value();
  settings.width = width_->value();
  settings.timestamps = timestamps_->isChecked();
  settings.header = header_->isChecked();
  return settings;
}

}  // namespace velmora::gui
