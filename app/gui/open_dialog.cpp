/*
 * Builds the open dialog with a fixed preview pane beside the file list. When the selection
 * changes, the pane shows the picture and a size line under it. RunOpenDialog shows the dialog
 * modally and returns the chosen path.
 */
#include "app/gui/open_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/gui/dialog_look.h"
#include "app/gui/file_list_columns.h"
#include "app/gui/file_types.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/previews/file_preview.h"

namespace velmora::gui {

OpenDialog::OpenDialog(QWidget* parent) : QFileDialog(parent, kTitle) {
  setObjectName("166");
  // Our own dialog, so that the preview pane can sit in it.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setOption(QFileDialog::HideNameFilterDetails, true);
  setFileMode(QFileDialog::ExistingFile);
  setAcceptMode(QFileDialog::AcceptOpen);
  setNameFilters(QtNameFilters(OpenFilterEntries()));

  group_ = new QGroupBox("Preview", this);
  group_->setFixedSize(framework::DialogUnitsToPixelsX(108), framework::DialogUnitsToPixelsY(109));
  auto* column = new QVBoxLayout(group_);
  preview_ = new previews::FilePreview(group_);
  preview_->setFixedSize(framework::DialogUnitsToPixelsX(104), framework::DialogUnitsToPixelsY(80));
  facts_ = new QLabel(group_);
  facts_->setObjectName("1122");
  facts_->setAlignment(Qt::AlignCenter);
  column->addWidget(preview_, 0, Qt::AlignHCenter);
  column->addWidget(facts_);
  column->addStretch();
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    // The pane goes into a new column to the right of the grid's existing columns and spans all of
    // its rows. If the layout is not a grid, the group stays a child of the dialog but sits in no
    // layout.
    grid->addWidget(group_, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
  }

  resize(760, 440);  // room for the list's size and type columns beside the preview
  ShowFileColumnsWhole(this);

  connect(this, &QFileDialog::currentChanged, this,
          [this](const QString& path) { OnSelection(path); });
  // Names typed into the name field count as the selection too.
  if (auto* name = findChild<QLineEdit*>("fileNameEdit")) {
    connect(name, &QLineEdit::textEdited, this, [this](const QString& text) {
      // Typed text reaches OnSelection only when it holds a double quote, which empties the pane.
      // Other typed text leaves the pane as it is until currentChanged fires.
      if (text.contains('"')) OnSelection(text);
    });
  }
}

void OpenDialog::OnSelection(const QString& path) {
  if (path.contains('"')) {
    preview_->Clear();
    facts_->clear();
    return;
  }
  preview_->Show(path.toStdString());
  const ImageInfo& info = preview_->Info();
  // Each of the three numbers must be positive before the line is written. For example, 640, 480
  // and 24 give "640x480x24". If any is zero, the line is cleared rather than showing a bad size.
  if (preview_->HasPicture() && info.width > 0 && info.height > 0 && info.bitsPerPixel > 0) {
    facts_->setText(QString::asprintf("%dx%dx%d", info.width, info.height, info.bitsPerPixel));
  } else {
    facts_->clear();
  }
}

QString RunOpenDialog(QWidget* parent, const QString& folder) {
  OpenDialog dialog(parent);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  if (ExecWindowModal(dialog) != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  // When no file is selected, the result is empty, the same as a cancel.
  return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace velmora::gui
