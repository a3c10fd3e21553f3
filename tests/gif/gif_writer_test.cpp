// The writer: the file's layout byte for byte where it is fixed, and round trips
// through the reader for the pixels.
#include "plugins/gif/gif_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "plugins/gif/gif_module.h"
#include "plugins/gif/gif_reader.h"
#include "tests/gif/gif_test_support.h"

namespace velmora::formats::gif {
namespace {

namespace fs = std::filesystem;
using test::PictureBlock;

// A 32-bit picture whose pixel at (x, y from the top) is colour(x, y).
class Picture {
 public:
  // Rows are stored bottom-up, so row y counted from the top goes to storage row height - 1 - y;
  // with height 10, y = 0 lands in row 9. Every pixel is written here, over the block's 0xCD fill.
  Picture(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& colour)
      : block_(width, height, 32) {
    DibImage* image = block_.image32();
    image->header = BitmapInfoHeader{40, width, height, 1, 32, 0, 0, 0, 0, 0, 0};
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        Pixels(image)[static_cast<size_t>(height - 1 - y) * width + x] = colour(x, y);
      }
    }
  }
  // The pointer is into the Picture's own block and is valid only while the Picture lives.
  const DibImage* image() { return block_.image32(); }

 private:
  PictureBlock block_;
};

// Reads a written file back; pixels in blue, green, red order.
std::vector<uint32_t> ReadBack(const std::vector<uint8_t>& file, int32_t width, int32_t height) {
  // The target is sized from the expected width and height rather than from the file. On a failed
  // read an empty vector comes back, so the caller's comparison fails instead of touching a null
  // image. Pixels come back in storage order, bottom row first, the same order PixelsOf uses, so
  // the two compare directly.
  PictureBlock block(width, height, 32);
  Status status = Status::Ok();
  DibImage* image = ReadGif32(file, block.image32(), 0, nullptr, &status);
  EXPECT_NE(image, nullptr) << (status.reason() ? status.reason() : "");
  if (image == nullptr) return {};
  EXPECT_EQ(Width(image), width);
  EXPECT_EQ(Height(image), height);
  return std::vector<uint32_t>(Pixels(image), Pixels(image) + int64_t{width} * height);
}

std::vector<uint32_t> PixelsOf(const DibImage* image) {
  // The int64 product keeps width times height from overflowing 32 bits before the end pointer is
  // formed.
  return std::vector<uint32_t>(Pixels(image),
                               Pixels(image) + int64_t{Width(image)} * Height(image));
}

std::vector<uint8_t> Encode(const DibImage* image, int32_t colours = 256) {
  // The colour count defaults to 256, the most a GIF table holds.
  return EncodeGif(Width(image), Height(image), PixelList(image), colours);
}

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/velmora-gif-XXXXXX";
    // mkdtemp replaces the six X's in the local array; path_ takes a copy because the array goes
    // out of scope.
    path_ = mkdtemp(pattern);
  }
  // remove_all also deletes whatever the test wrote inside, so no output outlives the test.
  ~TempFolder() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  size_t EntryCount() const {
    // Only top-level entries are counted, which is enough to see a temporary file left next to the
    // destination.
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(path_), fs::directory_iterator()));
  }

 private:
  std::string path_;
};

TEST(GifWriter, TwoColourFileLayout) {
  // 2 x 1: red then green.
  Picture picture(2, 1, [](int32_t x, int32_t) {
    return x == 0 ? MakePixel(255, 0, 0) : MakePixel(0, 255, 0);
  });
  const std::vector<uint8_t> file = Encode(picture.image());
  // Screen 2 x 1; flags 0xF0 mean a global table (0x80), colour resolution bits 0x70, size field
  // 0, so 2 ^ (0 + 1) = 2 entries. Then background and aspect bytes, red and green, and a comment
  // extension of 14 bytes.
  std::vector<uint8_t> expected{'G',  'I', 'F', '8', '9', 'a', 2,   0, 1,    0,
                                0xF0,  // global table of 2 entries (b = 1), 8-bit resolution
                                0,    0,   255, 0,   0,   0,   255, 0, 0x21, 0xFE, 14};
  for (const char c : std::string("CompuServe GIF")) expected.push_back(static_cast<uint8_t>(c));
  // The comment's terminator, then an image descriptor at 0,0, 2 x 1, with no local table and no
  // interlace, then minimum code size 2.
  expected.insert(expected.end(), {0, ',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 2});
  ASSERT_GE(file.size(), expected.size());
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + expected.size()), expected);
  EXPECT_EQ(file.back(), ';');
  // The byte before the ';' trailer is the zero-length sub-block that ends the pixel data.
  EXPECT_EQ(file[file.size() - 2], 0);  // the data's terminator
  EXPECT_EQ(ReadBack(file, 2, 1), PixelsOf(picture.image()));
}

TEST(GifWriter, OnePixelDataIsClearIndexEnd) {
  Picture picture(1, 1, [](int32_t, int32_t) { return MakePixel(1, 2, 3); });
  const std::vector<uint8_t> file = Encode(picture.image());
  // Code size 2, then clear 4, index 0, end 5 in 3-bit codes: one sub-block of two bytes.
  const std::vector<uint8_t> tail{2, 2, 0x44, 0x01, 0, ';'};
  // The codes are packed low bits first: clear 4 fills bits 0-2, index 0 bits 3-5, end 5 bits 6-8.
  // The first byte is 4 | (5 << 6 & 255) = 0x44, and the second is 5 >> 2 = 0x01.
  EXPECT_EQ(std::vector<uint8_t>(file.end() - 6, file.end()), tail);
}

TEST(GifWriter, TwoHundredColoursAreKeptExactlyInAFullTable) {
  // 20 x 10, every pixel its own colour, counted from the top-left.
  const auto colour = [](int32_t x, int32_t y) {
    const uint32_t i = static_cast<uint32_t>(y * 20 + x);
    return MakePixel(i, 255 - i, (i * 7) & 255);
  };
  Picture picture(20, 10, colour);
  const std::vector<uint8_t> file = Encode(picture.image());
  // Byte 10 is the screen flags; 0xF0 | 7 gives 2 ^ 8 = 256 entries, the smallest table that holds
  // 200 colours.
  EXPECT_EQ(file[10], 0xF7);  // b = 8: 256 entries
  for (uint32_t i = 0; i < 256; ++i) {
    // The global table starts at byte 13, after the 6-byte signature and the 7-byte screen
    // descriptor. Entry i is expected to be the colour of pixel i counted from the top-left, and
    // the 56 unused entries black.
    const uint8_t* entry = &file[13 + 3 * i];
    const std::vector<uint8_t> want =
        i < 200 ? std::vector<uint8_t>{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                       static_cast<uint8_t>((i * 7) & 255)}
                : std::vector<uint8_t>{0, 0, 0};
    ASSERT_EQ(std::vector<uint8_t>(entry, entry + 3), want) << "entry " << i;
  }
  EXPECT_EQ(ReadBack(file, 20, 10), PixelsOf(picture.image()));
}

TEST(GifWriter, RoundTripsLargePicturesExactly) {
  // Large enough to fill the code table many times; 256 colours stay exact.
  std::mt19937 random(11);
  std::vector<uint32_t> noise(300 * 200);
  for (auto& v : noise) v = MakePixel(random() & 255, 17, 99);
  struct Case {
    const char* what;
    int32_t width, height;
    std::function<uint32_t(int32_t, int32_t)> colour;
  };
  // The gradient has 80 reds by 3 greens, 240 colours. "One colour" gives 700000 pixels of one
  // long run. The single column gives rows of one pixel.
  const Case cases[] = {
      {"noise", 300, 200, [&](int32_t x, int32_t y) { return noise[y * 300 + x]; }},
      {"one colour", 1000, 700, [](int32_t, int32_t) { return MakePixel(7, 8, 9); }},
      {"gradient", 640, 3, [](int32_t x, int32_t y) { return MakePixel(x / 8, y * 80, 0); }},
      {"one column", 1, 5000, [](int32_t, int32_t y) { return MakePixel(0, 0, y % 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture picture(c.width, c.height, c.colour);
    EXPECT_EQ(ReadBack(Encode(picture.image()), c.width, c.height), PixelsOf(picture.image()));
  }
}

TEST(GifWriter, PhotographIsReducedToTheNearestOfNColours) {
  const test::RgbPicture rose = test::LoadPpm(test::FixturePath("rose.ppm"));
  Picture picture(rose.width, rose.height, [&](int32_t x, int32_t y) {
    const uint8_t* p = &rose.rgb[3 * (static_cast<size_t>(y) * rose.width + x)];
    return MakePixel(p[0], p[1], p[2]);
  });
  for (const int32_t n : {2, 5, 16, 256}) {
    SCOPED_TRACE(n);
    const std::vector<uint8_t> file = Encode(picture.image(), n);
    int bits = 1;
    while ((1 << bits) < n) ++bits;
    EXPECT_EQ(file[10], 0xF0 | (bits - 1));
    const std::vector<uint8_t> palette(file.begin() + 13, file.begin() + 13 + 3 * n);
    const std::vector<uint32_t> pixels = ReadBack(file, rose.width, rose.height);
    ASSERT_EQ(pixels.size(), rose.rgb.size() / 3);
    // Each pixel is the palette entry nearest its own colour.
    for (size_t p = 0; p < pixels.size(); ++p) {
      // ReadBack is bottom-up, so pixel p sits on top row height - 1 - p / width of the PPM.
      const int32_t row = rose.height - 1 - static_cast<int32_t>(p / rose.width);
      const uint8_t* want = &rose.rgb[3 * (static_cast<size_t>(row) * rose.width + p % rose.width)];
      int best = 1 << 30;
      uint32_t bestColour = 0;
      for (int i = 0; i < n; ++i) {
        const int dr = palette[3 * i] - want[0], dg = palette[3 * i + 1] - want[1],
                  db = palette[3 * i + 2] - want[2];
        // The strict < keeps the earliest of equally near entries, so on a tie the test expects
        // that entry's colour.
        if (dr * dr + dg * dg + db * db < best) {
          best = dr * dr + dg * dg + db * db;
          bestColour = MakePixel(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
        }
      }
      ASSERT_EQ(pixels[p], bestColour) << "pixel " << p;
    }
  }
}

TEST(GifWriter, TransparentPixelsKeepTheirColour) {
  // Pixel 0 has alpha 0 and pixel 1 alpha 255 with the same colour; alpha is not used for the
  // table, so one entry of 10, 20, 30 serves both.
  Picture picture(2, 1, [](int32_t x, int32_t) { return MakePixel(10, 20, 30, x == 0 ? 0 : 255); });
  const std::vector<uint8_t> file = Encode(picture.image());
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 13, file.begin() + 16),
            (std::vector<uint8_t>{10, 20, 30}));
  EXPECT_EQ(ReadBack(file, 2, 1),
            (std::vector<uint32_t>{MakePixel(10, 20, 30), MakePixel(10, 20, 30)}));
}

TEST(GifModuleWrite, UsesTheColourCountLastSetAndLeavesThePictureAlone) {
  TempFolder folder;
  const test::RgbPicture rose = test::LoadPpm(test::FixturePath("rose.ppm"));
  Picture picture(rose.width, rose.height, [&](int32_t x, int32_t y) {
    const uint8_t* p = &rose.rgb[3 * (static_cast<size_t>(y) * rose.width + x)];
    return MakePixel(p[0], p[1], p[2]);
  });
  const std::vector<uint32_t> before = PixelsOf(picture.image());
  GifModule module;
  EXPECT_EQ(module.CanWrite32(), 1);
  EXPECT_EQ(module.CanWrite24(), 1);
  struct Step {
    // Points to a colour count, or is null; each setting holds for every later write.
    const int32_t* record;
    uint8_t packed;  // the screen descriptor's flags that follow
  };
  const int32_t four = 4, two = 2, many = 1000, none = 0;
  // Four colours give flags 0xF1, a 4-entry table. A count of zero still writes a 2-entry table,
  // flags 0xF0.
  const Step steps[] = {
      {nullptr, 0xF7},                   // 256 at start
      {&four, 0xF1},   {nullptr, 0xF1},  // a null record changes nothing
      {&two, 0xF0},    {&many, 0xF7},    // more than a GIF holds: 256
      {&none, 0xF0},                     // fewer than one: one colour in a 2-entry table
  };
  for (const Step& step : steps) {
    EXPECT_EQ(module.SetWriteSettings(step.record), 0);
    const std::string path = folder / "out.gif";
    // The module returns 0 for a written file and 1 for a failed one.
    ASSERT_EQ(module.WriteImage32(path.c_str(), picture.image()), 0);
    const std::vector<uint8_t> file = test::LoadFile(path);
    ASSERT_GT(file.size(), 10u);
    EXPECT_EQ(file[10], step.packed);
    // Reducing the colours for the file must leave the caller's pixels untouched.
    EXPECT_EQ(PixelsOf(picture.image()), before);
  }
}

TEST(GifModuleWrite, TwentyFourBitPictureWritesTheSameFile) {
  TempFolder folder;
  Picture picture(3, 2, [](int32_t x, int32_t y) { return MakePixel(x * 50, y * 90, 7); });
  PictureBlock block24(3, 2, 24);
  Image24* image24 = block24.image24();
  // Both pictures use storage rows bottom-up, so row indexes carry over unchanged. Each 24-bit row
  // takes the first three bytes of each 32-bit pixel in memory, at padded offsets: 3 pixels are 9
  // bytes, padded to 12.
  image24->header = BitmapInfoHeader{40, 3, 2, 1, 24, 0, 0, 0, 0, 0, 0};
  for (int32_t row = 0; row < 2; ++row) {
    for (int32_t x = 0; x < 3; ++x) {
      const uint32_t pixel = Pixels(picture.image())[row * 3 + x];
      std::memcpy(Bytes(image24) + row * Row24Bytes(3) + 3 * x, &pixel, 3);
    }
  }
  GifModule module;
  ASSERT_EQ(module.WriteImage32((folder / "a.gif").c_str(), picture.image()), 0);
  ASSERT_EQ(module.WriteImage24((folder / "b.gif").c_str(), image24), 0);
  EXPECT_EQ(test::LoadFile(folder / "a.gif"), test::LoadFile(folder / "b.gif"));
}

TEST(GifModuleWrite, FailedWriteLeavesNoFileAndKeepsAnExistingOne) {
  TempFolder folder;
  GifModule module;
  Picture picture(2, 2, [](int32_t, int32_t) { return MakePixel(1, 2, 3); });
  // A folder that does not exist, and a destination that is a folder.
  EXPECT_EQ(module.WriteImage32((folder / "missing/out.gif").c_str(), picture.image()), 1);
  fs::create_directory(folder / "taken.gif");
  EXPECT_EQ(module.WriteImage32((folder / "taken.gif").c_str(), picture.image()), 1);
  EXPECT_TRUE(fs::is_directory(folder / "taken.gif"));
  // Only the taken.gif folder is left; the failed writes created nothing else.
  EXPECT_EQ(folder.EntryCount(), 1u);  // no temporary file left behind

  // A picture GIF cannot hold (more than 65535 pixels wide) leaves the old file as it was.
  const std::string existing = folder / "old.gif";
  ASSERT_EQ(module.WriteImage32(existing.c_str(), picture.image()), 0);
  const std::vector<uint8_t> old = test::LoadFile(existing);
  // 65536 does not fit the descriptor's 16-bit width field, so the write fails before the old file
  // is replaced.
  Picture tooWide(65536, 1, [](int32_t, int32_t) { return MakePixel(0, 0, 0); });
  EXPECT_EQ(module.WriteImage32(existing.c_str(), tooWide.image()), 1);
  EXPECT_EQ(test::LoadFile(existing), old);
  EXPECT_EQ(module.WriteImage32(existing.c_str(), nullptr), 1);
  EXPECT_EQ(module.WriteImage32(nullptr, picture.image()), 1);
  // The folder holds taken.gif and old.gif; the null path and the null picture left nothing
  // behind.
  EXPECT_EQ(folder.EntryCount(), 2u);
}

}  // namespace
}  // namespace velmora::formats::gif
