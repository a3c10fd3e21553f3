/*
 * Builds HEIF fixtures in memory with libheif. EncodeHeif converts RgbaPicture into an interleaved
 * libheif image, then encodes the primary picture with the recipe's profile, Exif, orientation,
 * thumbnail and extra images, and collects the written file through a writer callback. Ramps and
 * Solid provide source pictures, and LinearRgbProfile builds an ICC profile with Little CMS.
 * SequenceBox and ClaimSize work on raw ISO BMFF bytes: one builds a 'moov' box to append to a
 * file, the other rewrites the sizes stored in 'ispe' boxes.
 */
#include "tests/formats-lib/heif_fixture.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>

// The leak checker of the sanitizer builds calls this. x265 keeps a few blocks of its own
// for the life of the process; libheif's AV1 path leaves one of libdav1d's on some
// damaged streams. Neither is this code's, and every other leak still fails the tests.
extern "C" const char* __lsan_default_suppressions() {
  // Little CMS is not involved here: each newline-separated "leak:" entry is a pattern that the
  // sanitizer's leak checker matches against the leaking allocation's stack.
  return "leak:libx265.so\nleak:libdav1d.so\n";
}

namespace velmora::formats::fixtures {
namespace {

// Builds an 8-bit interleaved plane and copies 3 or 4 bytes per pixel from the RGBA picture; with
// alpha off, the fourth byte is dropped.
heif_image* ToHeifImage(const RgbaPicture& picture, bool alpha) {
  heif_image* image = nullptr;
  if (heif_image_create(picture.width, picture.height, heif_colorspace_RGB,
                        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image)
              .code != heif_error_Ok ||
      heif_image_add_plane(image, heif_channel_interleaved, picture.width, picture.height, 8)
              .code != heif_error_Ok) {
    return image;
  }
  int stride = 0;
  uint8_t* rows = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const int channels = alpha ? 4 : 3;
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      // Rows are addressed by libheif's stride, which may be larger than width*channels.
      std::memcpy(rows + y * stride + x * channels, picture.At(x, y), channels);
    }
  }
  return image;
}

// libheif passes the whole encoded file through this writer; appending also copes with several
// calls.
heif_error WriteToVector(heif_context*, const void* data, size_t size, void* userdata) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(userdata);
  bytes->insert(bytes->end(), static_cast<const uint8_t*>(data),
                static_cast<const uint8_t*>(data) + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

void Append32(std::vector<uint8_t>& out, uint32_t value) {
  // Writes big-endian, so 0x118 becomes 00 00 01 18.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

std::vector<uint8_t> MakeBox(const char* type, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> box;
  // An ISO BMFF box size counts the 8-byte header, so a 4-byte body gives 12. The type must be at
  // least 4 characters long.
  Append32(box, static_cast<uint32_t>(body.size() + 8));
  box.insert(box.end(), type, type + 4);
  box.insert(box.end(), body.begin(), body.end());
  return box;
}

}  // namespace

std::vector<uint8_t> EncodeHeif(const HeifRecipe& recipe) {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  const heif_compression_format format =
      recipe.codec == HeifCodec::kHevc ? heif_compression_HEVC : heif_compression_AV1;
  std::vector<uint8_t> bytes;
  if (heif_context_get_encoder_for_format(context, format, &encoder).code != heif_error_Ok) {
    ADD_FAILURE() << "no encoder for this format";
    heif_context_free(context);
    return bytes;
  }
  heif_encoder_set_lossy_quality(encoder, 92);
  // The speed parameter is set only for AV1.
  if (recipe.codec == HeifCodec::kAv1) heif_encoder_set_parameter_integer(encoder, "speed", 8);

  heif_image* image = ToHeifImage(recipe.picture, recipe.alpha);
  if (!recipe.icc.empty()) {
    heif_image_set_raw_color_profile(image, "prof", recipe.icc.data(), recipe.icc.size());
  }
  if (recipe.nclxPrimaries != 0) {
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    heif_nclx_color_profile_set_color_primaries(nclx, static_cast<uint16_t>(recipe.nclxPrimaries));
    heif_nclx_color_profile_set_transfer_characteristics(
        nclx, heif_transfer_characteristic_IEC_61966_2_1);
    heif_nclx_color_profile_set_matrix_coefficients(nclx, heif_matrix_coefficients_ITU_R_BT_601_6);
    nclx->full_range_flag = 1;
    heif_image_set_nclx_color_profile(image, nclx);
    heif_nclx_color_profile_free(nclx);
  }
  heif_image_handle* handle = nullptr;
  heif_encoding_options* options = heif_encoding_options_alloc();
  // Orientation values 1 to 8 are cast directly to libheif's enum.
  options->image_orientation = static_cast<heif_orientation>(recipe.transform);
  bool ok =
      heif_context_encode_image(context, image, encoder, options, &handle).code == heif_error_Ok;
  heif_encoding_options_free(options);
  if (ok && !recipe.exif.empty()) {
    ok = heif_context_add_exif_metadata(context, handle, recipe.exif.data(),
                                        static_cast<int>(recipe.exif.size()))
             .code == heif_error_Ok;
  }
  if (ok && recipe.thumbnailSide > 0) {
    // The thumbnail has its own source picture, always without alpha, and is reduced so that its
    // longer side is thumbnailSide.
    heif_image* source = ToHeifImage(recipe.thumbnailSource, false);
    heif_image_handle* thumbnail = nullptr;
    ok = heif_context_encode_thumbnail(context, source, handle, encoder, nullptr,
                                       recipe.thumbnailSide, &thumbnail)
             .code == heif_error_Ok;
    // Thumbnail and extra handles are released at once; the context keeps what it needs for
    // writing.
    heif_image_handle_release(thumbnail);
    heif_image_release(source);
  }
  for (int i = 0; ok && i < recipe.extraImages; ++i) {
    heif_image_handle* extra = nullptr;
    // Extra images reuse the same picture and encoder but get no options, so they carry no
    // orientation.
    ok = heif_context_encode_image(context, image, encoder, nullptr, &extra).code == heif_error_Ok;
    heif_image_handle_release(extra);
  }
  // Marks the first encoded image as primary explicitly, so the extra images cannot take its
  // place.
  if (ok) heif_context_set_primary_image(context, handle);
  heif_image_handle_release(handle);
  heif_image_release(image);
  heif_encoder_release(encoder);
  // 1 is the writer API version that libheif expects.
  heif_writer writer{1, WriteToVector};
  // Writing is skipped once any earlier step has failed.
  ok = ok && heif_context_write(context, &writer, &bytes).code == heif_error_Ok;
  heif_context_free(context);
  if (!ok) {
    ADD_FAILURE() << "encoding the fixture failed";
    // On failure the test is marked as failed and an empty vector is returned, so nothing
    // half-written reaches a file.
    bytes.clear();
  }
  return bytes;
}

RgbaPicture Ramps(int32_t width, int32_t height) {
  RgbaPicture picture{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = &picture.rgba[(size_t(y) * width + x) * 4];
      // Red rises from 0 at the left to 255 at the right; for width 5, x=2 gives 255*2/4 = 127.
      // The max(1, ...) avoids dividing by zero for 1-pixel sides.
      p[0] = static_cast<uint8_t>(255 * x / std::max(1, width - 1));
      p[1] = static_cast<uint8_t>(255 * y / std::max(1, height - 1));
      // Blue falls from 200 to 50 across the picture, and alpha falls from 255 at the top to 0 at
      // the bottom.
      p[2] = static_cast<uint8_t>(200 - 150 * x / std::max(1, width - 1));
      p[3] = static_cast<uint8_t>(255 - 255 * y / std::max(1, height - 1));
    }
  }
  return picture;
}

RgbaPicture Solid(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
  RgbaPicture picture{width, height, {}};
  for (int64_t i = 0; i < int64_t{width} * height; ++i) {
    picture.rgba.insert(picture.rgba.end(), {r, g, b, 255});
  }
  return picture;
}

std::vector<uint8_t> LinearRgbProfile() {
  cmsCIExyY white;
  // A 6504 K white point gives the D65 white.
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(linear);
  cmsUInt32Number size = 0;
  // The first call with a null buffer only reports the size; the second fills the buffer of that
  // size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

std::vector<uint8_t> SequenceBox(uint32_t frames) {
  // The hdlr body is 4 bytes of version and flags, 4 of pre_defined, the 'pict' handler type, then
  // 12 reserved bytes and the name's terminating zero.
  std::vector<uint8_t> handler(4, 0);  // version and flags
  Append32(handler, 0);                // pre_defined
  handler.insert(handler.end(), {'p', 'i', 'c', 't'});
  handler.resize(handler.size() + 13, 0);  // reserved and an empty name
  std::vector<uint8_t> sizes(4, 0);
  // A sample size of 0 means each sample has its own entry; every entry is 100, so 7 frames give
  // an stsz body of 12 + 28 = 40 bytes.
  Append32(sizes, 0);       // sample sizes follow in a table
  Append32(sizes, frames);  // sample count
  for (uint32_t i = 0; i < frames; ++i) Append32(sizes, 100);
  const std::vector<uint8_t> table = MakeBox("stbl", MakeBox("stsz", sizes));
  std::vector<uint8_t> media = MakeBox("hdlr", handler);
  const std::vector<uint8_t> info = MakeBox("minf", table);
  media.insert(media.end(), info.begin(), info.end());
  // An audio-less movie header box first, as writers put it, then the track.
  std::vector<uint8_t> movie = MakeBox("mvhd", std::vector<uint8_t>(100, 0));
  const std::vector<uint8_t> track = MakeBox("trak", MakeBox("mdia", media));
  movie.insert(movie.end(), track.begin(), track.end());
  // The nesting is moov, then mvhd followed by trak, then mdia, then hdlr followed by minf, then
  // stbl, then stsz.
  return MakeBox("moov", movie);
}

void ClaimSize(std::vector<uint8_t>& file, uint32_t width, uint32_t height) {
  static const char kIspe[] = "ispe";
  // Every place where the four bytes "ispe" appear is rewritten. The bound leaves room for the 16
  // bytes from the type to the end of the height.
  for (size_t at = 0; at + 16 <= file.size(); ++at) {
    if (std::memcmp(&file[at], kIspe, 4) != 0) continue;
    // type, version and flags, then the two sides
    for (int i = 0; i < 4; ++i) {
      // The type is followed by 4 bytes of version and flags, then width and height as big-endian
      // 32-bit values; 20000 is written as 00 00 4E 20.
      file[at + 8 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
      file[at + 12 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
  }
}

}  // namespace velmora::formats::fixtures
