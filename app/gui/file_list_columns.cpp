/*
 * Makes a Qt file dialog's detail view give the name column all spare width and size every other
 * column to fit its contents.
 */
#include "app/gui/file_list_columns.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace velmora::gui {

void ShowFileColumnsWhole(QFileDialog* dialog) {
  auto* details = dialog->findChild<QTreeView*>("treeView");
  // Without a child view of that name the dialog is left unchanged.
  if (details == nullptr) return;
  QHeaderView* header = details->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

}  // namespace velmora::gui
