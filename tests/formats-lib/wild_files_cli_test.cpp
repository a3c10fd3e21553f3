// Files as they come from the wild, through the staged velmora-cli: TIFF sample layouts
// and Lab colours, pictures turned by their Exif orientation in every format that can
// say so, icons whose entries hold PNG pictures, broken colour tables in every reader
// that has one, and what `info` tells of them.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <png.h>
#include <tiffio.h>
#include <webp/mux.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plugins/formats/png/png_decoder.h"
#include "plugins/formats/png/png_encoder.h"
#include "plugins/formats/webp/webp_encoder.h"
#include "tests/formats-lib/format_test_support.h"
#include "tests/formats-lib/heif_fixture.h"
#include "tests/pipeline/cli_run.h"
#include "tests/pipeline/staged_install.h"

namespace velmora::formats {
namespace {

using namespace velmora::formats::fixtures;
using velmora::testing::CliRun;
using velmora::testing::Quoted;
using velmora::testing::RunCli;
using velmora::testing::StagedInstall;
namespace fs = std::filesystem;

// Plain substring search; an empty `part` always counts as found.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every file the tests write goes into the staged install's folder, so these files live beside the
// staged velmora-cli.
fs::path Scratch(const std::string& name) { return StagedInstall::Folder() / name; }

// A PNG file written by velmora-cli, as seen.
RgbaPicture ReadPng(const fs::path& path) {
  // Returns an empty picture after recording a failure, so a missing output makes later size
  // checks fail instead of crashing the test.
  png::PngDecoder decoder;
  if (!decoder.Open(path.string().c_str())) {
    ADD_FAILURE() << "no PNG at " << path;
    return {};
  }
  // The decoder fills a 32-bit image in BGRA order, and FromDib turns it into the RGBA rows that
  // the expectations use.
  DibPtr picture(Raster().CreateImage32(decoder.width(), decoder.height(), nullptr));
  EXPECT_TRUE(decoder.Decode(ViewOf(picture.get()), PixelLayout::kBgra));
  return FromDib(picture.get());
}

// `velmora-cli convert SOURCE out.png`; the picture when it exits 0.
struct Converted {
  // Exit status and standard error of the convert run, kept so refusal cases can check the
  // message.
  CliRun run;
  // Left empty unless the run exited 0.
  RgbaPicture picture;
};
Converted ConvertToPng(const fs::path& source) {
  // The output sits next to its source, so "layout grey 1-bit.tif" becomes "layout grey
  // 1-bit.tif.out.png".
  const fs::path out = source.string() + ".out.png";
  // Clears an earlier run's output, so a failing convert can't be mistaken for a success by
  // reading a stale PNG.
  fs::remove(out);
  Converted result{RunCli("convert " + Quoted(source) + " " + Quoted(out), true), {}};
  // The PNG is read only on success, because a failed run leaves no output to decode.
  if (result.run.status == 0) result.picture = ReadPng(out);
  return result;
}

// One field of `velmora-cli info --json FILE` (the text after its name, to the next
// comma or brace).
std::string InfoField(const fs::path& file, const std::string& field) {
  // Matching on the key text assumes the JSON writes a colon followed by one space, as in
  // `"width": 48,`.
  const CliRun run = RunCli("info --json " + Quoted(file));
  // Builds the literal `"width": ` form, so a field whose name ends another field's name is not
  // matched by mistake.
  const std::string key = "\"" + field + "\": ";
  const size_t at = run.output.find(key);
  // When the field is absent, the whole output goes into the returned text, so the failing
  // EXPECT_EQ prints what info actually said.
  if (at == std::string::npos) return "(no " + field + ": " + run.output + ")";
  const size_t start = at + key.size();
  size_t end = start;
  // A string value is returned with both quotes, so callers compare against `"\"ColorMatch
  // RGB\""`; a number or bare word runs up to the next comma or closing brace.
  if (run.output[start] == '"') {
    end = run.output.find('"', start + 1) + 1;
  } else {
    end = run.output.find_first_of(",}", start);
  }
  return run.output.substr(start, end - start);
}

void ExpectPixel(const RgbaPicture& picture, int32_t x, int32_t y, std::array<int, 4> rgba,
                 int tolerance, const std::string& what) {
  // An ASSERT here returns only from this helper, so one missing pixel does not end the calling
  // loop.
  ASSERT_TRUE(x < picture.width && y < picture.height) << what;
  const uint8_t* p = picture.At(x, y);
  for (int c = 0; c < 4; ++c) {
    // Each of the four channels is checked within the tolerance, and the message prints all four
    // actual values so one failure shows the whole pixel.
    EXPECT_NEAR(p[c], rgba[c], tolerance)
        << what << " pixel " << x << "," << y << " channel " << c << ": " << int(p[0]) << " "
        << int(p[1]) << " " << int(p[2]) << " " << int(p[3]);
  }
}

// ---------------------------------------------------------------------------------
// TIFF sample layouts

struct TiffLayout {
  // The defaults describe 8-bit unsigned grey, one sample, contiguous, uncompressed and in strips;
  // each case overrides only what differs.
  uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  uint16_t bits = 8;
  uint16_t format = SAMPLEFORMAT_UINT;
  uint16_t samples = 1;
  // The value is written as the one entry of ExtraSamples, so `samples` must already count that
  // extra channel.
  uint16_t alpha = 0;  // EXTRASAMPLE_* of one extra sample, 0 without
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t compression = COMPRESSION_NONE;
  // A non-zero side gives square tiles of that many pixels; zero writes one row per strip.
  uint32_t tileSide = 0;  // tiled when not 0
};

// Packs one row of samples (as numbers of the layout's kind) the way TIFF stores them.
void PackSample(std::vector<uint8_t>& row, uint64_t index, const TiffLayout& layout, double value) {
  // `row` must be zero-filled beforehand, because the narrow-bit branch only ORs bits in.
  const int bits = layout.bits;
  // Float samples are always stored 4 bytes wide in host order, which is the byte order TIFFOpen
  // writes.
  if (layout.format == SAMPLEFORMAT_IEEEFP) {
    const float f = static_cast<float>(value);
    std::memcpy(row.data() + index * 4, &f, 4);
  } else if (bits == 32) {
    // Signed 32-bit values pass through int32_t, so negatives keep their two's-complement bits
    // instead of taking an out-of-range conversion.
    const uint32_t v = layout.format == SAMPLEFORMAT_INT
                           ? static_cast<uint32_t>(static_cast<int32_t>(value))
                           : static_cast<uint32_t>(value);
    std::memcpy(row.data() + index * 4, &v, 4);
  } else if (bits == 16) {
    // Going through int32_t lets 16-bit Lab a/b values such as 80.8 * 256 = 20684.8 become 20684.
    const uint16_t v = static_cast<uint16_t>(static_cast<int32_t>(value));
    std::memcpy(row.data() + index * 2, &v, 2);
  } else {
    // Sub-byte and odd widths such as 1, 2 or 12 bits are masked to `bits` and packed most
    // significant bit first. For example, a 12-bit value at index 2 takes bits 24 to 35, which are
    // the whole of byte 3 and the high nibble of byte 4.
    const auto v = static_cast<uint32_t>(static_cast<int32_t>(value)) & ((1u << bits) - 1);
    for (int b = 0; b < bits; ++b) {
      const uint64_t bit = index * bits + b;
      // `bit >> 3` picks the byte and `0x80 >> (bit & 7)` the position, counting from the top bit
      // down.
      if ((v >> (bits - 1 - b)) & 1u) row[bit >> 3] |= static_cast<uint8_t>(0x80 >> (bit & 7));
    }
  }
}

// A TIFF of `width` x 2 pixels, both rows holding `samples` (samples per pixel each).
bool WriteTiff(const fs::path& path, const TiffLayout& layout, int32_t width,
               const std::vector<double>& samples, const std::vector<uint16_t>& colourMap = {}) {
  // libtiff writes native byte order, and PackSample's memcpy produces the same order.
  TIFF* tiff = TIFFOpen(path.string().c_str(), "w");
  if (tiff == nullptr) return false;
  // Every picture is two rows high, both built from the same samples, so any reader that skips or
  // repeats a row still shows up as a wrong pixel.
  const uint32_t height = 2;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, layout.format);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
  if (layout.alpha != 0) {
    const uint16_t extra[] = {layout.alpha};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  if (layout.photometric == PHOTOMETRIC_PALETTE) {
    // The colour map has 2^bits entries for each of red, green and blue, laid end to end in
    // `colourMap`. For 16 bits that is 3 * 65536 values.
    const size_t n = size_t{1} << layout.bits;
    TIFFSetField(tiff, TIFFTAG_COLORMAP, colourMap.data(), colourMap.data() + n,
                 colourMap.data() + 2 * n);
  }
  // In separate planes each pixel unit holds one sample and there is one plane per sample;
  // contiguous data holds every sample in a single plane.
  const uint32_t perUnit = layout.planar == PLANARCONFIG_SEPARATE ? 1 : layout.samples;
  const uint32_t planes = layout.planar == PLANARCONFIG_SEPARATE ? layout.samples : 1;
  bool ok = true;
  if (layout.tileSide != 0) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, layout.tileSide);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, layout.tileSide);
    // Tile rows are rounded up to whole bytes. For example, 16 pixels at 12 bits is 192 bits,
    // which makes 24 bytes.
    const uint64_t rowBytes = (uint64_t{layout.tileSide} * perUnit * layout.bits + 7) / 8;
    for (uint32_t plane = 0; plane < planes; ++plane) {
      // A width that is not a multiple of the tile side ends in a part-filled tile. The 20-wide
      // tiled case writes tiles at x0 = 0 and x0 = 16.
      for (uint32_t x0 = 0; x0 < static_cast<uint32_t>(width); x0 += layout.tileSide) {
        // The tile is tileSide rows tall although the picture has only 2; the rows below stay
        // zero.
        std::vector<uint8_t> tile(rowBytes * layout.tileSide);
        for (uint32_t y = 0; y < height; ++y) {
          std::vector<uint8_t> row(rowBytes);
          for (uint32_t x = x0; x < std::min<uint32_t>(width, x0 + layout.tileSide); ++x)
            for (uint32_t s = 0; s < perUnit; ++s)
              PackSample(row, uint64_t{x - x0} * perUnit + s, layout,
                         samples[size_t{x} * layout.samples + s + plane]);
          std::memcpy(tile.data() + y * rowBytes, row.data(), rowBytes);
        }
        // `ok` stays false after the first failed write, and the `&&` skips the writes that follow
        // it.
        ok = ok && TIFFWriteTile(tiff, tile.data(), x0, 0, 0, static_cast<uint16_t>(plane)) >= 0;
      }
    }
  } else {
    // One row per strip lets every scanline be written directly by number.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    // Rounded up as above: for example, 3 pixels at 12 bits is 36 bits, which makes 5 bytes.
    const uint64_t rowBytes = (uint64_t(width) * perUnit * layout.bits + 7) / 8;
    // The plane loop is outermost, so each plane's rows are written in order before the next plane
    // starts.
    for (uint32_t plane = 0; plane < planes; ++plane) {
      for (uint32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row(rowBytes);
        for (int32_t x = 0; x < width; ++x)
          for (uint32_t s = 0; s < perUnit; ++s)
            PackSample(row, uint64_t(x) * perUnit + s, layout,
                       samples[size_t(x) * layout.samples + s + plane]);
        ok = ok && TIFFWriteScanline(tiff, row.data(), y, static_cast<uint16_t>(plane)) >= 0;
      }
    }
  }
  // Closing is what writes the directory, so the file is complete only after this call.
  TIFFClose(tiff);
  return ok;
}

// Every layout libtiff hands over is read, Lab through the colour engine; the layouts
// still refused are named, never called damaged.
TEST(WildFiles, TiffSampleLayouts) {
  using Rgba = std::array<int, 4>;
  // One row of pixels, one TIFF layout, and either the colours that convert must produce or the
  // refusal it must print.
  struct Case {
    const char* name;
    TiffLayout layout;
    std::vector<double> samples;  // one row
    std::vector<Rgba> expected;   // one per pixel; empty when refused
    // Not always samples times bits: the 32-bit cases expect 16, grey with alpha expects 32, and
    // palette 16-bit expects 16.
    int bitsPerPixel;             // what info says
    const char* refusal;
    // Needed only for the Lab cases, which go through colour conversion and are allowed 3 levels
    // either way.
    int tolerance = 0;
  };
  // 2^32 - 1 is the largest unsigned 32-bit sample, expected as white, and 2147483648 (half of
  // 2^32) as 128.
  const double top32 = 4294967295.0;
  const std::vector<Case> cases = {
      {"grey 1-bit", {.bits = 1}, {0, 1}, {{0, 0, 0, 255}, {255, 255, 255, 255}}, 1, nullptr},
      {"grey 2-bit white is zero",
       {.photometric = PHOTOMETRIC_MINISWHITE, .bits = 2},
       {0, 1, 2, 3},
       {{255, 255, 255, 255}, {170, 170, 170, 255}, {85, 85, 85, 255}, {0, 0, 0, 255}},
       2,
       nullptr},
      {"grey 12-bit LZW",
       {.bits = 12, .compression = COMPRESSION_LZW},
       {0, 4095, 2048, 1000},
       {{0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {62, 62, 62, 255}},
       12,
       nullptr},
      {"grey 12-bit tiled",
       {.bits = 12, .compression = COMPRESSION_ADOBE_DEFLATE, .tileSide = 16},
       {0,    4095, 2048, 1000, 0,    4095, 2048, 1000, 0,    4095,
        2048, 1000, 0,    4095, 2048, 1000, 0,    4095, 2048, 1000},
       {{0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {62, 62, 62, 255},
        {0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {62, 62, 62, 255},
        {0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {62, 62, 62, 255},
        {0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {62, 62, 62, 255},
        {0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {62, 62, 62, 255}},
       12,
       nullptr},
      {"grey 32-bit float",
       {.bits = 32, .format = SAMPLEFORMAT_IEEEFP},
       {0, 1, 0.5, 2},
       {{0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}},
       16,
       nullptr},
      {"grey 32-bit integer",
       {.bits = 32},
       {0, top32, 2147483648.0},
       {{0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}},
       16,
       nullptr},
      {"grey 12-bit with alpha",
       {.bits = 12, .samples = 2, .alpha = EXTRASAMPLE_UNASSALPHA},
       {4095, 4095, 4095, 0, 0, 2048},
       {{255, 255, 255, 255}, {255, 255, 255, 0}, {0, 0, 0, 128}},
       32,
       nullptr},
      {"RGB 12-bit in separate planes",
       {.photometric = PHOTOMETRIC_RGB, .bits = 12, .samples = 3, .planar = PLANARCONFIG_SEPARATE},
       {4095, 0, 0, 0, 4095, 0, 0, 0, 4095},
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
       24,
       nullptr},
      {"CMYK 16-bit deflate",
       {.photometric = PHOTOMETRIC_SEPARATED,
        .bits = 16,
        .samples = 4,
        .compression = COMPRESSION_ADOBE_DEFLATE},
       {0, 0, 0, 0, 65535, 0, 0, 0, 0, 0, 0, 65535, 0, 65535, 65535, 0},
       {{255, 255, 255, 255}, {0, 255, 255, 255}, {0, 0, 0, 255}, {255, 0, 0, 255}},
       24,
       nullptr},
      {"palette 16-bit",
       {.photometric = PHOTOMETRIC_PALETTE, .bits = 16},
       {0, 65535, 300},
       {{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}},
       16,
       nullptr},
      // Little CMS's D50 Lab to sRGB: white is white, L 50 the middle grey, and the
      // D50 Lab of sRGB's red (54.3, 80.8, 69.9) close to red.
      {"Lab 8-bit",
       {.photometric = PHOTOMETRIC_CIELAB, .bits = 8, .samples = 3},
       {255, 0, 0, 0, 0, 0, 128, 0, 0, 138, 81, 70},
       {{255, 255, 255, 255}, {0, 0, 0, 255}, {119, 119, 119, 255}, {255, 0, 0, 255}},
       24,
       nullptr,
       3},
      {"Lab 16-bit",
       {.photometric = PHOTOMETRIC_CIELAB, .bits = 16, .samples = 3},
       {65535, 0, 0, 0, 0, 0, 32768, 0, 0, 35580, 80.8 * 256, 69.9 * 256},
       {{255, 255, 255, 255}, {0, 0, 0, 255}, {119, 119, 119, 255}, {255, 0, 0, 255}},
       24,
       nullptr,
       3},
      {"grey 32-bit signed",
       {.bits = 32, .format = SAMPLEFORMAT_INT},
       {0, 5},
       {},
       0,
       "32-bit signed integer samples are not supported"},
      {"grey 24-bit", {.bits = 24}, {0, 5}, {}, 0, "24-bit samples are not supported"},
  };
  // Cases with a refusal stop early, after checking convert and info; every other case checks both
  // rows pixel by pixel and then bitsPerPixel.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = Scratch(std::string("layout ") + c.name + ".tif");
    // The name says "both" because WriteTiff repeats this one row for each of the two rows it
    // writes.
    std::vector<double> both = c.samples;  // the writer takes one row for both
    std::vector<uint16_t> map;
    if (c.layout.photometric == PHOTOMETRIC_PALETTE) {
      // The zeroed map leaves every index black except the three set below, so a wrong index
      // lookup shows up as black.
      map.assign(3 * (size_t{1} << c.layout.bits), 0);
      const size_t n = size_t{1} << c.layout.bits;
      map[0] = 65535;              // 0 red
      map[2 * n + 65535] = 65535;  // 65535 blue
      map[n + 300] = 65535;        // 300 green
    }
    // The width is the number of pixels in one row: samples divided by samples per pixel. For
    // example, Lab 8-bit has 12 / 3 = 4.
    ASSERT_TRUE(WriteTiff(path, c.layout, static_cast<int32_t>(c.samples.size() / c.layout.samples),
                          both, map));
    const Converted converted = ConvertToPng(path);
    if (c.refusal != nullptr) {
      EXPECT_EQ(converted.run.status, 1);
      EXPECT_TRUE(Contains(converted.run.errors, c.refusal)) << converted.run.errors;
      // A refused layout must be reported as unsupported, and the error must not contain the word
      // "damaged".
      EXPECT_FALSE(Contains(converted.run.errors, "damaged")) << converted.run.errors;
      const CliRun info = RunCli("info " + Quoted(path), true);
      EXPECT_EQ(info.status, 1);
      EXPECT_TRUE(Contains(info.errors, c.refusal)) << info.errors;
      continue;
    }
    ASSERT_EQ(converted.run.status, 0) << converted.run.errors;
    // Expectations hold one entry per pixel, so their count is the expected width.
    ASSERT_EQ(converted.picture.width, static_cast<int32_t>(c.expected.size()));
    for (int32_t y = 0; y < 2; ++y)
      for (size_t x = 0; x < c.expected.size(); ++x)
        ExpectPixel(converted.picture, static_cast<int32_t>(x), y, c.expected[x], c.tolerance,
                    c.name);
    // bitsPerPixel is compared as text, since InfoField returns the raw JSON value.
    EXPECT_EQ(InfoField(path, "bitsPerPixel"), std::to_string(c.bitsPerPixel));
  }
}

// ---------------------------------------------------------------------------------
// Exif orientation in WebP, PNG, HEIC and AVIF

// A TIFF-structured Exif block holding only an orientation.
std::vector<uint8_t> ExifBlock(int orientation, bool withMarker = false) {
  // Big-endian TIFF header, then an IFD at offset 8 with a single entry: tag 0x0112, type SHORT,
  // count 1. The value sits in the first two bytes of the 4-byte value field, as a big-endian
  // SHORT must.
  std::vector<uint8_t> block = {'M',  'M',
                                0,    42,
                                0,    0,
                                0,    8,  // header, IFD at 8
                                0,    1,  // one entry
                                0x01, 0x12,
                                0,    3,
                                0,    0,
                                0,    1,  // Orientation, SHORT, 1
                                0,    static_cast<uint8_t>(orientation),
                                0,    0,
                                0,    0,
                                0,    0};  // no next IFD
  // The "Exif\0\0" prefix is added only for the HEIF recipe; the PNG and WebP chunks take the
  // block without it.
  if (withMarker) block.insert(block.begin(), {'E', 'x', 'i', 'f', 0, 0});
  return block;
}

// Six blocks of 16 x 16 pixels in distinct colours, 3 across and 2 down.
RgbaPicture Blocks() {
  // Each colour differs from every other in at least one channel by about 170 or more, so even the
  // lossy formats' tolerance of 24 can't mix up two blocks.
  static const uint8_t colours[6][3] = {{230, 30, 30},  {30, 200, 30},  {30, 30, 230},
                                        {230, 230, 30}, {30, 220, 220}, {220, 30, 220}};
  RgbaPicture picture{48, 32, std::vector<uint8_t>(48 * 32 * 4)};
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 48; ++x) {
      // The block index is (y / 16) * 3 + x / 16. For example, pixel (20, 17) is block 1 * 3 + 1 =
      // 4, which is cyan.
      const uint8_t* c = colours[(y / 16) * 3 + x / 16];
      uint8_t* p = &picture.rgba[(size_t(y) * 48 + x) * 4];
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }
  return picture;
}

// The stored picture as an orientation tag asks it to be shown, by the tag's own
// definition: where the stored pixel (x, y) of a w x h picture lands.
RgbaPicture Upright(const RgbaPicture& stored, int orientation) {
  const int32_t w = stored.width, h = stored.height;
  // Orientations 5 to 8 swap width and height, so the stored 48 x 32 picture is shown as 32 x 48.
  const bool swap = orientation >= 5;
  RgbaPicture out{swap ? h : w, swap ? w : h, std::vector<uint8_t>(stored.rgba.size())};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int32_t ux = x, uy = y;
      switch (orientation) {
        case 2:
          ux = w - 1 - x;
          break;
        case 3:
          ux = w - 1 - x, uy = h - 1 - y;
          break;
        case 4:
          uy = h - 1 - y;
          break;
        case 5:
          ux = y, uy = x;
          break;
        case 6:
          // Orientation 6 sends stored (0, 0) of the 48 x 32 picture to (31, 0), which is the
          // top-right corner of the 32 x 48 result.
          ux = h - 1 - y, uy = x;
          break;
        case 7:
          ux = h - 1 - y, uy = w - 1 - x;
          break;
        case 8:
          ux = y, uy = w - 1 - x;
          break;
        default:
          break;
      }
      // Each stored pixel is copied to its upright place once, so this mapping must cover every
      // output pixel exactly once for the result to be complete.
      std::memcpy(&out.rgba[(size_t(uy) * out.width + ux) * 4], stored.At(x, y), 4);
    }
  return out;
}

DibPtr ToDib(const RgbaPicture& picture) {
  // The image is filled bottom-up and in BGRA order: picture row y goes to row height - 1 - y, and
  // red and blue swap places.
  DibPtr dib(Raster().CreateImage32(picture.width, picture.height, nullptr));
  // Rows are assumed to lie back to back, width * 4 bytes each, with no padding.
  uint8_t* bits = reinterpret_cast<uint8_t*>(Pixels(dib.get()));
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.At(x, y);
      uint8_t* q = bits + (size_t(picture.height - 1 - y) * picture.width + x) * 4;
      q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = p[3];
    }
  return dib;
}

// This is the reflected CRC-32 that PNG chunks use. It starts at all ones, and the caller inverts
// the result.
uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the polynomial
    // is XORed in only when needed, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

// `chunk` of `type` put just before the PNG file's IEND (after the pixel data, where
// writers that add metadata last put it).
void AddPngChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& body) {
  // The length counts the body only, written big-endian as PNG requires.
  std::vector<uint8_t> chunk = {uint8_t(body.size() >> 24), uint8_t(body.size() >> 16),
                                uint8_t(body.size() >> 8), uint8_t(body.size())};
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  // The CRC skips the 4 length bytes and covers the type and body.
  const uint32_t crc = ~Crc(chunk.data() + 4, chunk.size() - 4);
  chunk.insert(chunk.end(),
               {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
  // The last 12 bytes must be the empty IEND chunk (length, "IEND", CRC), so the new chunk lands
  // just before it.
  file.insert(file.end() - 12, chunk.begin(), chunk.end());
}

fs::path WritePngWithExif(const std::string& name, const RgbaPicture& picture, int orientation) {
  const fs::path path = Scratch(name);
  png::PngWriteSettings settings;
  // The plain PNG is written first and then re-read, so the eXIf chunk is added after the pixel
  // data rather than by the encoder.
  if (!png::WritePngFile(path.string().c_str(), *ToDib(picture), settings)) {
    ADD_FAILURE() << "writing " << path;
    return path;
  }
  std::vector<uint8_t> bytes = ReadFileBytes(path.string());
  AddPngChunk(bytes, "eXIf", ExifBlock(orientation));
  WriteFileBytes(path.string(), bytes);
  return path;
}

fs::path WriteWebpWithExif(const std::string& name, const RgbaPicture& picture, int orientation) {
  const fs::path path = Scratch(name);
  webp::WebpWriteSettings settings;
  // Lossless coding lets the WebP cases run with a tolerance of 0.
  settings.lossless = 1;
  const std::vector<uint8_t> plain = webp::EncodeWebp(*ToDib(picture), settings);
  const WebPData image{plain.data(), plain.size()};
  // The final argument, 1, asks the mux to copy the image bytes, so `plain` and `exif` may be
  // freed independently of it.
  WebPMux* mux = WebPMuxCreate(&image, 1);
  const std::vector<uint8_t> exif = ExifBlock(orientation);
  const WebPData exifData{exif.data(), exif.size()};
  WebPData assembled{nullptr, 0};
  // Adding an EXIF chunk means the assembled file is in WebP's extended form.
  EXPECT_EQ(WebPMuxSetChunk(mux, "EXIF", &exifData, 1), WEBP_MUX_OK);
  EXPECT_EQ(WebPMuxAssemble(mux, &assembled), WEBP_MUX_OK);
  WriteFileBytes(path.string(),
                 std::vector<uint8_t>(assembled.bytes, assembled.bytes + assembled.size));
  // The assembled bytes belong to the mux library, so they are freed here after being copied into
  // the file.
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return path;
}

fs::path WriteHeifWithExif(const std::string& name, const RgbaPicture& picture, HeifCodec codec,
                           int orientation, int transform) {
  const fs::path path = Scratch(name);
  HeifRecipe recipe;
  recipe.codec = codec;
  recipe.picture = picture;
  // The HEIF recipe takes the Exif block with its "Exif\0\0" prefix.
  recipe.exif = ExifBlock(orientation, true);
  // Passed straight to the recipe; the tests pass 1 for the plain HEIC and AVIF cases, and the
  // orientation itself for the case named for irot/imir.
  recipe.transform = transform;
  WriteFileBytes(path.string(), EncodeHeif(recipe));
  return path;
}

// convert, thumbnail and info all see the upright picture, for orientations 2 to 8 in
// every format that carries Exif; HEIF files whose own transform properties turn the
// picture are turned once, not again by the Exif block that says the same.
TEST(WildFiles, ExifOrientationInEveryFormat) {
  // The stored picture is the same for every format, so the expected upright picture depends only
  // on the orientation.
  const RgbaPicture stored = Blocks();
  struct Format {
    const char* name;
    std::function<fs::path(const std::string&, int)> write;
    int tolerance;
  };
  // HEIC and AVIF are lossy, hence a tolerance of 24; WebP here is lossless and PNG exact, so both
  // use 0.
  const std::vector<Format> formats = {
      {"webp", [&](const std::string& n, int o) { return WriteWebpWithExif(n, stored, o); }, 0},
      {"png", [&](const std::string& n, int o) { return WritePngWithExif(n, stored, o); }, 0},
      {"heic",
       [&](const std::string& n, int o) {
         return WriteHeifWithExif(n, stored, HeifCodec::kHevc, o, 1);
       },
       24},
      {"avif",
       [&](const std::string& n, int o) {
         return WriteHeifWithExif(n, stored, HeifCodec::kAv1, o, 1);
       },
       24},
      {"heic with irot/imir too",
       [&](const std::string& n, int o) {
         return WriteHeifWithExif(n, stored, HeifCodec::kHevc, o, o);
       },
       24},
  };
  for (const Format& format : formats) {
    for (int orientation = 2; orientation <= 8; ++orientation) {
      const std::string what =
          std::string(format.name) + " orientation " + std::to_string(orientation);
      SCOPED_TRACE(what);
      // Gives "webp", "png", "heic" and "avif"; the irot/imir case also ends in ".heic" and reuses
      // that case's file name.
      const std::string extension = std::string(format.name).substr(0, 4);
      const fs::path path =
          format.write("turned" + std::to_string(orientation) + "." + extension, orientation);
      // Only the irot/imir case checks that a transform box was actually stored, by searching the
      // raw bytes for its type name.
      if (std::string(format.name).find("irot") != std::string::npos) {
        const std::vector<uint8_t> bytes = ReadFileBytes(path.string());
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_TRUE(Contains(text, "irot") || Contains(text, "imir")) << "no transform stored";
      }
      // Built from the tag's own definition in Upright, independent of the reader under test.
      const RgbaPicture expected = Upright(stored, orientation);
      const Converted converted = ConvertToPng(path);
      ASSERT_EQ(converted.run.status, 0) << converted.run.errors;
      ASSERT_EQ(converted.picture.width, expected.width);
      ASSERT_EQ(converted.picture.height, expected.height);
      // The middle of every block, away from lossy coding's edges.
      for (int32_t y = 8; y < expected.height; y += 16)
        for (int32_t x = 8; x < expected.width; x += 16) {
          const uint8_t* e = expected.At(x, y);
          ExpectPixel(converted.picture, x, y, {e[0], e[1], e[2], 255}, format.tolerance, what);
        }
      // Only the width is compared: it tells 48 from 32, so a turn that was skipped or applied
      // twice shows up.
      EXPECT_EQ(InfoField(path, "width"), std::to_string(expected.width));
      // A thumbnail is fitted to the upright shape.
      const fs::path thumb = path.string() + ".thumb.png";
      const CliRun run =
          RunCli("thumbnail " + Quoted(path) + " --size 24x24 --output " + Quoted(thumb));
      ASSERT_EQ(run.status, 0) << run.output;
      const RgbaPicture small = ReadPng(thumb);
      // Only the shape is compared: for orientations 5 to 8 the thumbnail must be taller than it
      // is wide.
      EXPECT_EQ(small.width > small.height, expected.width > expected.height);
    }
  }
}

// ---------------------------------------------------------------------------------
// Icons whose entries hold PNG pictures

std::vector<uint8_t> EncodePng(const RgbaPicture& picture, bool alpha) {
  // The simplified libpng API: the struct is zeroed, and the version is set before use.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> rows;
  // With alpha the RGBA bytes are kept as they are; without it the fourth byte of each pixel is
  // dropped, leaving RGB rows.
  for (size_t i = 0; i < picture.rgba.size(); i += 4)
    rows.insert(rows.end(), picture.rgba.begin() + i, picture.rgba.begin() + i + (alpha ? 4 : 3));
  png_alloc_size_t size = 0;
  // The first call passes no buffer and only reports the size needed; the second call writes into
  // the sized buffer.
  png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, nullptr);
  std::vector<uint8_t> bytes(size);
  EXPECT_NE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rows.data(), 0, nullptr), 0);
  // The second call may report fewer bytes than the first, so the vector is trimmed to that size.
  bytes.resize(size);
  return bytes;
}

// An icon file of one entry whose data is `data`; `side` is the directory's size byte.
std::vector<uint8_t> IconOf(const std::vector<uint8_t>& data, uint8_t side, uint16_t bits) {
  // Header: reserved 0, type 1 (icon), one entry. Entry: width and height bytes, no colour count,
  // 1 plane, then the bit count.
  std::vector<uint8_t> file = {0,    0,    1, 0, 1, 0,  // header, one entry
                               side, side, 0, 0, 1, 0, uint8_t(bits), uint8_t(bits >> 8)};
  // The data starts at 22, right after the 6-byte header and the 16-byte entry.
  const uint32_t size = static_cast<uint32_t>(data.size()), offset = 22;
  // The size and offset are written little-endian, one byte at a time.
  for (uint32_t v : {size, offset})
    for (int k = 0; k < 4; ++k) file.push_back(uint8_t(v >> (8 * k)));
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

TEST(WildFiles, IconsWithPngEntries) {
  // In this copy the alpha of pixel i is 255 when x = (i / 4) % 48 is below 24, else 0: left half
  // opaque, right half transparent.
  RgbaPicture small = Blocks();
  for (size_t i = 3; i < small.rgba.size(); i += 4) small.rgba[i] = (i / 4) % 48 < 24 ? 255 : 0;
  // 256 x 256 is written into the directory as side byte 0, as the "PNG without alpha" case passes
  // it.
  RgbaPicture large{256, 256, std::vector<uint8_t>(256 * 256 * 4, 0)};
  for (size_t i = 0; i < large.rgba.size(); i += 4)
    large.rgba[i] = 200, large.rgba[i + 1] = 100, large.rgba[i + 2] = 50, large.rgba[i + 3] = 255;
  std::vector<uint8_t> cut = EncodePng(small, true);
  // Keeping only the first half of the PNG bytes gives a picture that can't be read to its end.
  cut.resize(cut.size() / 2);
  // A 16-bit bitmap entry: a bitmap header the reader can't decode.
  std::vector<uint8_t> sixteen(40 + 16 * 16 * 2 + 16 * 4, 0);
  // A 40-byte bitmap header with width 16, height 32 (the icon's double height), 1 plane and 16
  // bits per pixel, followed by 16 x 16 x 2 bytes of pixels and 16 rows of 4-byte mask.
  sixteen[0] = 40, sixteen[4] = 16, sixteen[8] = 32, sixteen[12] = 1, sixteen[14] = 16;

  struct Case {
    const char* name;
    std::vector<uint8_t> icon;
    const RgbaPicture* picture;  // what it shows; null when refused
    const char* bits;
    const char* refusal;
  };
  const std::vector<Case> cases = {
      {"PNG with alpha", IconOf(EncodePng(small, true), 48, 32), &small, "32", nullptr},
      {"PNG without alpha", IconOf(EncodePng(large, false), 0, 32), &large, "24", nullptr},
      {"damaged PNG", IconOf(cut, 48, 32), nullptr, nullptr,
       "icon entry 0 cannot be read: its PNG picture"},
      {"16-bit bitmap", IconOf(sixteen, 16, 16), nullptr, nullptr,
       "icon entry 0 cannot be read: 16-bit bitmaps are not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = Scratch(std::string("icon ") + c.name + ".ico");
    WriteFileBytes(path.string(), c.icon);
    const Converted converted = ConvertToPng(path);
    // The thumbnail is run for every case, so a refused entry is checked on both paths.
    const CliRun thumbnail = RunCli(
        "thumbnail " + Quoted(path) + " --size 16x16 --output " + Quoted(path.string() + ".t.png"),
        true);
    if (c.picture == nullptr) {
      EXPECT_EQ(converted.run.status, 1);
      EXPECT_TRUE(Contains(converted.run.errors, c.refusal)) << converted.run.errors;
      EXPECT_EQ(thumbnail.status, 1);
      EXPECT_TRUE(Contains(thumbnail.errors, c.refusal)) << thumbnail.errors;
      continue;
    }
    ASSERT_EQ(converted.run.status, 0) << converted.run.errors;
    EXPECT_EQ(thumbnail.status, 0) << thumbnail.errors;
    ASSERT_EQ(converted.picture.width, c.picture->width);
    ASSERT_EQ(converted.picture.height, c.picture->height);
    // A sparse grid of every 7th row and every 5th column, which still crosses the opaque and
    // transparent halves and every block.
    for (int32_t y = 0; y < c.picture->height; y += 7)
      for (int32_t x = 0; x < c.picture->width; x += 5) {
        const uint8_t* e = c.picture->At(x, y);
        // Under zero alpha only the alpha is checked, since the colour there carries nothing.
        if (e[3] == 0) {
          EXPECT_EQ(converted.picture.At(x, y)[3], 0);
          continue;
        }
        ExpectPixel(converted.picture, x, y, {e[0], e[1], e[2], e[3]}, 0, c.name);
      }
    EXPECT_EQ(InfoField(path, "bitsPerPixel"), c.bits);
    EXPECT_EQ(InfoField(path, "width"), std::to_string(c.picture->width));
  }
}

// ---------------------------------------------------------------------------------
// Broken colour tables

void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  // Little-endian, as BMP and PCX headers store their numbers.
  v[at] = uint8_t(x), v[at + 1] = uint8_t(x >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  Put16(v, at, x & 0xFFFF);
  Put16(v, at + 2, x >> 16);
}

// An 8-bit BMP of 4 x 1 pixels: `declared` palette entries (0: all 256), `stored` of
// them actually before the pixel data (red, green, blue, white, then grey levels).
std::vector<uint8_t> Bmp8(uint32_t declared, uint32_t stored, std::array<uint8_t, 4> indexes) {
  // Pixel data starts right after the 54-byte headers and `stored` 4-byte palette entries, so
  // `declared` beyond `stored` runs into the pixels.
  const uint32_t pixels = 54 + 4 * stored;
  std::vector<uint8_t> file(pixels + 4, 0);
  file[0] = 'B', file[1] = 'M';
  // Offsets follow the BMP layout: file size at 2, pixel offset at 10, info header size 40 at 14,
  // then width 4, height 1, 1 plane, 8 bits, and the colours-used count at 46.
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 10, pixels);
  Put32(file, 14, 40);
  Put32(file, 18, 4);
  Put32(file, 22, 1);
  Put16(file, 26, 1);
  Put16(file, 28, 8);
  Put32(file, 46, declared);
  // Palette entries are stored blue, green, red, so {0, 0, 255} is red.
  static const uint8_t first[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
  for (uint32_t i = 0; i < stored; ++i) {
    // Entries from 4 on are grey at i * 10. For example, index 5 is grey 50, as the
    // short-declared-table case expects.
    const uint8_t grey = static_cast<uint8_t>(i * 10);
    for (int c = 0; c < 3; ++c) file[54 + 4 * i + c] = i < 4 ? first[i][c] : grey;
  }
  // One row of 4 one-byte indexes is already a multiple of 4 bytes, so it needs no padding.
  for (int i = 0; i < 4; ++i) file[pixels + i] = indexes[i];
  return file;
}

// A colour-mapped TGA of 4 x 1 pixels with a map of entries 0 and 1 (red, green).
std::vector<uint8_t> Tga(std::array<uint8_t, 4> indexes) {
  // Header: no ID, colour map present, type 1 (uncompressed colour-mapped), map from entry 0 with
  // 2 entries of 24 bits, origin 0,0, size 4 x 1, 8 bits per pixel. It is followed by the map in
  // blue-green-red order: red, then green.
  std::vector<uint8_t> file = {0, 1, 1, 0, 0, 2, 0, 24, 0,   0, 0,   0,
                               4, 0, 1, 0, 8, 0, 0, 0,  255, 0, 255, 0};
  file.insert(file.end(), indexes.begin(), indexes.end());
  return file;
}

// A GIF of 4 x 1 pixels with a global table of 2 entries (red, green) and 2-bit codes
// for `indexes`, each code written plainly between clear codes.
std::vector<uint8_t> Gif(std::array<uint8_t, 4> indexes) {
  // Logical screen 4 x 1, flag 0x80 with size bits 0 for a global table of 2 entries, then the
  // image descriptor at 0,0 of 4 x 1, and LZW minimum code size 2.
  std::vector<uint8_t> file = {'G',  'I', 'F', '8', '9', 'a', 4,   0, 1, 0, 0x80,
                               0,    0,   255, 0,   0,   0,   255, 0,  // table of 2
                               0x2C, 0,   0,   0,   0,   4,   0,   1, 0, 0, 2};
  // With code size 2 the clear code is 4 and the end code is 5. Clearing after every two literals
  // keeps the table from growing past entry 6, so every code stays 3 bits wide.
  std::vector<uint32_t> codes = {4, indexes[0], indexes[1], 4, indexes[2], indexes[3], 5};
  std::vector<uint8_t> data;
  uint32_t buffer = 0;
  int count = 0;
  for (uint32_t code : codes) {
    // The codes are packed least significant bit first, as GIF's LZW stream requires. Seven 3-bit
    // codes make 21 bits, which is 3 bytes.
    buffer |= code << count;
    count += 3;
    while (count >= 8) data.push_back(uint8_t(buffer)), buffer >>= 8, count -= 8;
  }
  // The last part-filled byte is flushed as well, otherwise the end code would be cut.
  if (count > 0) data.push_back(uint8_t(buffer));
  // The data fits in one sub-block: its length byte, then the data, then a zero-length block and
  // the 0x3B trailer.
  file.push_back(static_cast<uint8_t>(data.size()));
  file.insert(file.end(), data.begin(), data.end());
  file.insert(file.end(), {0, 0x3B});
  return file;
}

// An 8-bit PCX of 4 x 1 pixels without the colour table at its end.
std::vector<uint8_t> PcxWithoutTable() {
  std::vector<uint8_t> file(128, 0);
  // Manufacturer 10, version 5, encoding 1, 8 bits per pixel.
  file[0] = 10, file[1] = 5, file[2] = 1, file[3] = 8;  // run-length coded
  // The edges are inclusive, so xmax 3 and ymax 0 give 4 x 1.
  Put16(file, 8, 3);                                    // right edge
  Put16(file, 10, 0);                                   // bottom edge
  // One plane, with 4 bytes per line at offset 66.
  file[65] = 1;
  Put16(file, 66, 4);
  // Bytes with both top bits set mark a run, so the literal 255 has to be written as a run of one
  // (0xC1) followed by 255.
  file.insert(file.end(), {0, 100, 150, 0xC1, 255});  // 255 needs a run of one
  return file;
}

// An indexed PSD of 4 x 1 pixels whose colour table holds `tableBytes` bytes.
std::vector<uint8_t> IndexedPsd(uint32_t tableBytes) {
  // Signature, version 1, six reserved bytes, 1 channel, height 1, width 4, depth 8, colour mode 2
  // (indexed).
  std::vector<uint8_t> file = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0,
                               1,   0,   0,   0,   1, 0, 0, 0, 4, 0, 8, 0, 2};
  auto be32 = [&](uint32_t v) {
    for (int k = 3; k >= 0; --k) file.push_back(uint8_t(v >> (8 * k)));
  };
  // The colour mode data length is where an indexed picture's table goes; 768 bytes would hold 256
  // entries of 3.
  be32(tableBytes);
  file.insert(file.end(), tableBytes, 128);
  be32(0);  // resources
  be32(0);  // layers
  // Compression 0 (raw), then the four pixel indexes 0 to 3.
  file.insert(file.end(), {0, 0, 0, 1, 2, 3});
  return file;
}

// Broken colour tables never give a black picture with exit 0: a table cut short is
// used as far as it goes, and standard error says so; pixels with no colour at all
// refuse the file with the reason.
TEST(WildFiles, BrokenColourTables) {
  using Rgba = std::array<int, 4>;
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<Rgba> expected;  // empty when refused
    const char* says;            // on standard error either way
  };
  // Expected colours come from what was actually stored. For example, in the short-declared-table
  // BMP, index 5 shows grey 50 although only 2 colours are declared.
  const std::vector<Case> cases = {
      {"bmp.bmp pixel data inside the table",
       Bmp8(0, 4, {0, 1, 2, 3}),
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}},
       "the pixel data begins inside the colour table: 4 entries of the 256 declared are used"},
      {"bmp.bmp indexes past the table",
       Bmp8(0, 4, {0, 1, 9, 3}),
       {},
       "pixel indexes run past the colour table (4 entries of the 256 declared"},
      {"bmp.bmp no table at all", Bmp8(0, 0, {0, 0, 0, 0}), {}, "the colour table is missing"},
      {"bmp.bmp indexes past a short declared table",
       Bmp8(2, 6, {0, 1, 5, 3}),
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {50, 50, 50, 255}, {255, 255, 255, 255}},
       "pixel indexes run past the 2 declared colours"},
      {"tga.tga indexes past the map",
       Tga({0, 1, 7, 0}),
       {},
       "pixel indexes fall outside the colour map"},
      {"gif.gif indexes past the table",
       Gif({0, 1, 3, 0}),
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 255}, {255, 0, 0, 255}},
       "1 pixel indexes run past the colour table of 2 entries"},
      {"pcx.pcx 8-bit without its table",
       PcxWithoutTable(),
       {{0, 0, 0, 255}, {100, 100, 100, 255}, {150, 150, 150, 255}, {255, 255, 255, 255}},
       "no colour table at the end of the file"},
      {"psd.psd table cut short",
       IndexedPsd(300),
       {},
       "the colour table holds 300 bytes, not the 768"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    // From "bmp.bmp pixel data inside the table" this builds "palette pixel data inside the
    // table.bmp": the text after the first space, then the extension up to that space.
    const fs::path path = Scratch("palette " + name.substr(name.find(' ') + 1) +
                                  name.substr(name.find('.'), name.find(' ') - name.find('.')));
    WriteFileBytes(path.string(), c.file);
    const Converted converted = ConvertToPng(path);
    // The message is checked before the status, because both results, used and refused, must
    // explain themselves on standard error.
    EXPECT_TRUE(Contains(converted.run.errors, c.says)) << converted.run.errors;
    if (c.expected.empty()) {
      EXPECT_EQ(converted.run.status, 1);
      continue;
    }
    ASSERT_EQ(converted.run.status, 0) << converted.run.errors;
    for (size_t x = 0; x < c.expected.size(); ++x)
      ExpectPixel(converted.picture, static_cast<int32_t>(x), 0, c.expected[x], 0, c.name);
  }
}

// ---------------------------------------------------------------------------------
// What info tells

std::vector<uint8_t> ProfileNamed(const char* name, double gamma) {
  // D50 white with three equal gamma curves; only the description tag matters to the test that
  // uses it.
  const cmsCIExyY white{0.3457, 0.3585, 1.0};  // D50
  const cmsCIExyYTRIPLE primaries{{0.630, 0.340, 1.0}, {0.295, 0.605, 1.0}, {0.150, 0.075, 1.0}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  // The one curve serves all three channels and is freed only once, after the profile is closed.
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsMLU* text = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(text, "en", "US", name);
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
  cmsMLUfree(text);
  cmsUInt32Number size = 0;
  // The first call only reports the size; the second writes the profile into the sized buffer.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  cmsFreeToneCurve(curve);
  return bytes;
}

// A 4 x 1 RGB PSD with image resource 1039, the profile.
std::vector<uint8_t> PsdWithProfile(const std::vector<uint8_t>& icc) {
  // Header: 3 channels, height 1, width 4, depth 8, colour mode 3 (RGB), then a colour mode data
  // length of 0.
  std::vector<uint8_t> file = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0,
                               0,   0,   1,   0,   0, 0, 4, 0, 8, 0, 3, 0, 0, 0, 0};
  auto be32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int k = 3; k >= 0; --k) v.push_back(uint8_t(x >> (8 * k)));
  };
  // A resource block: "8BIM", ID 0x040F (1039), and an empty name padded to two bytes.
  std::vector<uint8_t> resource = {'8', 'B', 'I', 'M', 0x04, 0x0F, 0, 0};
  be32(resource, static_cast<uint32_t>(icc.size()));
  resource.insert(resource.end(), icc.begin(), icc.end());
  // Resource data is padded to an even length, so an odd profile gets one zero byte.
  if (icc.size() & 1) resource.push_back(0);
  be32(file, static_cast<uint32_t>(resource.size()));
  file.insert(file.end(), resource.begin(), resource.end());
  // Empty layer section, then raw compression and 12 bytes of pixels: 4 pixels in each of 3
  // channels, all 128.
  be32(file, 0);
  file.insert(file.end(), {0, 0});
  file.insert(file.end(), 12, 128);
  return file;
}

TEST(WildFiles, InfoTellsWhatTheFileSays) {
  // The same named profile is put into both a PSD and an AVIF, so info must find the description
  // in either place.
  const std::vector<uint8_t> colourMatch = ProfileNamed("ColorMatch RGB", 1.8);
  const fs::path png = WritePngWithExif("info orientation.png", Blocks(), 3);
  const fs::path psd = Scratch("info profile.psd");
  WriteFileBytes(psd.string(), PsdWithProfile(colourMatch));
  const fs::path avif = Scratch("info profile.avif");
  HeifRecipe recipe;
  recipe.codec = HeifCodec::kAv1;
  recipe.picture = Blocks();
  recipe.icc = colourMatch;
  WriteFileBytes(avif.string(), EncodeHeif(recipe));
  struct Case {
    fs::path file;
    const char* field;
    const char* value;
  };
  // Profile names are compared with their quotes, because InfoField returns JSON strings as
  // written.
  const Case cases[] = {
      {png, "orientation", "3"},
      {psd, "profile", "\"ColorMatch RGB\""},
      {avif, "profile", "\"ColorMatch RGB\""},
  };
  // The file path is printed on failure, since the three cases share one loop.
  for (const Case& c : cases) EXPECT_EQ(InfoField(c.file, c.field), c.value) << c.file;
}

}  // namespace
}  // namespace velmora::formats

// The staged install is registered as a global environment, so it is set up once before any test
// runs; googletest takes ownership of the object.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
