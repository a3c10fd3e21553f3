// Insert Date: the ready-made date templates shown expanded for the chosen date, an edit
// box for one's own, the date source (today or the picture file's creation date) and a
// preview of what the template gives.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <string>

#include "imaging/dates/date_tokens.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace velmora::gui {

class InsertDateDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "Insert Date";
  static constexpr int kPreviewId = 1319;
  static constexpr int kTemplateEditId = 1095;
  static constexpr int kTemplateListId = 1320;
  static constexpr int kCurrentDateId = 1321;
  static constexpr int kFileDateId = 1322;
  static constexpr int kHelpId = 1126;
  // The list's last entry, after the twelve templates.
  static constexpr int kCustomIndex = 12;
  static constexpr const char* kCustomText = "Custom...";
  static constexpr const char* kStartingTemplate = "#M.#d.#yy";

  InsertDateDialog(QWidget* parent, const std::string& sourcePath, int32_t dateSource,
                   imaging::dates::Clock now = imaging::dates::SystemClockNow);

  std::string Template() const { return template_; }
  int32_t DateSource() const { return dateSource_; }

  QLineEdit* TemplateEdit() const { return edit_; }
  QComboBox* TemplateList() const { return list_; }
  QLabel* Preview() const { return preview_; }
  QRadioButton* CurrentDate() const { return currentDate_; }
  QRadioButton* FileDate() const { return fileDate_; }

 private:
  QString Expanded(const std::string& text) const;
  void FillList();
  void SelectMatching();
  void WriteEdit();
  void RefreshPreview();
  void OnListChanged(int index);
  void OnEditChanged(const QString& text);
  void OnSource(int32_t source);

  std::string sourcePath_;
  int32_t dateSource_;
  imaging::dates::Clock now_;
  std::string template_ = kStartingTemplate;
  bool guard_ = false;
  QLabel* preview_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QComboBox* list_ = nullptr;
  QRadioButton* currentDate_ = nullptr;
  QRadioButton* fileDate_ = nullptr;
};

// What "Insert" hands back.
struct InsertedDate {
  std::string templateText;
  int32_t dateSource = 0;
};

// Shows the dialog modally; true on "Insert" with the result in *out.
bool RunInsertDateDialog(QWidget* parent, const std::string& sourcePath, int32_t dateSource,
                         InsertedDate* out);

}  // namespace velmora::gui
