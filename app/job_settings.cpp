/*
 * Keeps every job setting in one process-wide record, built on first use, and hands out pointers
 * to its fields. The fields are reset in two stages: ResetJobSettings restores the lock mode,
 * sharpening, output, resampler and smart-crop placement, then calls SetStartupJobDefaults for the
 * rest, so together the two cover every field. SourceList owns each opened picture through a
 * unique_ptr and tracks a current index.
 */
#include "app/job_settings.h"

#include "app/source_crop.h"

namespace velmora::app {
namespace {

struct JobRecords {
  TargetSize target;
  int32_t sizeLockMode = kBindBoth;
  imaging::SharpenSettings sharpen;
  OutputFormatSettings output;
  int32_t resizeEnabled = 1;
  int32_t resampler = kResamplerArea;
  int32_t smartCropPlacement = kSmartCropCentre;
  PreviewBox previewBox;
  SourceList sources;
};

// A function-local static, so the record is initialised on the first call and every pointer handed
// out stays valid for the program's life.
JobRecords& Records() {
  static JobRecords records;
  return records;
}

}  // namespace

void SourceList::Clear() {
  records_.clear();
  current_ = 0;
}

// The record lives on the heap, so the returned pointer survives later pushes that reallocate the
// vector.
ImageSource* SourceList::Add(const std::string& path) {
  records_.push_back(MakeImageSource(path));
  return records_.back().get();
}

// A current index out of range yields null, and so does any index on an empty list, because
// SetCurrentIndex checks nothing.
ImageSource* SourceList::Current() { return At(current_); }

ImageSource* SourceList::At(int32_t index) {
  if (index < 0 || index >= Count()) return nullptr;
  return records_[static_cast<size_t>(index)].get();
}

void SourceList::SetCropSelector(int32_t selector) {
  for (auto& record : records_) record->cropSelector = selector;
}

void SourceList::TurnSelectedRight() {
  for (auto& record : records_) {
    if (record->selected == 0) continue;
    TurnRight(*record);
    ComputeSmartCrop(*record);
  }
}

void SourceList::TurnSelectedLeft() {
  for (auto& record : records_) {
    if (record->selected == 0) continue;
    TurnLeft(*record);
    ComputeSmartCrop(*record);
  }
}

TargetSize* GetTargetSize() { return &Records().target; }
int32_t* GetSizeLockMode() { return &Records().sizeLockMode; }
void SetSizeLockMode(int32_t mode) { Records().sizeLockMode = mode; }
imaging::SharpenSettings* GetSharpenSettings() { return &Records().sharpen; }
OutputFormatSettings* GetOutputFormatSettings() { return &Records().output; }
int32_t* GetResizeEnabled() { return &Records().resizeEnabled; }
int32_t* GetResampler() { return &Records().resampler; }
int32_t* GetSmartCropPlacement() { return &Records().smartCropPlacement; }
PreviewBox* GetPreviewBox() { return &Records().previewBox; }
SourceList* GetSourceList() { return &Records().sources; }

void ResetJobSettings() {
  JobRecords& records = Records();
  records.sizeLockMode = kBindBoth;
  records.sharpen = imaging::SharpenSettings{};
  records.output = OutputFormatSettings{};
  records.resampler = kResamplerArea;
  records.smartCropPlacement = kSmartCropCentre;
  SetStartupJobDefaults();
}

void SetStartupJobDefaults() {
  JobRecords& records = Records();
  records.previewBox = PreviewBox{};
  records.target = TargetSize{};
  records.resizeEnabled = 1;
  records.sources.Clear();
}

}  // namespace velmora::app
