// "Contact Sheet": the grid, the sheet's width, time stamps and the header line of a
// contact sheet of the open video.
#pragma once

#include <QDialog>

#include "app/contact_sheet.h"

class QCheckBox;
class QSpinBox;

namespace velmora::gui {

class ContactSheetDialog : public QDialog {
  Q_OBJECT

 public:
  ContactSheetDialog(QWidget* parent, const app::SheetSettings& settings);

  // What the controls hold: after OK, what the user confirmed.
  app::SheetSettings Settings() const;

  QSpinBox* columns() const { return columns_; }
  QSpinBox* rows() const { return rows_; }
  QSpinBox* width() const { return width_; }
  QCheckBox* timestamps() const { return timestamps_; }
  QCheckBox* header() const { return header_; }

 private:
  QSpinBox* columns_;
  QSpinBox* rows_;
  QSpinBox* width_;
  QCheckBox* timestamps_;
  QCheckBox* header_;
};

}  // namespace velmora::gui
