/*
 * Edits private copies of the style selection, mask settings and mask index, and writes them back
 * to the imaging records only in OnOk; Cancel rejects without writing anything. The constructor
 * builds both pages in the same rectangle under a tab strip, and ShowPage decides which one is
 * visible. The two colour bars, the mask options and the grid all feed mask_ and maskIndex_, then
 * call RefreshPreview; colour changes also rebuild the effects row. Each connection is made only
 * after its controls hold their starting values, so the setup calls never reach the handlers.
 */
#include "app/gui/styles_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "app/gui/dialog_look.h"
#include "host/plugin_host.h"
#include "imaging/styles/mask_render.h"
#include "imaging/styles/style_library.h"
#include "app/gui/controls/colour_panel.h"
#include "app/gui/controls/tab_strip.h"
#include "app/gui/editors/effects_row.h"
#include "app/gui/editors/mask_grid.h"
#include "app/gui/editors/shapes_row.h"
#include "app/gui/framework/own_control.h"
#include "app/gui/previews/mask_preview.h"
#include "app/gui/skin/skin_control.h"

namespace velmora::gui {
namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 560;
constexpr int kPageTop = 36;
constexpr int kPageHeight = 440;
constexpr int kPageWidth = kWidth - 20;

// The pages paint the panel colour behind their controls.
QWidget* MakePage(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, framework::kPanelColour);
  page->setPalette(palette);
  return page;
}

// Any index outside the mask list, such as -1 or the list's size, gives an empty path, so the
// preview is never handed an out-of-range entry.
std::string MaskPath(int index) {
  const auto& masks = imaging::GetMaskList();
  return index >= 0 && static_cast<size_t>(index) < masks.size() ? masks[index].path
                                                                 : std::string();
}

}  // namespace

// The copy comes from the host's raster services in the constructor, so it is released through
// them as well.
void StylesDialog::Freer::operator()(DibImage* image) const {
  if (RasterServices* raster = host::Raster()) raster->FreeImage32(image);
}

StylesDialog::StylesDialog(QWidget* parent, const DibImage* sample) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Styles and Masks"));
  setFixedSize(kWidth, kHeight);
  ApplyDialogLook(this);
  // With no sample, or no raster services, sample_ stays null and every row and preview below
  // receives that null.
  if (RasterServices* raster = host::Raster(); raster && sample) {
    sample_.reset(raster->CopyImage32(sample, nullptr));
  }
  mask_ = *imaging::GetMaskSettings();
  maskIndex_ = *imaging::GetMaskIndex();

  tabs_ = new controls::TabStrip({QStringLiteral("Styles"), QStringLiteral("Masks")}, this);
  tabs_->setObjectName(kTabsName);
  tabs_->setGeometry(10, 8, kPageWidth, 26);
  stylesPage_ = MakePage(this);
  stylesPage_->setObjectName("245");
  masksPage_ = MakePage(this);
  masksPage_->setObjectName("275");
  // Both pages share one rectangle; only ShowPage's visibility switch keeps them from drawing over
  // each other.
  for (QWidget* page : {stylesPage_, masksPage_})
    page->setGeometry(10, kPageTop, kPageWidth, kPageHeight);

  reset_ = new QPushButton(QStringLiteral("Reset Style"), this);
  reset_->setObjectName(kResetName);
  reset_->setGeometry(10, kHeight - 62, 90, 26);
  reset_->setAutoDefault(false);
  colourBar_ = new controls::ColourBar(QStringLiteral("Background Color:"), this);
  colourBar_->setObjectName(kColourBarName);
  colourBar_->setGeometry(112, kHeight - 70, 380, 40);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName("1");
  ok_->setGeometry(kWidth - 200, kHeight - 62, 90, 26);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName("2");
  cancel_->setGeometry(kWidth - 100, kHeight - 62, 90, 26);
  cancel_->setAutoDefault(false);

  // Both pages must exist before the colour bars are set and connected: maskColourBar_ is created
  // in BuildMasksPage, and OnColour uses effects_ and preview_.
  BuildStylesPage();
  BuildMasksPage();
  colourBar_->SetColour(mask_.background);
  maskColourBar_->SetColour(mask_.background);

  connect(tabs_, &controls::TabStrip::Selected, this, [this](int index) { ShowPage(index); });
  connect(reset_, &QPushButton::clicked, this, [this] { OnReset(); });
  connect(colourBar_, &controls::ColourBar::ColourChanged, this, [this](uint32_t c) { OnColour(c); });
  connect(maskColourBar_, &controls::ColourBar::ColourChanged, this, [this](uint32_t c) { OnColour(c); });
  connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  skin::SkinControl::SkinDialog(this);
  // Any stored kind other than the masks kind opens the Styles tab.
  const int kind = *imaging::GetStyleKind() == imaging::kStyleKindMasks ? 1 : 0;
  tabs_->SetCurrent(kind);
  ShowPage(kind);
}

StylesDialog::~StylesDialog() = default;

void StylesDialog::BuildStylesPage() {
  auto* shapesGroup = new QGroupBox(QStringLiteral("Shapes"), stylesPage_);
  // 196 plus an 8-pixel gap plus the effects group's 232 comes to 436, which fits inside the
  // page's 440.
  shapesGroup->setGeometry(0, 0, kPageWidth, 196);
  shapes_ = new editors::ShapesRow(sample_.get(), shapesGroup);
  shapes_->setObjectName(kShapesName);
  shapes_->setGeometry(8, 20, kPageWidth - 16, 168);
  auto* effectsGroup = new QGroupBox(QStringLiteral("Shape Effects"), stylesPage_);
  effectsGroup->setGeometry(0, 204, kPageWidth, 232);
  effects_ = new editors::EffectsRow(sample_.get(), effectsGroup);
  effects_->setObjectName(kEffectsName);
  effects_->setGeometry(8, 20, kPageWidth - 16, 204);

  const imaging::StyleSelection& selection = *imaging::GetStyleSelection();
  shapes_->SetSelected(selection.styleIndex);
  // Built from shapes_->Selected() rather than the stored index, so the row matches whatever shape
  // the row actually kept, and the stored flags are selected only after that rebuild.
  effects_->Rebuild(shapes_->Selected(), mask_.background);
  effects_->SelectFlags(selection.effectFlags);
  // A new shape rebuilds the effects for the current background; the stored flags are not selected
  // again.
  connect(shapes_, &editors::ShapesRow::Clicked, this,
          [this](int index) { effects_->Rebuild(index, mask_.background); });
}

void StylesDialog::BuildMasksPage() {
  std::vector<std::string> paths;
  for (const imaging::MaskEntry& entry : imaging::GetMaskList()) paths.push_back(entry.path);
  // The grid receives its own copy of the paths in list order, so its indices match MaskPath's.
  grid_ = new editors::MaskGrid(std::move(paths), maskIndex_, masksPage_);
  grid_->setObjectName(kGridName);
  grid_->setGeometry(0, 0, 400, kPageHeight);
  preview_ = new previews::MaskPreview(sample_.get(), masksPage_);
  preview_->setObjectName(kPreviewName);
  preview_->setGeometry(410, 0, kPageWidth - 410, 220);

  auto* options = new QGroupBox(QStringLiteral("Options"), masksPage_);
  // The group spans 410 to 576 and the Transformation group spans 582 to the page edge at 700.
  options->setGeometry(410, 226, 166, 100);
  // The two radio buttons share one group box, so Qt's auto-exclusivity keeps exactly one of them
  // checked.
  stretch_ = new QRadioButton(QStringLiteral("Stretch to thumbnail"), options);
  stretch_->setGeometry(8, 20, 156, 20);
  fit_ = new QRadioButton(QStringLiteral("Fit to thumbnail size"), options);
  fit_->setGeometry(8, 42, 156, 20);
  // Kept hidden, as the page has always had them; stored, not used.
  byWidth_ = new QCheckBox(QStringLiteral("By width"), options);
  byWidth_->setGeometry(24, 64, 60, 20);
  byWidth_->hide();
  byHeight_ = new QCheckBox(QStringLiteral("By height"), options);
  byHeight_->setGeometry(84, 64, 60, 20);
  byHeight_->hide();

  auto* transformation = new QGroupBox(QStringLiteral("Transformation"), masksPage_);
  transformation->setGeometry(582, 226, kPageWidth - 582, 100);
  flipHorizontal_ = new QCheckBox(QStringLiteral("Flip Horz"), transformation);
  flipHorizontal_->setGeometry(8, 20, 120, 20);
  flipVertical_ = new QCheckBox(QStringLiteral("Flip Vert"), transformation);
  flipVertical_->setGeometry(8, 42, 120, 20);
  auto* rotateLabel = new QLabel(QStringLiteral("Rotate:"), transformation);
  rotateLabel->setGeometry(6, 68, 46, 22);
  rotate_ = new QComboBox(transformation);
  rotate_->addItems(
      {QStringLiteral("None"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")});
  // Inside the group's 118 pixels, arrow and all.
  rotate_->setGeometry(54, 66, 58, 24);

  invert_ = new QCheckBox(QStringLiteral("Invert Mask"), masksPage_);
  invert_->setGeometry(418, 332, 140, 20);
  cutByMask_ = new QCheckBox(QStringLiteral("Cut Images by Mask"), masksPage_);
  cutByMask_->setGeometry(582, 332, 110, 20);
  cutByMask_->hide();

  auto* colourGroup = new QGroupBox(QStringLiteral("Background Color"), masksPage_);
  colourGroup->setGeometry(410, 358, kPageWidth - 410, 80);
  maskColourBar_ = new controls::ColourBar(QString(), colourGroup);
  maskColourBar_->setObjectName(kMaskColourBarName);
  maskColourBar_->setGeometry(10, 26, kPageWidth - 430, 40);

  (mask_.fill ? stretch_ : fit_)->setChecked(true);
  byWidth_->setChecked(mask_.byWidth != 0);
  byHeight_->setChecked(mask_.byHeight != 0);
  cutByMask_->setChecked(mask_.cutByMask != 0);
  flipHorizontal_->setChecked(mask_.flipHorizontal != 0);
  flipVertical_->setChecked(mask_.flipVertical != 0);
  // Clamping keeps a stored turn outside the four items on the nearest one: 5 selects 270 and -2
  // selects None.
  rotate_->setCurrentIndex(std::clamp(mask_.turn, 0, 3));
  invert_->setChecked(mask_.invert != 0);
  // The width and height choices apply only when Fit is chosen.
  byWidth_->setEnabled(!mask_.fill);
  byHeight_->setEnabled(!mask_.fill);

  // Every option reports to OnMaskOption, which re-reads all the controls. A click that moves the
  // radio selection toggles two buttons, so it runs twice with the same result.
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{stretch_, fit_, byWidth_, byHeight_, cutByMask_,
                                               flipHorizontal_, flipVertical_, invert_}) {
    connect(button, &QAbstractButton::toggled, this, [this] { OnMaskOption(); });
  }
  connect(rotate_, &QComboBox::currentIndexChanged, this, [this] { OnMaskOption(); });
  connect(grid_, &editors::MaskGrid::Clicked, this, [this](int index) {
    maskIndex_ = index;
    RefreshPreview();
  });
  // Draws the first preview, because no handler has fired yet.
  RefreshPreview();
}

void StylesDialog::ShowPage(int index) {
  // Any index other than 0 shows the Masks page.
  const bool styles = index == 0;
  stylesPage_->setVisible(styles);
  masksPage_->setVisible(!styles);
  // The Masks page has its own colour controls.
  colourBar_->setVisible(styles);
}

void StylesDialog::SelectTab(int index) {
  if (index < 0 || index >= tabs_->Count()) return;
  tabs_->SetCurrent(index);
  ShowPage(index);
}

// Only the Styles page is reset; mask_, maskIndex_ and the background colour keep their values.
void StylesDialog::OnReset() {
  tabs_->SetCurrent(0);
  ShowPage(0);
  shapes_->SetSelected(0);
  effects_->Rebuild(0, mask_.background);
  effects_->SetSelected(0);
}

// Reached only through the two bars' signals, so sender() is always one of them.
void StylesDialog::OnColour(uint32_t colour) {
  mask_.background = colour;
  // Whichever bar changed keeps its typed text; the other shows the colour.
  if (sender() != colourBar_) colourBar_->SetColour(colour);
  if (sender() != maskColourBar_) maskColourBar_->SetColour(colour);
  effects_->Rebuild(shapes_->Selected(), colour);
  RefreshPreview();
}

void StylesDialog::OnMaskOption() {
  mask_.fill = stretch_->isChecked() ? 1 : 0;
  mask_.byWidth = byWidth_->isChecked() ? 1 : 0;
  mask_.byHeight = byHeight_->isChecked() ? 1 : 0;
  mask_.cutByMask = cutByMask_->isChecked() ? 1 : 0;
  mask_.flipHorizontal = flipHorizontal_->isChecked() ? 1 : 0;
  mask_.flipVertical = flipVertical_->isChecked() ? 1 : 0;
  // The index is 0 to 3, matching the clamp used when the page was built.
  mask_.turn = rotate_->currentIndex();
  mask_.invert = invert_->isChecked() ? 1 : 0;
  byWidth_->setEnabled(!mask_.fill);
  byHeight_->setEnabled(!mask_.fill);
  RefreshPreview();
}

void StylesDialog::RefreshPreview() {
  preview_->Update(MaskPath(maskIndex_), mask_, mask_.background);
}

void StylesDialog::OnOk() {
  // The tab open at OK decides which kind the job uses.
  imaging::SetStyleKind(tabs_->Current() == 1 ? imaging::kStyleKindMasks
                                              : imaging::kStyleKindStyles);
  *imaging::GetMaskSettings() = mask_;
  *imaging::GetMaskIndex() = maskIndex_;
  // Runs only after the new settings and index are stored.
  imaging::PrepareMask();
  imaging::StyleSelection* selection = imaging::GetStyleSelection();
  selection->styleIndex = shapes_->Selected();
  selection->effectFlags = effects_->SelectedFlags();
  accept();
}

// The dialog lives on the stack for the modal run, so the sample copy is freed when this function
// returns.
bool RunStylesDialog(QWidget* parent, const DibImage* sample) {
  StylesDialog dialog(parent, sample);
  return ExecWindowModal(dialog) == QDialog::Accepted;
}

}  // namespace velmora::gui
