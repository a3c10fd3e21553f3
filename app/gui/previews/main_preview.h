// The main window's large preview: renders the job exactly as saving would, shrinks
// the result only when it does not fit, and shows the target box as guide lines that
// can be dragged to change the target size. The lines frame the result as it is shown:
// when the result had to shrink, they shrink with it, so they stay on the preview and
// can still be dragged. The preview grows with its window and renders again at its new
// size; while comparing it shows the source picture fitted the same way.
#pragma once

#include <QImage>
#include <QStringList>
#include <functional>
#include <QWidget>
#include <cstdint>
#include <string>

#include "app/gui/framework/corner_piece.h"
#include "app/gui/previews/screen_picture.h"
#include "app/gui/previews/view_options.h"
#include "host/abi/dib_image.h"

class QMenu;

namespace velmora::gui::previews {

class MainPreview : public QWidget {
  Q_OBJECT

 public:
  // Drag kinds: what the pointer grabbed.
  enum Drag : int32_t {
    kNoDrag = 0,
    kLeftLine = 1,
    kRightLine = 2,
    kTopLine = 3,
    kBottomLine = 4,
    kTopLeft = 5,
    kTopRight = 6,
    kBottomLeft = 7,
    kBottomRight = 8,
  };
  // Hit-test answers.
  enum Hit : int32_t {
    kHitNothing = 0,
    kHitButton = 1,
    kHitLeft = 2,
    kHitRight = 3,
    kHitTop = 4,
    kHitBottom = 5,
    kHitTopLeft = 6,
    kHitTopRight = 7,
    kHitBottomLeft = 8,
    kHitBottomRight = 9,
  };

  MainPreview(ViewOptions* options, QWidget* parent);
  ~MainPreview() override;

  void SetSource(const std::string& path);
  // Renders the job again and repaints; called after every change that affects it.
  void Render();
  void SetProportionFlag(bool on) { proportion_ = on; }

  // Shows the source picture, fitted as the result is, in place of the result (held
  // Space, or the window's compare button); false shows the result again.
  void SetComparing(bool on);
  bool IsComparing() const { return comparing_; }
  // What the preview shows now: the result, or the source while comparing. A picture
  // reduced for the preview has the screen's device pixels; ShownSize is its size on
  // the preview.
  const QImage& Shown() const;
  QSize ShownSize() const;

  bool IsReduced() const { return reduced_; }
  QSize RenderedSize() const { return rendered_.size; }
  const QImage& Rendered() const { return rendered_.image; }
  int32_t HitTest(QPoint point) const;

  // The target box in client pixels (the hit box of the guide lines), at the scale the
  // result is shown.
  QRect TargetBox() const;
  // The shown result's scale against the rendered one (1 when it was not reduced).
  double ShownScaleX() const { return scaleX_; }
  double ShownScaleY() const { return scaleY_; }

  // The new target size for a corner drag with the proportion kept (the arithmetic is
  // imaging::ProjectCornerDrag's).
  static void ProjectCornerDrag(int32_t w0, int32_t h0, int32_t bx, int32_t by, int32_t* width,
                                int32_t* height);

  // The paths "Open Recent" lists, newest first; none without it.
  std::function<QStringList()> recentFiles;

 signals:
  // A drag changed the target size (command code 0 to the main window).
  void Command(int code);
  // A command of the context menu (32795 load, 32796 save, 32797 options).
  void ContextCommand(int id);
  // A picture chosen under "Open Recent".
  void RecentChosen(QString path);
  // A render has finished (the reduced flag may have changed).
  void RenderFinished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void AddRecentMenu(QMenu& menu);
  bool SourceExists() const;
  void UpdateCursor(int32_t hit);
  void DragTo(QPoint point);
  void RecomputeSmartCrops();
  // The target's half sides as the guide lines stand, in client pixels.
  int32_t HalfShownWidth(int32_t width) const;
  int32_t HalfShownHeight(int32_t height) const;
  const ScreenPicture& Comparison() const;
  ScreenPicture MakeComparison() const;
  // Fits the finished picture (taken over) into the area and shows it; `keep` keeps the
  // picture before a reducing fit, for Refit.
  void ShowFitted(DibImage* finished, bool keep);
  void Refit();
  // Fits again once the resizing of this turn is over.
  void RefitSoon();
  void ForgetUnfitted();

  ViewOptions* options_;
  std::string sourcePath_;
  ScreenPicture rendered_;
  double renderedRatio_ = 1.0;  // the device pixel ratio the result was fitted for
  bool reduced_ = false;
  bool proportion_ = true;

  int32_t drag_ = kNoDrag;
  int32_t grabX_ = 0, grabY_ = 0;
  int32_t startWidth_ = 0, startHeight_ = 0;
  QPoint pointer_{-1, -1};
  double scaleX_ = 1.0, scaleY_ = 1.0;  // shown / rendered, fixed while a drag runs
  bool renderPending_ = false;
  DibImage* unfitted_ = nullptr;  // the last result before it was reduced, or null

  bool comparing_ = false;
  mutable ScreenPicture comparison_;  // the fitted source, made at the first comparison
  mutable QString comparisonKey_;

  framework::RoundedCorners corners_;
  QImage noPicture_;
  double noPictureRatio_ = 0.0;  // the device pixel ratio noPicture_ was made for
};

}  // namespace velmora::gui::previews
