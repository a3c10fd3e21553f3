// The batch window: the pictures of a batch (added as files or folders, or dropped on
// the window), the output folder, the name template with the names the first three
// pictures will get, what to do with an existing file and which file lists to write.
// "Start" checks the choices and plans the batch; the progress window runs it.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/batch/batch_engine.h"
#include "app/batch/batch_plan.h"
#include "app/batch/file_lists.h"
#include "app/batch/inputs.h"
#include "app/batch/naming.h"
#include "app/gui/job_loading.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace velmora::gui {

// What the window holds; it outlives the window, so a batch window opened again finds
// the pictures and choices of the last one.
struct BatchChoices {
  std::vector<batch::InputItem> pictures;
  bool recursive = false;
  bool sheets = false;  // a contact sheet of each video instead of its frame
  QString outputFolder;
  QString nameTemplate = "{name}";
  int64_t counterStart = 1;  // {n} of the first picture, then one step more each
  int64_t counterStep = 1;
  batch::NameCase letterCase = batch::NameCase::kKeep;
  bool replaceSpaces = false;
  QString spaces = "_";  // what replaces each space when replaceSpaces is on
  batch::ExistingPolicy ifExists = batch::ExistingPolicy::kRename;
  batch::ListKinds lists;
};

// The choices of this session's batch windows.
BatchChoices& SessionBatchChoices();

// The extension of the format chosen in the main window (jpg, gif, png, bmp, tga, webp,
// avif).
std::string ChosenExtension();

// The choices as a job file's batch settings, added to `document`.
void AddBatchChoices(const BatchChoices& choices, job::JobDocument& document);

// A loaded job's batch settings become the choices (the pictures stay).
void TakeLoadedChoices(const LoadedJob& loaded, BatchChoices& choices);

// The crop state the main window's picture carries over to every picture of a batch;
// with `sheets`, videos become contact sheets instead.
batch::PictureSetup SetupFromMainWindow(bool sheets = false);

// Everything the progress window needs to run a planned batch.
struct PlannedBatch {
  std::vector<batch::BatchItem> items;
  batch::PictureSetup setup;
  std::string outputFolder;
  batch::ListKinds lists;
};

class BatchWindow : public QDialog {
  Q_OBJECT

 public:
  explicit BatchWindow(QWidget* parent, BatchChoices& choices);

  // What the window asks the user; tests replace these with answers of their own.
  std::function<QStringList()> askFiles;
  std::function<QString()> askFolder;        // a folder of pictures to add
  std::function<QString()> askOutputFolder;  // where the pictures go
  std::function<QString()> askJobPath;       // where "Save Job..." writes
  std::function<QString()> askJobToLoad;     // the job file "Load Job..." reads
  // Makes a job file the job (the main window's, when it opened this window); false
  // with `error`. Without it, the file's settings become the job as they are.
  std::function<bool(const QString& path, LoadedJob& loaded, QString& error)> loadJob;

  // Adds pictures as "Add Files..." and "Add Folder..." do after their dialogs.
  void AddPaths(const QStringList& paths);
  // The names of the first three pictures as the example shows them (or the problem).
  QStringList ExampleNames() const;
  // The problem "Start" or "Save Job..." ran into; empty when there was none.
  QString Problem() const;
  // Writes the main window's job with the batch choices; false with Problem() set.
  bool SaveJob(const QString& path);
  // Reads a job file into the job and this window's choices; false with Problem() set.
  bool LoadJob(const QString& path);
  // "3 pictures, 12.4 MB" under the list: the pictures a module reads and their size.
  QString Summary() const;
  // Two pictures would get one name: the collision named, and whether the one-click fix
  // (adding {ext} to the name template) is offered.
  QString Collision() const;
  bool OffersExtensionFix() const;
  // The fix: {ext} after the template's last {name} (at its end without one).
  void AddExtensionToTemplate();
  // The batch "Start" planned (valid once the window was accepted).
  const PlannedBatch& Planned() const { return planned_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  void FillList();
  void TakeChoices();
  // The naming rules the controls hold; false with `error` when they can't be used.
  bool NamingFromControls(batch::NamingRules& rules, std::string& error) const;
  void RefreshExample();
  void RefreshSummary();
  void CheckCollisions();
  void ShowProblem(const QString& text);
  void OnAddFiles();
  void OnAddFolder();
  void OnRemove();
  void OnBrowseOutput();
  void OnSaveJob();
  void OnLoadJob();
  void OnStart();

  BatchChoices& choices_;
  PlannedBatch planned_;
  QListWidget* list_ = nullptr;
  QPushButton* addFiles_ = nullptr;
  QPushButton* addFolder_ = nullptr;
  QPushButton* remove_ = nullptr;
  QCheckBox* recursive_ = nullptr;
  QCheckBox* sheets_ = nullptr;
  QLineEdit* output_ = nullptr;
  QPushButton* browse_ = nullptr;
  QLineEdit* template_ = nullptr;
  QLabel* example_ = nullptr;
  QSpinBox* counterStart_ = nullptr;
  QSpinBox* counterStep_ = nullptr;
  QComboBox* letterCase_ = nullptr;
  QCheckBox* replaceSpaces_ = nullptr;
  QLineEdit* spaces_ = nullptr;
  QComboBox* ifExists_ = nullptr;
  QCheckBox* html_ = nullptr;
  QCheckBox* csv_ = nullptr;
  QCheckBox* json_ = nullptr;
  QLabel* problem_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* collision_ = nullptr;
  QPushButton* addExtension_ = nullptr;
  QPushButton* saveJob_ = nullptr;
  QPushButton* loadJob_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* close_ = nullptr;
};

// Opens the batch window with the session's choices and, once "Start" is pressed, shows
// the progress window that runs the batch and returns; the progress window is not
// modal and deletes itself when closed. While a batch runs, a call brings its progress
// window forward instead. `configure` may set the windows' questions.
void RunBatchWindows(QWidget* parent, const std::function<void(BatchWindow&)>& configure);

}  // namespace velmora::gui
