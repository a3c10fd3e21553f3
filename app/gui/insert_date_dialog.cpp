/*
 * Lets the user build a date template from a list or by typing, with a live preview of its
 * expansion. template_ is the one source the list, the edit box and the preview are all written
 * from. Signal blocking and guard_ stop each write from echoing back through the other control's
 * handler. The list entries show each template expanded for the current date source, so changing
 * the source rebuilds them. RunInsertDateDialog returns the template and the source when Insert is
 * pressed.
 */
#include "app/gui/insert_date_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <utility>

#include "app/gui/dialog_look.h"
#include "app/gui/site_addresses.h"
#include "app/install_folder.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/skin/skin_control.h"

namespace velmora::gui {

namespace {

// The guide is HTML under the help file's name; its .html twin opens in a browser.
void OpenHelpFile() {
  // With no install folder, the Help button does nothing.
  if (app::GetInstallFolder().empty()) return;
  OpenOrShow(GuideAddress());
}

}  // namespace

InsertDateDialog::InsertDateDialog(QWidget* parent, const std::string& sourcePath,
                                   int32_t dateSource, imaging::dates::Clock now)
    : QDialog(parent), sourcePath_(sourcePath), dateSource_(dateSource), now_(std::move(now)) {
  setWindowTitle(QString::fromUtf8(kTitle));
  setObjectName("304");
  setModal(true);
  ApplyDialogLook(this);
  setFixedSize(framework::DialogUnitsToPixelsX(226), framework::DialogUnitsToPixelsY(122));

  auto* caption = new QLabel(QStringLiteral("Choose template"), this);
  caption->setGeometry(framework::DialogRect(7, 6, 120, 9));

  preview_ = new QLabel(this);
  preview_->setObjectName(QString::number(kPreviewId));
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setGeometry(framework::DialogRect(7, 17, 212, 12));
  preview_->setFrameShape(QFrame::StyledPanel);

  edit_ = new QLineEdit(this);
  edit_->setObjectName(QString::number(kTemplateEditId));
  edit_->setGeometry(framework::DialogRect(7, 33, 212, 13));

  list_ = new QComboBox(this);
  list_->setObjectName(QString::number(kTemplateListId));
  list_->setGeometry(framework::DialogRect(7, 50, 212, 14));

  auto* group = new QGroupBox(QStringLiteral("Date Source"), this);
  group->setGeometry(framework::DialogRect(7, 68, 212, 28));
  currentDate_ = new QRadioButton(QStringLiteral("Current Date"), group);
  currentDate_->setObjectName(QString::number(kCurrentDateId));
  currentDate_->setGeometry(framework::DialogRect(6, 11, 90, 12));
  fileDate_ = new QRadioButton(QStringLiteral("File Creation Date"), group);
  fileDate_->setObjectName(QString::number(kFileDateId));
  fileDate_->setGeometry(framework::DialogRect(100, 11, 106, 12));

  auto* insert = new QPushButton(QStringLiteral("Insert"), this);
  insert->setObjectName("1");
  insert->setDefault(true);
  insert->setGeometry(framework::DialogRect(7, 102, 50, 14));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName("2");
  cancel->setGeometry(framework::DialogRect(61, 102, 50, 14));
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setObjectName(QString::number(kHelpId));
  help->setGeometry(framework::DialogRect(169, 102, 50, 14));

  skin::SkinControl::SkinDialog(this);
  // The controls are filled and matched before any signal is connected, so no handler runs during
  // setup.
  FillList();
  (dateSource_ == imaging::dates::kDateSourceNow ? currentDate_ : fileDate_)->setChecked(true);
  WriteEdit();
  RefreshPreview();
  SelectMatching();

  connect(insert, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { OpenHelpFile(); });
  connect(list_, &QComboBox::currentIndexChanged, this, [this](int i) { OnListChanged(i); });
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString& t) { OnEditChanged(t); });
  connect(currentDate_, &QRadioButton::clicked, this, [this] { OnSource(imaging::dates::kDateSourceNow); });
  connect(fileDate_, &QRadioButton::clicked, this, [this] { OnSource(imaging::dates::kDateSourceFile); });
}

QString InsertDateDialog::Expanded(const std::string& text) const {
  // Expands the template's date tokens against the source file, the chosen source and the clock
  // held since construction.
  return QString::fromStdString(imaging::dates::ExpandDateTokens(text, sourcePath_, dateSource_, now_));
}

void InsertDateDialog::FillList() {
  // Signals are blocked so that filling the list does not select an entry and overwrite template_.
  QSignalBlocker block(list_);
  for (size_t i = 0; i < imaging::dates::kDateTemplates.size(); ++i) {
    const std::string text(imaging::dates::kDateTemplates[i]);
    list_->insertItem(static_cast<int>(i), Expanded(text) + " - " + QString::fromStdString(text));
  }
  // The custom entry goes after the templates and shows no expansion.
  list_->insertItem(kCustomIndex, QString::fromUtf8(kCustomText));
}

void InsertDateDialog::SelectMatching() {
  int index = kCustomIndex;
  for (size_t i = 0; i < imaging::dates::kDateTemplates.size(); ++i) {
    // Only an exact match selects a template; any other text selects the custom entry.
    if (imaging::dates::kDateTemplates[i] == template_) {
      index = static_cast<int>(i);
      break;
    }
  }
  // Signals are blocked so that following the edit box does not write the template back into it.
  QSignalBlocker block(list_);
  list_->setCurrentIndex(index);
}

void InsertDateDialog::WriteEdit() {
  // guard_ stops the edit box's textChanged from treating this write as typing.
  guard_ = true;
  edit_->setText(QString::fromStdString(template_));
  guard_ = false;
}

void InsertDateDialog::RefreshPreview() { preview_->setText(Expanded(template_)); }

void InsertDateDialog::OnListChanged(int index) {
  // No selection leaves the template as it is.
  if (index < 0) return;
  // Choosing the custom entry clears both the template and the edit box.
  template_ = index == kCustomIndex || index >= static_cast<int>(imaging::dates::kDateTemplates.size())
                  ? std::string()
                  : std::string(imaging::dates::kDateTemplates[static_cast<size_t>(index)]);
  WriteEdit();
  RefreshPreview();
}

void InsertDateDialog::OnEditChanged(const QString& text) {
  if (guard_) return;
  template_ = text.toStdString();
  RefreshPreview();
  // The list follows what is typed, selecting the matching template or the custom entry.
  SelectMatching();
}

void InsertDateDialog::OnSource(int32_t source) {
  dateSource_ = source;
  // The list's expansions depend on the source, so the list is rebuilt and the same entry
  // reselected; signals stay blocked so template_ and the edit box keep their text.
  const int kept = list_->currentIndex();
  {
    QSignalBlocker block(list_);
    list_->clear();
  }
  FillList();
  QSignalBlocker block(list_);
  list_->setCurrentIndex(kept);
  RefreshPreview();
}

bool RunInsertDateDialog(QWidget* parent, const std::string& sourcePath, int32_t dateSource,
                         InsertedDate* out) {
  InsertDateDialog dialog(parent, sourcePath, dateSource);
  if (ExecWindowModal(dialog) != QDialog::Accepted) return false;
  // out may be null, in which case only acceptance is reported.
  if (out != nullptr) *out = {dialog.Template(), dialog.DateSource()};
  return true;
}

}  // namespace velmora::gui
