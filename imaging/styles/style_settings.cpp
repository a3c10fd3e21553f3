/*
 * Keeps one process-wide record of style kind, selection, mask settings and mask index, handing
 * out pointers into it; ResetStyleSettings restores start values.
 */
#include "imaging/styles/style_settings.h"

namespace velmora::imaging {
namespace {

struct StyleSettingsRecords {
  int32_t styleKind = kStyleKindStyles;
  StyleSelection selection;
  MaskSettings mask;
  int32_t maskIndex = 0;
};

StyleSettingsRecords& Records() {
  static StyleSettingsRecords records;
  return records;
}

}  // namespace

int32_t* GetStyleKind() { return &Records().styleKind; }
void SetStyleKind(int32_t kind) { Records().styleKind = kind; }
StyleSelection* GetStyleSelection() { return &Records().selection; }
MaskSettings* GetMaskSettings() { return &Records().mask; }
int32_t* GetMaskIndex() { return &Records().maskIndex; }

// Assigning a fresh record keeps the same object, so pointers handed out earlier stay valid and
// see the start values.
void ResetStyleSettings() { Records() = StyleSettingsRecords{}; }

}  // namespace velmora::imaging
