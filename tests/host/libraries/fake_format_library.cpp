// Test-only format libraries for the file services:
//   FAKE_FORMAT_24        reads and writes only 24-bit pictures (".f24")
//   FAKE_FORMAT_VIDEO     a video module whose frames are filled with their index (".fvid")
//   FAKE_FORMAT_SETTINGS  serves ".gif .bmp .png .jpg" and keeps the settings handed over
#include <cstring>

#include "host/abi/raster_services.h"
#include "plugins/common/module_defaults.h"
#include "plugins/common/single_module_library.h"

// Exported with C names and default visibility so the tests can find these functions by name in
// the loaded library.
#define PROBE extern "C" __attribute__((visibility("default")))

namespace {

// Declared ahead because Raster() needs the library object, which is defined near the end.
velmora::plugin::SingleModuleLibrary* library_instance();
// Pictures are made through the raster services held in the library's context, so these fakes can
// create pictures only once that context holds them.
velmora::RasterServices* Raster() { return library_instance()->context().raster; }

int last_write_width = 0;
int last_write_height = 0;
int last_write_bits = 0;
unsigned char last_write_first_pixel[3] = {};
// Stays -1 until a frame is asked for, then holds the index of the last frame asked for.
int requested_frame = -1;
// The record's form depends on the format, which the module cannot see: the test says
// how many words to copy (0 = keep the pointer's value, as the JPEG hand-over means).
int settings_words = 0;
// Room for four words, the longest record the tests hand over (the PNG settings).
int settings_record[4] = {};
// The record pointer exactly as handed over, read back for the JPEG case.
const void* settings_pointer = nullptr;

class FakeVideoReader final : public velmora::VideoReader {
 public:
  void ResetFrameCache() override {}
  void ReleaseFrames() override {}
  // Accepts any path and reports success.
  int32_t Open(const char*) override { return open_ = 1; }
  int32_t IsOpen() override { return open_; }
  void Close() override { open_ = 0; }
  int32_t GetWidth() override { return 64; }
  int32_t GetHeight() override { return 48; }
  int32_t GetBitsPerPixel() override { return 24; }
  int32_t GetFrameCount() override { return 95; }
  int32_t GetCurrentFrame() override { return requested_frame; }
  double GetFrameRate() override { return 25.0; }
  // The 24-bit frame call fails with err 1; the tests expect thumbnails to come through
  // GetFrame32.
  velmora::Image24* GetFrame24(int32_t, velmora::Image24*, int32_t* err, int32_t) override {
    if (err != nullptr) *err = 1;
    return nullptr;
  }
  // Records the index and returns a 64 × 48 frame filled with MakePixel(index, 0, 0), so any pixel
  // tells which frame was read.
  velmora::DibImage* GetFrame32(int32_t index, velmora::DibImage*, int32_t* err, int32_t) override {
    requested_frame = index;
    velmora::DibImage* frame = Raster()->CreateImage32(64, 48, nullptr);
    Raster()->FillImage32(frame, velmora::MakePixel(static_cast<uint32_t>(index), 0, 0));
    if (err != nullptr) *err = 0;
    return frame;
  }

 private:
  int32_t open_ = 0;
};

class FakeFormat final : public velmora::plugin::ModuleDefaults {
 public:
#if defined(FAKE_FORMAT_24)
  const char* GetExtensions() override { return ".f24"; }
  // Reports a 3 × 2, 24-bit, single-frame picture, whatever the path.
  int32_t GetImageInfo(const char*, velmora::ImageInfo* info) override {
    info->width = 3;
    info->height = 2;
    info->bitsPerPixel = 24;
    info->frameCount = 1;
    return 0;
  }
  velmora::Image24* ReadImage24(const char*, velmora::Image24*, int32_t* err, int32_t) override {
    // Rows of 3 pixels padded to 12 bytes: pixel i of row r is (10r + i, 100, 200).
    unsigned char bytes[24] = {};
    for (int r = 0; r < 2; ++r) {
      for (int i = 0; i < 3; ++i) {
        bytes[12 * r + 3 * i] = static_cast<unsigned char>(10 * r + i);
        bytes[12 * r + 3 * i + 1] = 100;
        bytes[12 * r + 3 * i + 2] = 200;
      }
    }
    if (err != nullptr) *err = 0;
    return Raster()->CreateImage24(3, 2, bytes);
  }
  // Returning 1 marks this module as one that reads 24-bit pictures; CanWrite24 does the same for
  // writing.
  int32_t CanRead24() override { return 1; }
  // Keeps the header's size and depth and the first pixel's three bytes for the probes.
  int32_t WriteImage24(const char*, const velmora::Image24* image) override {
    last_write_width = image->header.width;
    last_write_height = image->header.height;
    last_write_bits = image->header.bitCount;
    std::memcpy(last_write_first_pixel, velmora::Bytes(image), 3);
    return 0;
  }
  int32_t CanWrite24() override { return 1; }
#elif defined(FAKE_FORMAT_VIDEO)
  const char* GetExtensions() override { return ".fvid"; }
  int32_t IsVideoModule() override { return 1; }
  velmora::VideoReader* CreateVideoReader() override { return new FakeVideoReader; }
#else
  const char* GetExtensions() override { return ".gif .bmp .png .jpg"; }
  // Keeps the pointer, then clears the record before copying, so words a shorter record leaves out
  // read 0 instead of values from an earlier call.
  int32_t SetWriteSettings(const void* record) override {
    settings_pointer = record;
    std::memset(settings_record, 0, sizeof settings_record);
    if (settings_words > 0) std::memcpy(settings_record, record, sizeof(int) * settings_words);
    return 0;
  }
#endif
  const char* GetDescription() override { return "test format"; }
} module;

// The one library object, offering this single module as a file-format module.
velmora::plugin::SingleModuleLibrary library(velmora::kModuleKindFileFormat, &module);
velmora::plugin::SingleModuleLibrary* library_instance() { return &library; }

}  // namespace

PROBE int FakeLastWriteWidth() { return last_write_width; }
PROBE int FakeLastWriteHeight() { return last_write_height; }
PROBE int FakeLastWriteBits() { return last_write_bits; }
// The index must be 0..2 here, and 0..3 for FakeSettingsWord, matching the arrays they read.
PROBE int FakeLastWritePixelByte(int i) { return last_write_first_pixel[i]; }
PROBE int FakeRequestedFrame() { return requested_frame; }
PROBE const void* FakeSettingsPointer() { return settings_pointer; }
// Set before each hand-over to choose how many words SetWriteSettings copies.
PROBE void FakeExpectSettingsWords(int words) { settings_words = words; }
PROBE int FakeSettingsWord(int i) { return settings_record[i]; }

VELMORA_PLUGIN_ENTRY_POINT { return &library; }
