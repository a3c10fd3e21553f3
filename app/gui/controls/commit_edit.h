// Makes an ordinary edit box report when its text is committed: when Enter goes down in
// it and when it loses the keyboard focus. The edit box keeps all its own behaviour.
#pragma once

#include <QObject>

class QLineEdit;

namespace velmora::gui::controls {

class CommitEdit : public QObject {
  Q_OBJECT

 public:
  static constexpr int kCommitCode = 17;

  // Attaches to `edit` (and lives as long as it). `id` is the id reported with every
  // commit; by default the edit box's object name read as a number.
  static CommitEdit* Attach(QLineEdit* edit, int id = -1);

  // The commit edit attached to `edit`, or null.
  static CommitEdit* Of(const QLineEdit* edit);

  QLineEdit* Edit() const { return edit_; }
  int Id() const { return id_; }

 signals:
  // Sent with code 17 when the text is committed.
  void Committed(int id, int code);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CommitEdit(QLineEdit* edit, int id);

  QLineEdit* edit_;
  int id_;
};

}  // namespace velmora::gui::controls
