#include "app/gui/controls/commit_edit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace velmora::gui::controls {

CommitEdit::CommitEdit(QLineEdit* edit, int id) : QObject(edit), edit_(edit), id_(id) {
  setObjectName(QStringLiteral("CommitEdit"));
  edit->installEventFilter(this);
}

CommitEdit* CommitEdit::Attach(QLineEdit* edit, int id) {
  if (edit == nullptr) return nullptr;
  if (CommitEdit* attached = Of(edit)) return attached;
  if (id < 0) id = edit->objectName().toInt();
  return new CommitEdit(edit, id);
}

CommitEdit* CommitEdit::Of(const QLineEdit* edit) {
  if (edit == nullptr) return nullptr;
  return edit->findChild<CommitEdit*>(QStringLiteral("CommitEdit"), Qt::FindDirectChildrenOnly);
}

bool CommitEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return false;
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Before the edit box and the dialog see the key; they still handle it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) emit Committed(id_, kCommitCode);
  } else if (event->type() == QEvent::FocusOut) {
    // Let the edit box finish losing the focus first (event() runs no filters, so this
    // is its one delivery), then report.
    edit_->event(event);
    emit Committed(id_, kCommitCode);
    return true;
  }
  return false;
}

}  // namespace velmora::gui::controls
