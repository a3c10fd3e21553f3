// The progress window of a batch: the file under way, a bar, the count and the time
// left, and Cancel. The batch runs on a thread of its own (with its own workers), so
// the window stays responsive; progress reaches it through queued signals. At the end
// it lists the failures with their reasons and offers to open the output folder.
// Cancel, Escape and closing the window stop the batch: pictures under way are
// finished and written whole, no other starts. The window is not modal: the batch
// renders the job as it was at the start, whatever the main window changes meanwhile.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <thread>

#include "app/gui/batch_window.h"
#include "app/job_snapshot.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace velmora::gui {

class BatchProgressWindow : public QDialog {
  Q_OBJECT

 public:
  // `workers` 0 takes one per core.
  BatchProgressWindow(QWidget* parent, PlannedBatch batch, int32_t workers = 0);
  ~BatchProgressWindow() override;

  // Starts the run; exec() and show() start it themselves.
  void Start();
  bool Running() const { return running_; }
  bool Finished() const { return finished_; }
  const batch::BatchSummary& Summary() const { return summary_; }
  // The records after the run (their outcomes filled in).
  const std::vector<batch::BatchItem>& Items() const { return batch_.items; }
  // "path: reason" for every failure, as the window lists them.
  QStringList Failures() const;

 signals:
  void Progressed(QString path, qint64 finished, qint64 total);
  void Ended();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public slots:
  void reject() override;

 private:
  void BuildControls();
  void OnProgress(const QString& path, qint64 finished, qint64 total);
  void OnEnded();
  void OnCancel();
  void OnOpenFolder();
  // Sets the stop flag and waits for the run's thread.
  void StopAndWait();

  PlannedBatch batch_;
  app::JobSnapshot job_;  // what every picture of the run is rendered with
  int32_t workers_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  bool running_ = false;
  bool finished_ = false;
  batch::BatchSummary summary_;
  QString listError_;
  QElapsedTimer clock_;

  QLabel* current_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* left_ = nullptr;
  QLabel* result_ = nullptr;
  QListWidget* failures_ = nullptr;
  QPushButton* openFolder_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace velmora::gui
