/*
 * Exercises the pointer-array helpers and ColourRamp: key ids, replacing a key at an occupied
 * position, index order against position order, evaluation with bias, and the turning of evaluated
 * values into 32-bit pixel strips and picture fills. Picture lays a header and its pixel words out
 * in ordinary memory, so the fill methods can be checked without the raster services. Each of its
 * pixel words starts as 0xDEADBEEF, so a pixel that no fill touched can still be recognised.
 * PointerArray holds the two fields the helpers update by reference and frees their block when a
 * test ends. Expected bytes are a value times 255, truncated: 0.25 gives 63.75, read as 63.
 */
#include "host/colour_ramp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "host/pointer_array.h"

namespace velmora::host {
namespace {

// A DibImage in plain memory: ramps fill pictures without the raster services.
class Picture {
 public:
  // Reserves the header's size in 32-bit words plus width × height pixel words, all set to
  // 0xDEADBEEF, then writes the header over the leading words with one plane and 32 bits per
  // pixel.
  Picture(int32_t width, int32_t height)
      : words_(sizeof(BitmapInfoHeader) / 4 + static_cast<size_t>(width) * height, 0xDEADBEEF) {
    *reinterpret_cast<BitmapInfoHeader*>(words_.data()) =
        BitmapInfoHeader{40, width, height, 1, 32, 0, 0, 0, 0, 0, 0};
  }
  // Views the word buffer as the DibImage the ramp methods take; the pointer is valid only while
  // this Picture lives.
  DibImage* get() { return reinterpret_cast<DibImage*>(words_.data()); }
  // Memory row `row` (0 is the bottom of the picture).
  uint32_t At(int32_t x, int32_t row) { return Pixels(get())[row * Width(get()) + x]; }

 private:
  // Storing words rather than bytes keeps the header and the pixels 4-byte aligned.
  std::vector<uint32_t> words_;
};

// --- Pointer arrays -------------------------------------------------------------------

struct PointerArray {
  // The block the helpers grow, passed by reference together with count so each call can replace
  // both.
  int** items = nullptr;
  int32_t count = 0;
  // Frees whatever block the helpers left, including one kept after the count has fallen to zero.
  ~PointerArray() { delete[] items; }
  // Copies the first count pointers so a whole array can be compared in one EXPECT_EQ.
  std::vector<int*> Entries() const { return std::vector<int*>(items, items + count); }
};

// After the appends the array is [a, b]. Inserting c at 0 gives [c, a, b], d at 2 gives [c, a, d,
// b], and position 99, past the end, appends e. Removing index 1 then drops a, and index 3 is the
// last entry, e.
TEST(PointerArrayTest, AppendsInsertsAndRemovesInPlace) {
  int a = 0, b = 0, c = 0, d = 0, e = 0;
  PointerArray array;
  EXPECT_EQ(AppendPointer(array.items, array.count, &a), 0);
  EXPECT_EQ(AppendPointer(array.items, array.count, &b), 0);
  EXPECT_EQ(array.Entries(), (std::vector<int*>{&a, &b}));

  EXPECT_EQ(InsertPointer(array.items, array.count, &c, 0), 0);   // front
  EXPECT_EQ(InsertPointer(array.items, array.count, &d, 2), 0);   // middle
  EXPECT_EQ(InsertPointer(array.items, array.count, &e, 99), 0);  // past the end: appended
  EXPECT_EQ(array.Entries(), (std::vector<int*>{&c, &a, &d, &b, &e}));

  EXPECT_EQ(RemovePointer(array.items, array.count, 1), 0);
  EXPECT_EQ(array.Entries(), (std::vector<int*>{&c, &d, &b, &e}));
  EXPECT_EQ(RemovePointer(array.items, array.count, 3), 0);  // the last one
  EXPECT_EQ(array.Entries(), (std::vector<int*>{&c, &d, &b}));
}

TEST(PointerArrayTest, RemovingTheOnlyEntryLeavesNone) {
  int a = 0;
  PointerArray array;
  AppendPointer(array.items, array.count, &a);
  EXPECT_EQ(RemovePointer(array.items, array.count, 0), 0);
  EXPECT_EQ(array.count, 0);
  // The array keeps its block; appending again reuses the count.
  EXPECT_EQ(AppendPointer(array.items, array.count, &a), 0);
  EXPECT_EQ(array.Entries(), (std::vector<int*>{&a}));
}

// RemovePointer answers 0 even for -1 or a position at or past count, on an empty and on a
// two-entry array, and leaves the entries as they were; ColourRamp::RemoveColourKey answers 1 in
// the same case.
TEST(PointerArrayTest, RemovingOutsideTheArrayChangesNothing) {
  int a = 0, b = 0;
  PointerArray array;
  for (int32_t position : {-1, 0, 3})
    EXPECT_EQ(RemovePointer(array.items, array.count, position), 0);
  EXPECT_EQ(array.count, 0);
  AppendPointer(array.items, array.count, &a);
  AppendPointer(array.items, array.count, &b);
  for (int32_t position : {-1, 2, 50})
    EXPECT_EQ(RemovePointer(array.items, array.count, position), 0);
  EXPECT_EQ(array.Entries(), (std::vector<int*>{&a, &b}));
}

// --- Keys -----------------------------------------------------------------------------

TEST(ColourRampTest, NewKeysTakeTheLargestFreeIdUpToTheCount) {
  // Each new key takes the largest id from 0 up to the current count that no key holds. With keys
  // 0, 1 and 2, removing id 1 leaves a count of 2, and of the candidates 0..2 only 1 is free.
  ColourRamp ramp;
  EXPECT_EQ(ramp.AddColourKey(0, 0, 0, 0.0f)->id, 0);
  EXPECT_EQ(ramp.AddColourKey(0, 0, 0, 0.5f)->id, 1);
  EXPECT_EQ(ramp.AddColourKey(0, 0, 0, 1.0f)->id, 2);
  ASSERT_EQ(ramp.RemoveColourKey(ramp.FindColourKey(1)), 0);
  EXPECT_EQ(ramp.FindColourKey(1), -1);
  EXPECT_EQ(ramp.AddColourKey(0, 0, 0, 0.7f)->id, 1);
  // Ids 0, 2 and 1 in use with three keys: 3 is free.
  EXPECT_EQ(ramp.AddColourKey(0, 0, 0, 0.9f)->id, 3);

  // Alpha keys count their own ids.
  EXPECT_EQ(ramp.AddAlphaKey(1, 0.0f)->id, 0);
  EXPECT_EQ(ramp.AddAlphaKey(1, 0.4f)->id, 1);
  ramp.RemoveAlphaKey(ramp.FindAlphaKey(0));
  // One key (id 1) left: 1 is taken, so the next key gets 0.
  EXPECT_EQ(ramp.AddAlphaKey(1, 0.6f)->id, 0);
}

TEST(ColourRampTest, AKeyAtAnOccupiedPositionReplacesTheColour) {
  ColourRamp ramp;
  int32_t status = -1;
  ColourKey* first = ramp.AddColourKey(0.1f, 0.2f, 0.3f, 0.25f, &status);
  EXPECT_EQ(status, 0);
  first->bias = 0.9f;
  status = -1;
  // The same position returns the same key with new channels, keeping its id and the bias set
  // through the first pointer; the count stays 1 and status is 0 both times.
  ColourKey* again = ramp.AddColourKey(0.7f, 0.8f, 0.9f, 0.25f, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(again, first);
  EXPECT_EQ(ramp.ColourKeyCount(), 1);
  EXPECT_EQ(again->id, 0);
  EXPECT_EQ(again->bias, 0.9f);
  EXPECT_EQ(again->channels[0], 0.7f);
  EXPECT_EQ(again->channels[2], 0.9f);

  // Alpha keys behave the same way: value 0.6 replaces 0.2 at position 0.5.
  ramp.AddAlphaKey(0.2f, 0.5f);
  AlphaKey* alpha = ramp.AddAlphaKey(0.6f, 0.5f, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ramp.AlphaKeyCount(), 1);
  EXPECT_EQ(alpha->value, 0.6f);
}

TEST(ColourRampTest, KeysStayInAddingOrderAndNextFollowsPositions) {
  ColourRamp ramp;
  ramp.AddColourKey(0, 0, 0, 0.8f);  // index 0
  ramp.AddColourKey(0, 0, 0, 0.2f);  // index 1
  ramp.AddColourKey(0, 0, 0, 0.5f);  // index 2
  EXPECT_EQ(ramp.ColourKeyAt(1)->position, 0.2f);
  // Indices follow the order of adding; NextColourKey gives the index of the key at the next
  // higher position, here 1 (0.2) to 2 (0.5) to 0 (0.8), and -1 after the last key or for an index
  // outside 0..count-1.
  EXPECT_EQ(ramp.NextColourKey(1), 2);
  EXPECT_EQ(ramp.NextColourKey(2), 0);
  EXPECT_EQ(ramp.NextColourKey(0), -1);
  EXPECT_EQ(ramp.NextColourKey(3), -1);
  EXPECT_EQ(ramp.NextColourKey(-1), -1);

  // RemoveColourKey answers 1 for an index outside the keys and 0 on success; removing index 0
  // shifts the rest down, so index 0 then holds the 0.2 key and index 2 is past the end.
  EXPECT_EQ(ramp.RemoveColourKey(3), 1);
  EXPECT_EQ(ramp.RemoveColourKey(-1), 1);
  EXPECT_EQ(ramp.RemoveColourKey(0), 0);
  EXPECT_EQ(ramp.ColourKeyCount(), 2);
  EXPECT_EQ(ramp.ColourKeyAt(0)->position, 0.2f);
  EXPECT_EQ(ramp.ColourKeyAt(2), nullptr);

  ramp.AddAlphaKey(1, 0.9f);
  ramp.AddAlphaKey(1, 0.1f);
  EXPECT_EQ(ramp.NextAlphaKey(1), 0);
  EXPECT_EQ(ramp.NextAlphaKey(0), -1);
}

TEST(ColourRampTest, ClearAndSetDefault) {
  ColourRamp ramp;
  ramp.AddColourKey(0, 0, 0, 0.3f);
  ramp.AddAlphaKey(0, 0.3f);
  ramp.Clear();
  EXPECT_EQ(ramp.ColourKeyCount(), 0);
  EXPECT_EQ(ramp.AlphaKeyCount(), 0);
  // SetDefault is called on an emptied ramp, and exactly one key of each kind comes back.
  ramp.SetDefault();
  ASSERT_EQ(ramp.ColourKeyCount(), 1);
  ASSERT_EQ(ramp.AlphaKeyCount(), 1);
  const ColourKey* key = ramp.ColourKeyAt(0);
  EXPECT_EQ(key->position, 0.0f);
  EXPECT_EQ(key->bias, 0.5f);
  EXPECT_EQ(key->channels[0], 1.0f);
  EXPECT_EQ(ramp.AlphaKeyAt(0)->value, 1.0f);
}

// --- Evaluation -----------------------------------------------------------------------

TEST(ColourRampTest, WithoutKeysEverythingIsWhiteAndOpaque) {
  ColourRamp ramp;
  float c[4];
  // With no keys, all four values written, three channels and alpha, are 1.
  ramp.ColourAndAlphaAt(0.4f, c);
  for (float v : c) EXPECT_EQ(v, 1.0f);
}

TEST(ColourRampTest, OneKeyGivesItsColourEverywhere) {
  ColourRamp ramp;
  ramp.AddColourKey(0.2f, 0.4f, 0.6f, 0.5f);
  ramp.AddAlphaKey(0.3f, 0.7f);
  // Positions below 0 and above 1 are included: one key's values hold everywhere, not only at its
  // own position 0.5.
  for (float p : {-1.0f, 0.0f, 0.25f, 0.5f, 0.9f, 1.0f, 3.0f}) {
    float c[3];
    ramp.ColourAt(p, c);
    EXPECT_EQ(c[0], 0.2f) << p;
    EXPECT_EQ(c[1], 0.4f) << p;
    EXPECT_EQ(c[2], 0.6f) << p;
    EXPECT_EQ(ramp.AlphaAt(p), 0.3f) << p;
  }
}

TEST(ColourRampTest, BiasBendsTheBlendBetweenTwoKeys) {
  struct Case {
    float bias;  // of the black key at 0
    float position;
    float expected;
  };
  // Bias 1 on the black key keeps the value at 0.5 near black, 1 - 0.5^0.125 ≈ 0.083. Bias 0 gives
  // 0.5^0.125 ≈ 0.917, near white, and bias 0.5 is the straight blend, 0.25 at 0.25.
  const float held = 1.0f - powf(0.5f, 0.125f);  // bias 1: the black holds on
  // Bias 0.75 gives 1 - 0.5^(1 - 0.25 × 1.75) = 1 - 0.5^0.5625, about 0.32.
  const Case cases[] = {
      {0.5f, 0.5f, 0.5f},
      {0.5f, 0.25f, 0.25f},
      {1.0f, 0.5f, held},
      {0.0f, 0.5f, powf(0.5f, 0.125f)},
      {0.75f, 0.5f, 1.0f - powf(0.5f, 1.0f - 0.25f * 1.75f)},
      {1.0f, 0.0f, 0.0f},
      {1.0f, 1.0f, 1.0f},  // keys themselves are exact
  };
  EXPECT_NEAR(held, 0.083f, 0.0005f);
  for (const Case& c : cases) {
    ColourRamp ramp;
    // The alpha key gets the same bias, so the three channels and alpha must all follow one curve.
    ramp.AddColourKey(0, 0, 0, 0)->bias = c.bias;
    ramp.AddColourKey(1, 1, 1, 1);
    ramp.AddAlphaKey(0, 0)->bias = c.bias;
    ramp.AddAlphaKey(1, 1);
    float rgb[3];
    ramp.ColourAt(c.position, rgb);
    for (float v : rgb) EXPECT_FLOAT_EQ(v, c.expected) << c.bias << " at " << c.position;
    EXPECT_FLOAT_EQ(ramp.AlphaAt(c.position), c.expected) << c.bias << " at " << c.position;
  }
}

TEST(ColourRampTest, OutsideTheKeysTheNearestKeyHolds) {
  ColourRamp ramp;
  // The keys are added out of position order; positions 0 and 1 lie beyond them, so the nearer key
  // gives the whole colour there.
  ramp.AddColourKey(0.9f, 0.9f, 0.9f, 0.8f);
  ramp.AddColourKey(0.1f, 0.2f, 0.3f, 0.2f);
  float c[3];
  ramp.ColourAt(0.0f, c);
  EXPECT_EQ(c[1], 0.2f);
  ramp.ColourAt(1.0f, c);
  EXPECT_EQ(c[1], 0.9f);
  // Between them the order of adding does not matter.
  ramp.ColourAt(0.5f, c);
  // 0.5 lies midway between 0.2 and 0.8, so the first channel is the mean of 0.1 and 0.9.
  EXPECT_FLOAT_EQ(c[0], 0.5f);
}

// --- Strips and fills -----------------------------------------------------------------

ColourRamp& BlackToWhite(ColourRamp& ramp) {
  // Black at 0 to white at 1, with alpha rising from 0 to 1 the same way, so a strip reads back
  // position × 255 in every byte.
  ramp.AddColourKey(0, 0, 0, 0);
  ramp.AddColourKey(1, 1, 1, 1);
  ramp.AddAlphaKey(0, 0);
  ramp.AddAlphaKey(1, 1);
  return ramp;
}

// Packs alpha into the top byte and v into each of the three lower bytes.
uint32_t Grey(uint32_t v, uint32_t alpha) { return alpha << 24 | v << 16 | v << 8 | v; }

TEST(ColourRampTest, StripsWalkFromOneEndToTheOther) {
  ColourRamp ramp;
  BlackToWhite(ramp);
  uint32_t strip[5];
  // Five pixels from 0 to 1 step by 0.25: 0.25 × 255 = 63.75 becomes 63, and so on. With the flag
  // true, alpha follows the same levels; with it false, alpha is 255.
  ramp.ColourStrip(5, true, 0.0f, 1.0f, strip);
  const uint32_t levels[] = {0, 63, 127, 191, 255};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(strip[i], Grey(levels[i], levels[i])) << i;
  // A start of 1 and an end of 0 walk the strip backwards.
  ramp.ColourStrip(5, false, 1.0f, 0.0f, strip);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(strip[i], Grey(levels[4 - i], 255)) << i;
  // AlphaStrip writes alpha as a grey level with full opacity.
  ramp.AlphaStrip(5, 0.0f, 1.0f, strip);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(strip[i], Grey(levels[i], 255)) << i;
}

TEST(ColourRampTest, ChannelsLandInBlueGreenRedOrder) {
  ColourRamp ramp;
  // The first channel, 0.2 × 255 = 51, lands in the lowest byte, and the third, 0.6 × 255 = 153,
  // lands in bits 16 to 23.
  ramp.AddColourKey(0.2f, 0.4f, 0.6f, 0);
  uint32_t pixel = 0;
  ramp.ColourStrip(1, false, 0, 0, &pixel);
  EXPECT_EQ(pixel, 0xFF996633u);  // red 153, green 102, blue 51
}

TEST(ColourRampTest, AOnePixelStripIsTheStartOfATwoPixelStrip) {
  ColourRamp ramp;
  BlackToWhite(ramp);
  // Two pixels from 0.2 to 0.6 read 0.2 × 255 = 51 and 0.6 × 255 = 153; the one-pixel strip still
  // steps as if towards a second pixel at 0.6.
  std::unique_ptr<uint32_t[]> two(ramp.ColourStrip(2, true, 0.2f, 0.6f));
  std::unique_ptr<uint32_t[]> one(ramp.ColourStrip(1, true, 0.2f, 0.6f));
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one[0], two[0]);
  EXPECT_EQ(one[1], two[1]);  // a made buffer holds the two pixels walked
  EXPECT_EQ(two[0], Grey(51, 51));
  EXPECT_EQ(two[1], Grey(153, 153));

  // A caller's one-pixel buffer receives only that pixel.
  uint32_t given[2] = {0, 0x12345678};
  ramp.ColourStrip(1, true, 0.2f, 0.6f, given);
  EXPECT_EQ(given[0], two[0]);
  EXPECT_EQ(given[1], 0x12345678u);
}

TEST(ColourRampTest, OutOfRangeChannelsStayWithinAByte) {
  ColourRamp ramp;
  // 2.0 in the first channel is held at 255 in the low byte, -1 becomes 0, and NaN in the third
  // channel also becomes 0.
  ramp.AddColourKey(2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0);
  uint32_t pixel = 0;
  ramp.ColourStrip(1, false, 0, 0, &pixel);
  EXPECT_EQ(pixel, 0xFF0000FFu);
}

TEST(ColourRampTest, FillsAcrossCopyTheFirstRowAndFillsAlongGiveOneColourPerRow) {
  ColourRamp ramp;
  BlackToWhite(ramp);
  struct Case {
    int32_t direction;
    bool across;
    bool reversed;
  };
  // Directions 0 and 1 walk across x, forwards and backwards, and every row matches the first row.
  // Directions 2 and 3 walk the rows from memory row 0 upwards or downwards, so each row is a
  // single colour. The flag true fills alpha with the same levels.
  for (const Case c :
       {Case{0, true, false}, Case{1, true, true}, Case{2, false, false}, Case{3, false, true}}) {
    Picture picture(5, 5);
    ramp.FillPicture(picture.get(), true, c.direction, 0.0f, 1.0f);
    const uint32_t levels[] = {0, 63, 127, 191, 255};
    for (int32_t row = 0; row < 5; ++row) {
      for (int32_t x = 0; x < 5; ++x) {
        const int32_t step = c.across ? x : row;
        const uint32_t v = levels[c.reversed ? 4 - step : step];
        EXPECT_EQ(picture.At(x, row), Grey(v, v)) << c.direction << " " << x << "," << row;
      }
    }
  }
}

TEST(ColourRampTest, FillWithAlphaUsesTheGreyAlphaStrip) {
  ColourRamp ramp;
  ramp.AddAlphaKey(0.2f, 0);
  ramp.AddAlphaKey(0.6f, 1);
  Picture picture(3, 2);
  // Alpha 0.2 at position 0 and 0.6 at 1: three pixels across read 0.2, 0.4 and 0.6, which give
  // grey 51, 102 and 153 with alpha 255.
  ramp.FillPictureWithAlpha(picture.get(), 0, 0.0f, 1.0f);
  for (int32_t row = 0; row < 2; ++row) {
    EXPECT_EQ(picture.At(0, row), Grey(51, 255));
    EXPECT_EQ(picture.At(1, row), Grey(102, 255));
    EXPECT_EQ(picture.At(2, row), Grey(153, 255));
  }
}

TEST(ColourRampTest, SmallPicturesAndUnknownDirections) {
  ColourRamp ramp;
  BlackToWhite(ramp);
  // One row filled along the rows takes the colour at the start.
  Picture row(3, 1);
  ramp.FillPicture(row.get(), false, 2, 0.2f, 0.6f);
  for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(row.At(x, 0), Grey(51, 255));
  // Direction 3 walks the other way, so the single row takes the end value, 0.6, which gives 153.
  ramp.FillPicture(row.get(), false, 3, 0.2f, 0.6f);
  EXPECT_EQ(row.At(0, 0), Grey(153, 255));

  // One column filled across: one pixel per row, nothing written past it.
  Picture column(1, 3);
  ramp.FillPicture(column.get(), false, 0, 0.2f, 0.6f);
  for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(column.At(0, r), Grey(51, 255));

  Picture untouched(2, 2);
  // Directions outside 0..3 write nothing and leave the 0xDEADBEEF fill; a null picture and a
  // zero-width picture need only return.
  ramp.FillPicture(untouched.get(), false, 4, 0.0f, 1.0f);
  ramp.FillPicture(untouched.get(), false, -1, 0.0f, 1.0f);
  EXPECT_EQ(untouched.At(0, 0), 0xDEADBEEFu);
  ramp.FillPicture(nullptr, false, 0, 0.0f, 1.0f);
  Picture empty(0, 4);
  ramp.FillPicture(empty.get(), false, 2, 0.0f, 1.0f);
}

}  // namespace
}  // namespace velmora::host
