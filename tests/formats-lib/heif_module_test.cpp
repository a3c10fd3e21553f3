// The HEIC and AVIF modules on files made by libheif's encoders: pictures, alpha, colour
// profiles, stored thumbnails, frame counts and damaged files.
#include "plugins/formats/heif/heif_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/formats/heif/derived_items.h"
#include "plugins/formats/heif/heif_file.h"
#include "plugins/formats/heif/sequence_frames.h"
#include "tests/formats-lib/heif_fixture.h"

namespace velmora::formats::heif {
namespace {

using namespace velmora::formats::fixtures;

class HeifModuleTest : public ::testing::Test {
 protected:
  HeifModuleTest() {
    heic_.AttachRasterServices(&Raster());
    avif_.AttachRasterServices(&Raster());
  }
  HeifModule& ModuleFor(HeifCodec codec) {
    return codec == HeifCodec::kHevc ? static_cast<HeifModule&>(heic_) : avif_;
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = scratch_.File(name);
    WriteFileBytes(path, bytes);
    return path;
  }

  HeicModule heic_;
  AvifModule avif_;
  ScratchFolder scratch_;
};

RgbaPicture Opaque(RgbaPicture picture) {
  for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
  return picture;
}

TEST_F(HeifModuleTest, ReadsThePrimaryPictureWithItsAlpha) {
  const struct {
    HeifCodec codec;
    bool alpha;
    const char* name;
  } cases[] = {
      {HeifCodec::kHevc, false, "opaque.heic"},
      {HeifCodec::kHevc, true, "alpha.heic"},
      {HeifCodec::kAv1, false, "opaque.avif"},
      {HeifCodec::kAv1, true, "alpha.avif"},
  };
  // Odd sides: the coded picture is padded to whole blocks and must be cropped back.
  const RgbaPicture source = Ramps(67, 45);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeifRecipe recipe;
    recipe.codec = c.codec;
    recipe.picture = source;
    recipe.alpha = c.alpha;
    const std::string path = Write(c.name, EncodeHeif(recipe));
    HeifModule& module = ModuleFor(c.codec);

    ImageInfo info;
    ASSERT_EQ(module.GetImageInfo(path.c_str(), &info), 0);
    EXPECT_EQ(info.width, 67);
    EXPECT_EQ(info.height, 45);
    EXPECT_EQ(info.bitsPerPixel, c.alpha ? 32 : 24);
    EXPECT_EQ(info.frameCount, 1);
    EXPECT_EQ(info.isVideo, 0);

    const RgbaPicture expected = c.alpha ? source : Opaque(source);
    for (int32_t rgbOrder : {0, 1}) {
      int32_t err = -1;
      const DibPtr picture(module.ReadImage32(path.c_str(), nullptr, &err, rgbOrder));
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(err, 0);
      const Difference d = Compare(FromDib(picture.get(), rgbOrder == 1), expected);
      EXPECT_LT(d.mean, 2.0) << "rgbOrder " << rgbOrder;
      EXPECT_LT(d.max, 40) << "rgbOrder " << rgbOrder;
    }
  }
}

TEST_F(HeifModuleTest, EmbeddedProfileIsConvertedToSrgb) {
  // Grey 64 in a straight-curve space is grey 137 in sRGB.
  const struct {
    bool withProfile;
    int expected;
  } cases[] = {{false, 64}, {true, 137}};
  for (const HeifCodec codec : {HeifCodec::kHevc, HeifCodec::kAv1}) {
    for (const auto& c : cases) {
      HeifRecipe recipe;
      recipe.codec = codec;
      recipe.picture = Solid(32, 32, 64, 64, 64);
      if (c.withProfile) recipe.icc = LinearRgbProfile();
      const std::string path = Write("grey", EncodeHeif(recipe));
      HeifModule& module = ModuleFor(codec);
      int32_t err = -1;
      const DibPtr whole(module.ReadImage32(path.c_str(), nullptr, &err, 0));
      int32_t width = 16, height = 16, fitMode = 1;
      const DibPtr reduced(
          module.MakeThumbnail(path.c_str(), nullptr, &width, &height, &fitMode, &err));
      for (const DibImage* picture : {whole.get(), reduced.get()}) {
        ASSERT_NE(picture, nullptr);
        const RgbaPicture seen = FromDib(picture);
        for (int channel = 0; channel < 3; ++channel) {
          EXPECT_NEAR(seen.At(5, 5)[channel], c.expected, 3)
              << "profile " << c.withProfile << " channel " << channel;
        }
        EXPECT_EQ(seen.At(5, 5)[3], 255);
      }
    }
  }
}

// sRGB's pure red is (234, 51, 35) in Display P3 (nclx primaries 12, sRGB's curve); a
// picture described so must come out as sRGB red. Primaries 1 are sRGB's own: untouched.
// Only AV1: libheif 1.15's HEVC encoder stores no colour description that could be set.
TEST_F(HeifModuleTest, NclxPrimariesOtherThanSrgbsAreConverted) {
  const struct {
    int primaries;
    int red, green, blue;
  } cases[] = {{12, 255, 0, 0}, {1, 234, 51, 35}};
  for (const HeifCodec codec : {HeifCodec::kAv1}) {
    for (const auto& c : cases) {
      HeifRecipe recipe;
      recipe.codec = codec;
      recipe.picture = Solid(32, 32, 234, 51, 35);
      recipe.nclxPrimaries = c.primaries;
      const std::string path = Write("nclx", EncodeHeif(recipe));
      int32_t err = -1;
      const DibPtr picture(ModuleFor(codec).ReadImage32(path.c_str(), nullptr, &err, 0));
      ASSERT_NE(picture, nullptr);
      const RgbaPicture decoded = FromDib(picture.get());
      const uint8_t* seen = decoded.At(9, 9);
      const int expected[3] = {c.red, c.green, c.blue};
      for (int channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(seen[channel], expected[channel], 6)
            << "primaries " << c.primaries << " channel " << channel;
      }
    }
  }
}

// The file's thumbnail is made from a plain red picture, so whether it was used shows.
TEST_F(HeifModuleTest, ThumbnailComesFromTheStoredOneOnlyWhenItCoversTheFittedSize) {
  HeifRecipe recipe;
  recipe.picture = Ramps(640, 480);
  recipe.thumbnailSource = Solid(640, 480, 255, 0, 0);
  recipe.thumbnailSide = 160;  // 160 x 120
  const std::string path = Write("thumbs.heic", EncodeHeif(recipe));
  const struct {
    int32_t width, height, fitMode;
    int32_t wantWidth, wantHeight;
    bool fromThumbnail;
  } cases[] = {
      {100, 100, 1, 100, 75, true},   {160, 120, 1, 160, 120, true},  // the stored size itself
      {161, 200, 1, 161, 120, false},                                 // one column short
      {320, 240, 3, 320, 240, false}, {64, 64, 2, 64, 64, true},  // exactly the request, stretched
      {0, 60, 1, 80, 60, true},                                   // a side given alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    int32_t width = c.width, height = c.height, fitMode = c.fitMode, err = -1;
    ImageInfo info;
    const DibPtr picture(heic_.MakeThumbnail(path.c_str(), &info, &width, &height, &fitMode, &err));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(Width(picture.get()), c.wantWidth);
    EXPECT_EQ(Height(picture.get()), c.wantHeight);
    EXPECT_EQ(width, c.wantWidth);
    EXPECT_EQ(height, c.wantHeight);
    const RgbaPicture seen = FromDib(picture.get());
    const uint8_t* corner = seen.At(c.wantWidth - 2, c.wantHeight - 2);  // ramps: bright green
    if (c.fromThumbnail) {
      EXPECT_GT(corner[0], 200);
      EXPECT_LT(corner[1], 40);
    } else {
      EXPECT_GT(corner[1], 200);
    }
  }

  int32_t width = 10, height = 10, fitMode = 0, err = -1;
  EXPECT_EQ(heic_.MakeThumbnail(path.c_str(), nullptr, &width, &height, &fitMode, &err), nullptr);
  EXPECT_EQ(err, 0);
}

// Without a stored thumbnail the picture is decoded in block means (here 3 x 3, with
// partial blocks at the right and bottom) before the area reduction; the result must be
// what reducing the whole picture gives.
TEST_F(HeifModuleTest, ReducedDecodeGivesWhatTheWholePictureGives) {
  for (const HeifCodec codec : {HeifCodec::kHevc, HeifCodec::kAv1}) {
    HeifRecipe recipe;
    recipe.codec = codec;
    recipe.picture = Ramps(643, 485);
    recipe.alpha = true;
    const std::string path = Write("odd", EncodeHeif(recipe));
    HeifModule& module = ModuleFor(codec);
    int32_t err = -1;
    const DibPtr whole(module.ReadImage32(path.c_str(), nullptr, &err, 0));
    ASSERT_NE(whole, nullptr);
    const DibPtr expected(Raster().CreateImage32(100, 75, nullptr));
    Raster().ScaleInto(whole.get(), expected.get());

    int32_t width = 100, height = 100, fitMode = 1;
    const DibPtr reduced(
        module.MakeThumbnail(path.c_str(), nullptr, &width, &height, &fitMode, &err));
    ASSERT_NE(reduced, nullptr);
    ASSERT_EQ(Width(reduced.get()), 100);
    ASSERT_EQ(Height(reduced.get()), 75);
    const Difference d = Compare(FromDib(reduced.get()), FromDib(expected.get()));
    EXPECT_LT(d.mean, 0.6);
    EXPECT_LE(d.max, 3);
  }
}

TEST_F(HeifModuleTest, FrameCountIsTheStillPicturesOrTheSequenceFrames) {
  HeifRecipe recipe;
  recipe.picture = Ramps(48, 32);
  recipe.extraImages = 2;
  const std::vector<uint8_t> three = EncodeHeif(recipe);
  recipe.extraImages = 0;
  std::vector<uint8_t> sequence = EncodeHeif(recipe);
  const std::vector<uint8_t> movie = SequenceBox(12);
  sequence.insert(sequence.end(), movie.begin(), movie.end());

  const struct {
    const char* name;
    const std::vector<uint8_t>& bytes;
    int32_t frames;
  } cases[] = {{"three.heic", three, 3}, {"sequence.heic", sequence, 12}};
  for (const auto& c : cases) {
    ImageInfo info;
    ASSERT_EQ(heic_.GetImageInfo(Write(c.name, c.bytes).c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.frameCount, c.frames) << c.name;
    EXPECT_EQ(info.width, 48) << c.name;  // the primary picture still stands for the file
  }
}

TEST(SequenceFramesTest, EveryCutOfTheMovieBoxIsReadSafely) {
  const std::vector<uint8_t> movie = SequenceBox(7);
  EXPECT_EQ(CountSequenceFrames(movie.data(), movie.size()), 7);
  for (size_t size = 0; size < movie.size(); ++size) {
    // The outer length now overruns the data, so nothing inside is trusted.
    EXPECT_EQ(CountSequenceFrames(movie.data(), size), 0) << size;
  }
  std::vector<uint8_t> lying = movie;
  lying[3] = 0xFF;  // the movie box claims more than the file holds
  EXPECT_EQ(CountSequenceFrames(lying.data(), lying.size()), 0);
  EXPECT_EQ(CountSequenceFrames(nullptr, 0), 0);
}

// A 1.7 KB file whose grids are made of grids again asked libheif for 2 GB of
// canvases; such files are refused before anything is decoded. A real grid is not.
TEST_F(HeifModuleTest, GridsOfGridsAreRefusedBeforeDecoding) {
  std::vector<uint8_t> nested =
      ReadFileBytes(VELMORA_SOURCE_DIR "/tests/fuzz/heif/corpus/nested_grids");
  ASSERT_FALSE(nested.empty());
  nested.erase(nested.begin());  // the fuzzer's option byte
  EXPECT_TRUE(HasNestedDerivedImages(nested.data(), nested.size()));
  const std::string path = Write("nested", nested);
  int32_t err = -1;
  EXPECT_EQ(ModuleFor(HeifCodec::kHevc).ReadImage32(path.c_str(), nullptr, &err, 0), nullptr);
  EXPECT_EQ(err, 1);

  HeifRecipe recipe;
  recipe.picture = Ramps(64, 48);
  const std::vector<uint8_t> plain = EncodeHeif(recipe);
  EXPECT_FALSE(HasNestedDerivedImages(plain.data(), plain.size()));
}

TEST_F(HeifModuleTest, DamagedAndOversizedFilesFailCleanly) {
  for (const HeifCodec codec : {HeifCodec::kHevc, HeifCodec::kAv1}) {
    HeifRecipe recipe;
    recipe.codec = codec;
    recipe.picture = Ramps(64, 48);
    recipe.alpha = true;
    const std::vector<uint8_t> good = EncodeHeif(recipe);
    ASSERT_GT(good.size(), 200u);
    std::vector<std::vector<uint8_t>> bad;
    for (const size_t keep :
         {size_t{0}, size_t{11}, size_t{40}, good.size() / 2, good.size() - 8}) {
      bad.emplace_back(good.begin(), good.begin() + static_cast<ptrdiff_t>(keep));
    }
    std::vector<uint8_t> huge = good;
    ClaimSize(huge, 20000, 20000);  // beyond 2^28 pixels
    bad.push_back(huge);
    std::vector<uint8_t> wrong = good;
    ClaimSize(wrong, 64, 4000);  // allowed, but not what the coded picture holds
    bad.push_back(wrong);

    HeifModule& module = ModuleFor(codec);
    for (size_t i = 0; i < bad.size(); ++i) {
      SCOPED_TRACE(i);
      const std::string path = Write("bad", bad[i]);
      int32_t err = -1;
      EXPECT_EQ(module.ReadImage32(path.c_str(), nullptr, &err, 0), nullptr);
      EXPECT_EQ(err, 1);
      int32_t width = 32, height = 32, fitMode = 1;
      err = -1;
      EXPECT_EQ(module.MakeThumbnail(path.c_str(), nullptr, &width, &height, &fitMode, &err),
                nullptr);
      EXPECT_EQ(err, 1);
    }

    // A folder opens like a file and claims an enormous length; a missing file does not.
    for (const std::string& path : {scratch_.path(), scratch_.File("missing.heic")}) {
      ImageInfo info;
      EXPECT_EQ(module.GetImageInfo(path.c_str(), &info), 1) << path;
      int32_t err = -1;
      EXPECT_EQ(module.ReadImage32(path.c_str(), nullptr, &err, 0), nullptr) << path;
      EXPECT_EQ(err, 1) << path;
    }

    HeifFile oversized;
    EXPECT_FALSE(oversized.OpenBytes(huge.data(), huge.size()));
    EXPECT_NE(oversized.reason().find("pixel limit"), std::string::npos) << oversized.reason();
    // libheif's own words explain the rest.
    HeifFile notHeif;
    const std::string text = "this is no picture file at all";
    EXPECT_FALSE(notHeif.OpenBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    EXPECT_FALSE(notHeif.reason().empty());
  }
}

}  // namespace
}  // namespace velmora::formats::heif
