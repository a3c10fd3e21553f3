/*
 * Provides the helpers and the base class shared by both Watermarks pages. The free helpers create
 * controls named by their ids and parse or clamp the numbers typed into boxes. `WatermarkPage`
 * builds the preview frame, the buttons, the position group and the opacity group. It edits the
 * anchor, offsets and opacity through the pure virtual `Anchor()`, `OffsetX()`, `OffsetY()` and
 * `Opacity()`, so each page points them at its own half of `values_`. Every change flows the same
 * way: the field in `values_` is set, `PushToPreview` runs, then `Preview()->Redraw`. `guard_`
 * keeps code-written box text from being handled as typing. The "Live Update" flag lives in the
 * global watermark settings and is shared by both pages.
 */
#include "app/gui/watermarks/watermark_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <limits>

#include "app/gui/controls/float_slider.h"
#include "app/gui/controls/spin_control.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/previews/mark_pos_control.h"

namespace velmora::gui::watermarks {

using framework::DialogRect;

QLineEdit* NumberBox(QWidget* parent, int id, QRect rect) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::number(id));
  edit->setGeometry(rect);
  return edit;
}

controls::SpinControl* Spin(QWidget* parent, int id, QRect rect) {
  auto* spin = new controls::SpinControl(parent);
  spin->setObjectName(QString::number(id));
  spin->setGeometry(rect);
  return spin;
}

QLabel* Caption(QWidget* parent, const QString& text, QRect rect) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(rect);
  return label;
}

QCheckBox* Check(QWidget* parent, int id, const QString& text, QRect rect) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::number(id));
  box->setGeometry(rect);
  return box;
}

QPushButton* Button(QWidget* parent, int id, const QString& text, QRect rect) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::number(id));
  button->setGeometry(rect);
  return button;
}

int32_t ClampedInt(int64_t value, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, low, high));
}

void CopyLogoHalf(const imaging::watermark::WatermarkSettings& from, imaging::watermark::WatermarkSettings& to) {
  to.logoPath = from.logoPath;
  to.logoAnchor = from.logoAnchor;
  to.logoOpacity = from.logoOpacity;
  to.logoOffsetX = from.logoOffsetX;
  to.logoOffsetY = from.logoOffsetY;
  to.logoEmboss = from.logoEmboss;
  to.logoIconIndex = from.logoIconIndex;
}

// Surrounding spaces are ignored, one leading sign is accepted, and digits are read up to the
// first non-digit. Text with no digits gives 0. For example, " -12ab" gives -12.
int32_t NumberBoxValue(const QString& text) {
  const QString trimmed = text.trimmed();
  int i = 0;
  bool negative = false;
  if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+'))
    negative = trimmed[i++] == '-';
  int64_t value = 0;
  for (; i < trimmed.size() && trimmed[i] >= '0' && trimmed[i] <= '9'; ++i) {
    // Capping at 2^32 keeps the 64-bit sum from overflowing on long digit runs. The clamp below
    // then gives 2147483647 for "99999999999" and INT32_MIN for its negative.
    value = std::min<int64_t>(value * 10 + (trimmed[i].unicode() - '0'), int64_t{1} << 32);
  }
  return ClampedInt(negative ? -value : value, std::numeric_limits<int32_t>::min(),
               std::numeric_limits<int32_t>::max());
}

WatermarkPage::WatermarkPage(QWidget* parent, const std::string& sourcePath)
    : QWidget(parent), sourcePath_(sourcePath) {
  setAutoFillBackground(false);
}

void WatermarkPage::BuildPreviewAndButtons(previews::MarkPosControl* preview, const QString& eraseText) {
  auto* group = new QGroupBox(QStringLiteral("Preview"), this);
  group->setGeometry(DialogRect(0, 0, 300, 274));
  // The preview is moved onto the page and raised above the group box created just before it,
  // which would otherwise cover it.
  preview->setParent(this);
  preview->setGeometry(DialogRect(6, 10, 288, 258));
  preview->raise();
  erase_ = Button(this, kIdErase, eraseText, DialogRect(0, 279, 84, 14));
  erase_->setAutoDefault(false);
  liveUpdate_ =
      Check(this, kIdLiveUpdate, QStringLiteral("Live Update"), DialogRect(306, 281, 60, 10));
  ok_ = Button(this, 1, QStringLiteral("OK"), DialogRect(384, 279, 52, 14));
  auto* cancel = Button(this, 2, QStringLiteral("Cancel"), DialogRect(440, 279, 52, 14));
  connect(ok_, &QPushButton::clicked, this, &WatermarkPage::Accepted);
  connect(cancel, &QPushButton::clicked, this, &WatermarkPage::Rejected);
  // The flag is written straight into the global settings, so it affects both pages.
  // `SyncLiveUpdate` brings the other page's box up to date when that page is shown.
  connect(liveUpdate_, &QCheckBox::clicked, this,
          [this](bool on) { imaging::watermark::GetWatermarkSettings()->liveUpdate = on ? 1 : 0; });
  connect(preview, &previews::MarkPosControl::Dragged, this, [this] { OnDragged(); });
  SyncLiveUpdate();
}

void WatermarkPage::BuildPositionControls(int top) {
  auto* group = new QGroupBox(QStringLiteral("Position"), this);
  group->setGeometry(DialogRect(306, top, 186, 46));
  Caption(this, QStringLiteral("Anchor:"), DialogRect(312, top + 12, 40, 9));
  anchor_ = new QComboBox(this);
  anchor_->setObjectName(QString::number(kIdAnchor));
  anchor_->setGeometry(DialogRect(356, top + 10, 90, 13));
  // Items are added in anchor-code order, so a combo index equals the anchor code that `OnAnchor`
  // stores.
  for (int32_t code = 0; code < imaging::watermark::kAnchorCount; ++code) {
    anchor_->addItem(
        QString::fromUtf8(imaging::watermark::AnchorLabel(code).data(),
                          static_cast<qsizetype>(imaging::watermark::AnchorLabel(code).size())));
  }
  Caption(this, QStringLiteral("X - Offset:"), DialogRect(312, top + 29, 41, 9));
  offsetX_ = NumberBox(this, kIdOffsetX, DialogRect(353, top + 27, 27, 12));
  spinX_ = Spin(this, kIdSpinX, DialogRect(381, top + 27, 9, 12));
  Caption(this, QStringLiteral("Y - Offset:"), DialogRect(399, top + 29, 41, 9));
  offsetY_ = NumberBox(this, kIdOffsetY, DialogRect(440, top + 27, 27, 12));
  spinY_ = Spin(this, kIdSpinY, DialogRect(469, top + 27, 9, 12));

  connect(anchor_, &QComboBox::currentIndexChanged, this, [this](int i) { OnAnchor(i); });
  // Typed offsets are parsed but not range-limited, apart from `NumberBoxValue`'s int32 clamp.
  connect(offsetX_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (guard_) return;
    OffsetX() = NumberBoxValue(t);
    Redraw();
  });
  connect(offsetY_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (guard_) return;
    OffsetY() = NumberBoxValue(t);
    Redraw();
  });
  connect(spinX_, &controls::SpinControl::Notify, this, [this](int c, int s) { OnSpin(true, c, s); });
  connect(spinY_, &controls::SpinControl::Notify, this, [this](int c, int s) { OnSpin(false, c, s); });
}

void WatermarkPage::BuildOpacityControls(int top, const QString& title) {
  auto* group = new QGroupBox(title, this);
  group->setGeometry(DialogRect(306, top, 186, 28));
  slider_ = new controls::FloatSlider(this);
  slider_->setObjectName(QString::number(kIdOpacitySlider));
  slider_->setGeometry(DialogRect(312, top + 10, 130, 14));
  slider_->SetRange(0.0f, 100.0f);
  opacity_ = NumberBox(this, kIdOpacity, DialogRect(448, top + 11, 30, 12));
  // The slider's float value is truncated to a whole percent and echoed into the box under guard.
  // `OpacityChanged` runs before the redraw so a page can update what it draws from.
  connect(slider_, &controls::FloatSlider::Notify, this, [this](int code) {
    Opacity() = static_cast<int32_t>(slider_->Value());
    WriteOpacity();
    OpacityChanged();
    LiveRedraw(code);
  });
  // A typed opacity is stored without limiting it to the slider's 0..100.
  connect(opacity_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (guard_) return;
    Opacity() = NumberBoxValue(t);
    OpacityChanged();
    Redraw();
  });
}

void WatermarkPage::SyncLiveUpdate() {
  if (liveUpdate_ != nullptr)
    liveUpdate_->setChecked(imaging::watermark::GetWatermarkSettings()->liveUpdate != 0);
}

void WatermarkPage::MakeOkDefault() { ok_->setDefault(true); }

// `setText` emits `textChanged` at once, and the handlers return while `guard_` is set.
void WatermarkPage::WriteGuarded(QLineEdit* edit, const QString& text) {
  guard_ = true;
  edit->setText(text);
  guard_ = false;
}

void WatermarkPage::WriteOffsets() {
  WriteGuarded(offsetX_, QString::number(OffsetX()));
  WriteGuarded(offsetY_, QString::number(OffsetY()));
}

void WatermarkPage::WriteOpacity() { WriteGuarded(opacity_, QString::number(Opacity())); }

void WatermarkPage::Redraw() {
  PushToPreview();
  Preview()->Redraw(true);
}

// The preview's settings are always updated. Drawing happens only when Live Update is on or the
// spin was released, so a held spin with Live Update off draws once at the end.
void WatermarkPage::LiveRedraw(int code) {
  PushToPreview();
  if (imaging::watermark::GetWatermarkSettings()->liveUpdate != 0 || code == controls::SpinControl::kReleaseCode) {
    Preview()->Redraw(true);
  }
}

void WatermarkPage::OnAnchor(int index) {
  // Index -1 comes from a combo with no selection and is ignored.
  if (index < 0) return;
  Anchor() = index;
  // Picking an anchor resets both offsets to 10, shows them in the boxes and scrolls the preview
  // to the anchor.
  OffsetX() = OffsetY() = 10;
  WriteOffsets();
  Redraw();
  Preview()->ScrollToAnchor();
}

void WatermarkPage::OnSpin(bool horizontal, int code, int step) {
  if (code != controls::SpinControl::kStepCode && code != controls::SpinControl::kReleaseCode) return;
  int32_t& offset = horizontal ? OffsetX() : OffsetY();
  // The offset may take any int32 value, and adding in 64 bits before clamping keeps a step from
  // wrapping around.
  offset = ClampedInt(int64_t{offset} + step, std::numeric_limits<int32_t>::min(),
                 std::numeric_limits<int32_t>::max());
  WriteOffsets();
  LiveRedraw(code);
}

// The preview already holds the dragged position in its settings. Which half to read depends on
// whether its object name is the logo preview's id. The offsets are then copied into `values_` and
// the boxes.
void WatermarkPage::OnDragged() {
  const imaging::watermark::WatermarkSettings& marks = Preview()->Marks();
  const bool logo = Preview()->objectName() == QString::number(kIdLogoPreview);
  OffsetX() = logo ? marks.logoOffsetX : marks.textOffsetX;
  OffsetY() = logo ? marks.logoOffsetY : marks.textOffsetY;
  WriteOffsets();
}

}  // namespace velmora::gui::watermarks
