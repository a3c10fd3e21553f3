#include "app/gui/batch_progress_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "app/batch/duration_text.h"
#include "app/gui/dialog_look.h"
#include "app/gui/site_addresses.h"
#include "app/job_settings.h"
#include "app/render_pipeline.h"
#include "imaging/watermark/logo_watermark.h"

namespace velmora::gui {

BatchProgressWindow::BatchProgressWindow(QWidget* parent, PlannedBatch batch, int32_t workers)
    : QDialog(parent), batch_(std::move(batch)), workers_(workers) {
  setObjectName("BatchProgressWindow");
  setWindowTitle("Batch");
  // The batch renders its own copy of the job, so the main window stays usable meanwhile.
  setModal(false);
  ApplyDialogLook(this);
  BuildControls();
  // The run's thread emits; the window takes the news in its own thread.
  connect(this, &BatchProgressWindow::Progressed, this, &BatchProgressWindow::OnProgress,
          Qt::QueuedConnection);
  connect(this, &BatchProgressWindow::Ended, this, &BatchProgressWindow::OnEnded,
          Qt::QueuedConnection);
}

BatchProgressWindow::~BatchProgressWindow() { StopAndWait(); }

void BatchProgressWindow::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  current_ = new QLabel("Starting...", this);
  current_->setObjectName("current");
  current_->setMinimumWidth(420);
  layout->addWidget(current_);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("bar");
  bar_->setRange(0, std::max<int>(1, static_cast<int>(batch_.items.size())));
  bar_->setValue(0);
  layout->addWidget(bar_);
  auto* figures = new QHBoxLayout;
  count_ = new QLabel(QString("0 of %1").arg(batch_.items.size()), this);
  count_->setObjectName("count");
  left_ = new QLabel(this);
  left_->setObjectName("timeLeft");
  figures->addWidget(count_);
  figures->addStretch(1);
  figures->addWidget(left_);
  layout->addLayout(figures);
  result_ = new QLabel(this);
  result_->setObjectName("result");
  result_->setWordWrap(true);
  layout->addWidget(result_);
  failures_ = new QListWidget(this);
  failures_->setObjectName("failures");
  // Reasons are long sentences: they wrap, and each shows whole as its tooltip.
  failures_->setWordWrap(true);
  failures_->setTextElideMode(Qt::ElideNone);
  failures_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  failures_->setResizeMode(QListView::Adjust);
  failures_->hide();
  layout->addWidget(failures_);
  auto* actions = new QHBoxLayout;
  openFolder_ = new QPushButton("Open Output Folder", this);
  openFolder_->setObjectName("openFolder");
  openFolder_->setAutoDefault(false);
  openFolder_->setEnabled(false);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("cancel");
  cancel_->setAutoDefault(false);
  actions->addWidget(openFolder_);
  actions->addStretch(1);
  actions->addWidget(cancel_);
  layout->addLayout(actions);
  connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(openFolder_, &QPushButton::clicked, this, [this] { OnOpenFolder(); });
}

void BatchProgressWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window of its own to the window system, not one that belongs to the main window:
  // the main window's dialogs, modal to it alone, then leave Cancel within reach.
  if (QWindow* handle = windowHandle()) handle->setTransientParent(nullptr);
  Start();
}

void BatchProgressWindow::Start() {
  if (running_ || finished_) return;
  running_ = true;
  clock_.start();
  // The job is copied once here, in the window's thread, which owns the records; the
  // run reads only the copy, so the window may go on changing the records.
  job_ = app::TakeJobSnapshot();
  thread_ = std::thread([this] {
    batch::RunHooks hooks;
    // As the window's own save: a transparent picture keeps its alpha where the format
    // holds it (a PNG unless its colours are an 8-bit palette), else lies on white.
    hooks.beforeWrite = [this](const batch::BatchItem& item, const app::ImageSource* source,
                               DibImage* picture) {
      return app::FitAlphaToOutput(
          picture, source != nullptr && app::ResultCarriesAlpha(job_, *source, picture),
          imaging::watermark::LowerExtension(item.output), job_.output.pngColourMode != 1,
          app::kPlainBackgroundPixel);
    };
    hooks.progress = [this](const batch::BatchItem& item, int64_t finished, int64_t total) {
      emit Progressed(QString::fromStdString(item.input.path), finished, total);
    };
    summary_ = batch::RunBatch(job_, batch_.items, batch_.setup, workers_, hooks, &stop_);
    // The lists describe what is there now, also after a stop.
    std::string error;
    if (!batch::WriteFileLists(batch_.outputFolder, batch_.items, batch_.lists, "", error)) {
      listError_ = QString::fromStdString(error);
    }
    emit Ended();
  });
}

void BatchProgressWindow::OnProgress(const QString& path, qint64 finished, qint64 total) {
  if (finished_) return;
  current_->setText(QFileInfo(path).fileName());
  current_->setToolTip(path);
  bar_->setRange(0, std::max<int>(1, static_cast<int>(total)));
  bar_->setValue(static_cast<int>(finished));
  count_->setText(QString("%1 of %2").arg(finished).arg(total));
  const double seconds = static_cast<double>(clock_.elapsed()) / 1000.0;
  if (finished > 0 && finished < total && seconds > 0) {
    const double left =
        seconds / static_cast<double>(finished) * static_cast<double>(total - finished);
    left_->setText(QString::fromStdString(batch::DurationText(left)) + " left");
  } else {
    left_->clear();
  }
}

void BatchProgressWindow::OnEnded() {
  if (finished_) return;
  if (thread_.joinable()) thread_.join();
  running_ = false;
  finished_ = true;
  const int64_t total = static_cast<int64_t>(batch_.items.size());
  bar_->setValue(static_cast<int>(summary_.stopped ? summary_.done + summary_.failed : total));
  count_->setText(QString("%1 done, %2 skipped, %3 failed")
                      .arg(summary_.done)
                      .arg(summary_.skipped)
                      .arg(summary_.failed));
  left_->clear();
  current_->setText(summary_.stopped ? "Stopped." : "Finished.");
  QString result;
  if (summary_.stopped) {
    result =
        "The batch was stopped; the pictures written are whole. Start it again with "
        "\"Skip the picture\" to finish the rest.";
  }
  if (!listError_.isEmpty()) {
    result += (result.isEmpty() ? "" : "\n") + QString("The file lists: ") + listError_;
  }
  result_->setText(result);
  const QStringList failures = Failures();
  for (const QString& failure : failures) {
    auto* entry = new QListWidgetItem(failure, failures_);
    entry->setToolTip(failure);
  }
  failures_->setVisible(!failures.isEmpty());
  openFolder_->setEnabled(true);
  cancel_->setText("Close");
  cancel_->setEnabled(true);
}

QStringList BatchProgressWindow::Failures() const {
  QStringList failures;
  if (!finished_) return failures;
  for (const batch::BatchItem& item : batch_.items) {
    if (item.status == batch::ItemStatus::kFailed) {
      failures << QString::fromStdString(item.input.path + ": " + item.reason);
    }
  }
  return failures;
}

void BatchProgressWindow::OnCancel() {
  if (finished_ || !running_) {
    accept();
    return;
  }
  stop_ = true;
  cancel_->setEnabled(false);
  cancel_->setText("Stopping...");
}

void BatchProgressWindow::OnOpenFolder() {
  OpenOrShow(QUrl::fromLocalFile(QString::fromStdString(batch_.outputFolder)));
}

void BatchProgressWindow::StopAndWait() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (running_) OnEnded();
}

void BatchProgressWindow::closeEvent(QCloseEvent* event) {
  StopAndWait();
  QDialog::closeEvent(event);
}

void BatchProgressWindow::reject() {
  StopAndWait();
  QDialog::reject();
}

}  // namespace velmora::gui
