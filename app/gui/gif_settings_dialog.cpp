/*
 * Offers the GIF colour-table sizes in a drop-down list. The constructor selects the entry for the
 * given count and hands the count to the preview before starting it. Only after that does it
 * listen for changes, so the initial selection never runs OnSelectionChanged; later changes update
 * colours_ and refresh the preview.
 */
#include "app/gui/gif_settings_dialog.h"

#include <QComboBox>

#include "app/gui/controls/label_control.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/previews/format_preview.h"

namespace velmora::gui {
namespace {

constexpr int32_t kCounts[] = {2, 4, 8, 16, 32, 64, 128, 256};
constexpr int32_t kLastPosition = 7;

}  // namespace

GifSettingsDialog::GifSettingsDialog(QWidget* parent, int32_t colours,
                                     const std::string& sourcePath)
    : FormatSettingsDialog(parent, QStringLiteral("GIF Format Settings"), 132, 44,
                           previews::FormatPreview::kGif, sourcePath),
      colours_(colours) {
  auto* label = new controls::LabelControl(QStringLiteral("Colors:"), this);
  label->setGeometry(framework::DialogRect(7, 10, 28, 10));

  list_ = new QComboBox(this);
  list_->setObjectName("colors");
  for (int32_t count : kCounts) list_->addItem(QString::number(count));
  list_->setGeometry(framework::DialogRect(36, 8, 34, 14));
  // A count not in the table shows entry 0 ("2"), while colours_ keeps the given count until the
  // user picks an entry.
  list_->setCurrentIndex(PositionOfCount(colours));

  Preview()->SetGifColours(colours_);
  StartPreview();
  connect(list_, &QComboBox::currentIndexChanged, this, &GifSettingsDialog::OnSelectionChanged);
}

int32_t GifSettingsDialog::PositionOfCount(int32_t colours) {
  // The loop starts at 1 because 0 is also the fallback: both 2 and any unknown count give 0, and
  // 16 gives 3.
  for (int32_t position = 1; position <= kLastPosition; ++position) {
    if (kCounts[position] == colours) return position;
  }
  return 0;
}

int32_t GifSettingsDialog::CountAtPosition(int32_t position) {
  // -1 (no selection) and 7 both give 256, the last entry; 3 gives 16.
  if (position < 0 || position >= kLastPosition) return 256;
  return kCounts[position];
}

void GifSettingsDialog::OnSelectionChanged(int position) {
  colours_ = CountAtPosition(position);
  Preview()->SetGifColours(colours_);
  RefreshPreview();
}

}  // namespace velmora::gui
