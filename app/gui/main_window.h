// The program's one top-level window: the opened picture in a large preview with the
// information strip under it, and the controls that edit the job: target size with its
// side boxes, spin buttons and proportion lock, the resize switch, crop, automatic
// cropping, turns, sharpening, style, watermarks and the output format. "Save Image..."
// runs the render pipeline.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <QStringList>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/contact_sheet.h"
#include "app/gui/previews/view_options.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace velmora::gui::controls {
class LockControl;
class SpinControl;
}  // namespace velmora::gui::controls
namespace velmora::gui::previews {
class MainPreview;
}  // namespace velmora::gui::previews
namespace velmora::gui::skin {
class SkinControl;
}  // namespace velmora::gui::skin

namespace velmora::gui {

struct LoadedJob;

class InformationStrip;

// Control ids, also the widgets' object names.
enum MainWindowId : int32_t {
  kIdOpen = 1370,
  kIdSave = 1371,
  kIdResize = 1364,
  kIdWidth = 1355,
  kIdWidthBinds = 1231,
  kIdHeight = 1356,
  kIdHeightBinds = 1232,
  kIdCrop = 1340,
  kIdSmartCropping = 1367,
  kIdTurnLeft = 1229,
  kIdTurnRight = 1230,
  kIdSharpen = 1112,
  kIdChangeStyle = 1341,
  kIdAddWatermarks = 1042,
  kIdFormatList = 1369,
  kIdFormatSettings = 1368,
  kIdSkin = 1117,
  kIdLock = 1127,
  kIdWidthSpin = 1049,
  kIdHeightSpin = 1050,
  kIdHelp = 1126,
  kIdVisitSite = 1374,
  kIdPreview = 0xFF00,
  kIdInformationStrip = 0xFF01,
};

// Context menu commands of the preview.
inline constexpr int32_t kCommandLoadImage = 32795;
inline constexpr int32_t kCommandSaveImage = 32796;
inline constexpr int32_t kCommandOptions = 32797;
inline constexpr int32_t kCommandBatch = 32798;
inline constexpr int32_t kCommandResetSettings = 32799;
inline constexpr int32_t kCommandContactSheet = 32800;

class MainWindow : public QDialog {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Opens a picture as "Open Image..." does after its dialog. The Smart-Cropping choice
  // carries over; turns belong to each picture and come back with it.
  void OpenFile(const QString& path);
  // Page Down (+1) and Page Up (-1): the next or previous picture of the open one's
  // folder that a module reads, in natural order. False at either end (the status line
  // says so) and without an open picture.
  bool OpenNeighbour(int step);
  // "Open Recent": the last pictures opened, newest first, missing ones left out.
  QStringList RecentFiles() const;
  void OpenRecent(const QString& path);
  // The line under the preview: what the last save wrote, why a typed size was put
  // back. It clears itself after a few seconds.
  QString StatusText() const;
  // Renders the job and writes it to `path` as "Save Image..." does after its dialog;
  // false when nothing was written (the user has been told why).
  bool SaveTo(const QString& path);
  // Makes the open video's contact sheet and writes it to `path`, as "Contact Sheet..."
  // does after its dialogs; false when nothing was written (the user has been told why).
  bool SaveContactSheetTo(const QString& path, const app::SheetSettings& settings);
  bool IsVideoOpen() const;

  const std::string& SourcePath() const { return sourcePath_; }
  bool IsFileOpen() const;
  previews::MainPreview* Preview() const { return preview_; }
  InformationStrip* Strip() const { return strip_; }
  bool ProportionLock() const { return proportionLock_ != 0; }
  // The two small buttons beside the preview: hold to compare with the source, and the
  // full-size view (shown while the preview is reduced).
  QPushButton* CompareButton() const { return compare_; }
  QPushButton* FullSizeButton() const { return fullSize_; }

  // What the window asks the user; tests replace these with answers of their own.
  std::function<QString()> askOpenPath;
  std::function<QString(int32_t formatIndex)> askSavePath;
  // The contact sheet's settings; false when the user cancels.
  std::function<bool(app::SheetSettings& settings)> askSheetSettings;

  // Makes a job file's settings the window's job, as the batch window's "Load Job..."
  // does; the open picture starts over with the job's crop state. False with `error`
  // and nothing changed when the file can't be used.
  bool LoadJob(const QString& path, LoadedJob& loaded, QString& error);

  // Keeps the job between runs: reads the kept job now (reopening its picture when
  // `reopenPicture`), and writes it when the window closes. A kept job that can't be
  // used is set aside with one line on standard error.
  void KeepJobBetweenRuns(bool reopenPicture);
  // "Reset Settings": every setting of the window and its dialogs back to what a new
  // window has; the open picture stays, with its crop and turns undone.
  void ResetSettings();
  // Writes the job as the window holds it to the kept job's file; false after one line
  // on standard error.
  bool SaveKeptJob();

  // The standard rules of the window: enabling, checks and field texts from the settings.
  void RefreshControls();
  void RefreshSizeControls();
  void SetTargetWidth(int32_t value, bool updateFields);
  void SetTargetHeight(int32_t value, bool updateFields);
  void StepTargetWidth(int32_t step, bool updateFields);
  void StepTargetHeight(int32_t step, bool updateFields);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void ApplySkin();
  void ConnectHandlers();

  // The window grows from the described size: the preview and the strip take the
  // growth, the column keeps its width at the right, the buttons under the preview keep
  // their places against it. On a screen too small for the described size the preview
  // gives up the difference instead.
  void SetGrowable();
  void BuildViewButtons();
  void MarkBareBoxes();
  void NoteLayout();
  void LayOut();
  void FitMinimumToScreen();
  void OnPreviewRendered();

  void Open();
  void Save();
  // The save dialog's answer in the window's output format; empty when cancelled.
  QString AskSavePath();
  // True after telling the user, when `path` names the open original.
  bool RefusesOriginal(const QString& path);
  void TellWriteFailed(const QString& path, int error);
  void OnContactSheet();
  void OnResizeSwitch();
  void OnSideBox(int32_t id);
  void OnSizeField(int32_t id);
  void OnSpin(int32_t id, int code, int step);
  void OnProportionLock();
  void OnSmartCropping();
  void OnTurn(bool right);
  void OnCrop();
  void OnSharpen();
  void OnChangeStyle();
  void OnAddWatermarks();
  void OnFormatSelected(int index);
  void OnFormatSettings();
  void OnOptions();
  void OnAbout();
  void OnVisitSite();
  void OnContextCommand(int id);
  void OnBatch();

  void CaptureReference();
  void ReRender();
  void WriteSizeFields();
  void RecomputeAllSmartCrops();

  void RestoreKeptJob(bool reopenPicture);

  // Title, status line, "Open Recent" and the picture keys.
  void BuildStatusAndKeys();
  void UpdateTitle();
  void ShowStatus(const QString& text);
  void ReportSaved(const QString& path);
  void RememberRecent(const QString& path);
  void OpenPicture(const QString& path, bool carryChoices);
  struct Placed {
    QWidget* widget;
    QRect place;  // at the described size
    int anchor;   // what the widget follows when the window grows
  };
  std::vector<Placed> placed_;
  QSize growth_;  // the window against the described size

  std::string sourcePath_;
  bool keepsJob_ = false;
  QString openFolder_;  // where the last picture was opened from
  QString saveFolder_;  // where the last picture was saved
  app::SheetSettings sheetSettings_;  // the contact sheet last made, for the next
  int32_t referenceWidth_ = 0;
  int32_t referenceHeight_ = 0;
  int32_t proportionLock_ = 1;
  previews::ViewOptions viewOptions_;
  QStringList recent_;
  std::map<std::string, int32_t> turnsByPicture_;  // quarter turns of pictures left
  QLabel* status_ = nullptr;
  QTimer* statusTimer_ = nullptr;

  QPushButton* open_ = nullptr;
  QPushButton* save_ = nullptr;
  QCheckBox* resize_ = nullptr;
  QLineEdit* width_ = nullptr;
  QCheckBox* widthBinds_ = nullptr;
  QLineEdit* height_ = nullptr;
  QCheckBox* heightBinds_ = nullptr;
  QPushButton* crop_ = nullptr;
  QCheckBox* smartCropping_ = nullptr;
  QPushButton* turnLeft_ = nullptr;
  QPushButton* turnRight_ = nullptr;
  QCheckBox* sharpen_ = nullptr;
  QPushButton* changeStyle_ = nullptr;
  QPushButton* addWatermarks_ = nullptr;
  QComboBox* formats_ = nullptr;
  QPushButton* formatSettings_ = nullptr;
  skin::SkinControl* skin_ = nullptr;
  controls::LockControl* lock_ = nullptr;
  controls::SpinControl* widthSpin_ = nullptr;
  controls::SpinControl* heightSpin_ = nullptr;
  QPushButton* help_ = nullptr;
  QPushButton* visitSite_ = nullptr;
  QPushButton* compare_ = nullptr;
  QPushButton* fullSize_ = nullptr;
  previews::MainPreview* preview_ = nullptr;
  InformationStrip* strip_ = nullptr;
};

}  // namespace velmora::gui
