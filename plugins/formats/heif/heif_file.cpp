#include "plugins/formats/heif/heif_file.h"

#include <lcms2.h>
#include <libheif/heif.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "plugins/formats/common/colour_profile.h"
#include "plugins/formats/common/exif_orientation_block.h"
#include "plugins/formats/common/oriented_raster.h"
#include "plugins/formats/common/picture_blocks.h"
#include "plugins/formats/heif/box_walker.h"
#include "plugins/formats/heif/derived_items.h"
#include "plugins/formats/heif/sequence_frames.h"

namespace velmora::formats::heif {
namespace {

constexpr int64_t kCodingBlock = 64;

struct HandleRelease {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;

struct ImageRelease {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
using Image = std::unique_ptr<heif_image, ImageRelease>;

struct OptionsFree {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// libheif's message, on one line.
std::string Message(const heif_error& error) {
  std::string text = error.message != nullptr ? error.message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text.empty() ? "the HEIF data cannot be read" : text;
}

// Only regular files: a folder opens too, and claims an enormous length.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  struct stat status {};
  bool ok = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0;
  if (ok) {
    try {
      bytes->resize(static_cast<size_t>(status.st_size));
      ok = std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  std::fclose(file);
  return ok;
}

std::vector<uint8_t> IccProfile(const heif_image_handle* handle) {
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
  std::vector<uint8_t> icc(heif_image_handle_get_raw_color_profile_size(handle));
  if (icc.empty() ||
      heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok) {
    return {};
  }
  return icc;
}

// An ICC profile for an nclx colour description with other primaries than sRGB's (Display
// P3, BT.2020): the primaries and white point it names, with the tone curve of its
// transfer (sRGB's or BT.709's). Empty otherwise: sRGB's primaries, and transfers a
// profile cannot describe (PQ and HLG need tone mapping); those are taken as sRGB.
std::vector<uint8_t> ProfileForNclx(heif_color_profile_nclx* nclx) {
  if (nclx == nullptr) return {};
  const std::unique_ptr<heif_color_profile_nclx, decltype(&heif_nclx_color_profile_free)> owned(
      nclx, heif_nclx_color_profile_free);
  const int primaries = nclx->color_primaries;
  const int transfer = nclx->transfer_characteristics;
  const bool srgbPrimaries = primaries == heif_color_primaries_ITU_R_BT_709_5 ||
                             primaries == heif_color_primaries_unspecified;
  const bool srgbCurve = transfer == heif_transfer_characteristic_IEC_61966_2_1 ||
                         transfer == heif_transfer_characteristic_unspecified;
  // BT.709 and its 10 and 12-bit forms, and BT.601, share one curve.
  const bool videoCurve = transfer == heif_transfer_characteristic_ITU_R_BT_709_5 ||
                          transfer == heif_transfer_characteristic_ITU_R_BT_601_6 ||
                          transfer == heif_transfer_characteristic_ITU_R_BT_2020_2_10bit ||
                          transfer == heif_transfer_characteristic_ITU_R_BT_2020_2_12bit;
  // With sRGB's primaries a video curve is still shown as sRGB, as everyone shows it.
  if (srgbPrimaries || (!srgbCurve && !videoCurve)) return {};
  if (nclx->color_primary_white_y <= 0 || nclx->color_primary_red_y <= 0 ||
      nclx->color_primary_green_y <= 0 || nclx->color_primary_blue_y <= 0) {
    return {};  // primaries libheif does not know
  }

  // Curves as Little CMS's type 4: Y = (aX + b)^g for X >= d, Y = cX below.
  const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  const cmsFloat64Number video[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
  cmsContext context = cmsCreateContext(nullptr, nullptr);
  cmsToneCurve* curve = cmsBuildParametricToneCurve(context, 4, srgbCurve ? srgb : video);
  const cmsCIExyY white{nclx->color_primary_white_x, nclx->color_primary_white_y, 1.0};
  const cmsCIExyYTRIPLE colorants{{nclx->color_primary_red_x, nclx->color_primary_red_y, 1.0},
                                  {nclx->color_primary_green_x, nclx->color_primary_green_y, 1.0},
                                  {nclx->color_primary_blue_x, nclx->color_primary_blue_y, 1.0}};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  std::vector<uint8_t> icc;
  if (cmsHPROFILE profile = curve != nullptr
                                ? cmsCreateRGBProfileTHR(context, &white, &colorants, curves)
                                : nullptr) {
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
      icc.resize(size);
      if (!cmsSaveProfileToMem(profile, icc.data(), &size)) icc.clear();
    }
    cmsCloseProfile(profile);
  }
  if (curve != nullptr) cmsFreeToneCurve(curve);
  cmsDeleteContext(context);
  return icc;
}

// Stored alpha may be premultiplied; the system's pictures carry straight alpha.
void Unpremultiply(uint8_t* bgra, int32_t width) {
  for (int32_t x = 0; x < width; ++x, bgra += 4) {
    const unsigned alpha = bgra[3];
    if (alpha == 0 || alpha == 255) continue;
    for (int c = 0; c < 3; ++c) {
      bgra[c] = static_cast<uint8_t>(std::min(255u, (bgra[c] * 255u + alpha / 2) / alpha));
    }
  }
}

void SwapRedAndBlue(const RasterView& raster) {
  for (int32_t y = 0; y < raster.height; ++y) {
    uint8_t* p = raster.bits + y * raster.stride;
    for (int32_t x = 0; x < raster.width; ++x, p += 4) std::swap(p[0], p[2]);
  }
}

// Upright thumbnails of a picture are shaped like it; one that is not (stored before the
// picture was turned, say) would come out crosswise.
// Whether the file's item properties hold a rotation or mirroring: then libheif turns
// the picture itself and an Exif orientation only repeats what they say.
bool HasTransformProperties(const uint8_t* data, size_t size) {
  const Span meta = FindChild({data, size}, "meta");
  if (meta.data == nullptr || meta.size < 4) return false;
  const Span properties = FindChild(FindChild({meta.data + 4, meta.size - 4}, "iprp"), "ipco");
  size_t at = 0;
  for (Box box; NextBox(properties, at, box);) {
    if (std::memcmp(box.type, "irot", 4) == 0 || std::memcmp(box.type, "imir", 4) == 0) return true;
  }
  return false;
}

// The orientation of the picture's Exif block, 1 without one.
int ExifOrientation(heif_image_handle* handle) {
  heif_item_id id = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return 1;
  const size_t size = heif_image_handle_get_metadata_size(handle, id);
  if (size < 4 || size > (size_t{1} << 24)) return 1;
  std::vector<uint8_t> block(size);
  if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return 1;
  // The block starts with the offset of the TIFF header from the end of that field.
  const uint32_t offset = Read32(block.data());
  if (offset > size - 4) return 1;
  return NormaliseOrientation(
      ReadExifBlockOrientation(block.data() + 4 + offset, size - 4 - offset));
}

bool SameShape(int32_t w1, int32_t h1, int32_t w2, int32_t h2) {
  return (w1 == h1 || w2 == h2) || ((w1 > h1) == (w2 > h2));
}

}  // namespace

HeifFile::~HeifFile() {
  if (primary_ != nullptr) heif_image_handle_release(primary_);
  if (context_ != nullptr) heif_context_free(context_);
}

bool HeifFile::Fail(const std::string& reason) {
  reason_ = reason;
  return false;
}

bool HeifFile::Open(const char* path) {
  if (path == nullptr || context_ != nullptr) return Fail("no file");
  if (!ReadWholeFile(path, &owned_)) return Fail("the file cannot be read");
  return OpenBytes(owned_.data(), owned_.size());
}

bool HeifFile::OpenBytes(const uint8_t* data, size_t size) {
  if (context_ != nullptr) return Fail("already open");
  data_ = data;
  size_ = size;
  if (data == nullptr || size < 12) return Fail("the file is too short for a HEIF file");
  context_ = heif_context_alloc();
  if (context_ == nullptr) return Fail("out of memory");
  // libheif refuses any item (picture, tile, alpha, thumbnail) with a side beyond this
  // while reading the structure; the primary picture's area is checked below.
  heif_context_set_maximum_image_size_limit(
      context_, static_cast<int>(std::min<int64_t>(MaxImagePixels(), INT_MAX)));
  return ReadStructure();
}

bool HeifFile::ReadStructure() {
  heif_error error = heif_context_read_from_memory_without_copy(context_, data_, size_, nullptr);
  if (error.code != heif_error_Ok) return Fail(Message(error));
  error = heif_context_get_primary_image_handle(context_, &primary_);
  if (error.code != heif_error_Ok) return Fail(Message(error));
  width_ = heif_image_handle_get_width(primary_);
  height_ = heif_image_handle_get_height(primary_);
  if (width_ <= 0 || height_ <= 0) return Fail("the picture has no size");
  if (!IsAllowedImageSize(width_, height_)) {
    return Fail("the picture's size (" + std::to_string(width_) + " x " + std::to_string(height_) +
                ") is beyond the pixel limit");
  }
  // libheif gives every grid and overlay a canvas of the size it claims, checking only
  // each side against one limit. Built pictures built of built pictures multiply those
  // canvases; no camera writes them.
  if (HasNestedDerivedImages(data_, size_)) {
    return Fail("the picture is built of pictures that are built again");
  }
  // What is decoded for this picture (a grid's canvas, its tiles, the alpha plane) may
  // not have a side beyond the picture's longer one (give or take a coding block), so
  // one canvas holds about the square of it at most; a picture whose longer side is more than twice
  // the side of the largest square picture allowed is refused, which keeps that square within four
  // times the pixel limit.
  const int64_t longest = std::max(width_, height_);
  const auto squareSide = static_cast<int64_t>(std::sqrt(static_cast<double>(MaxImagePixels())));
  if (longest > 2 * squareSide) {
    return Fail("the picture's longer side (" + std::to_string(longest) +
                ") is beyond what this reader decodes");
  }
  // Coded pictures are rounded up to whole coding blocks (at most 64 pixels each way).
  heif_context_set_maximum_image_size_limit(context_, static_cast<int>(longest + kCodingBlock + 1));
  exifOrientation_ = HasTransformProperties(data_, size_) ? 1 : ExifOrientation(primary_);
  if (SwapsSides(exifOrientation_)) std::swap(width_, height_);
  hasAlpha_ = heif_image_handle_has_alpha_channel(primary_) != 0;
  const int64_t stills = heif_context_get_number_of_top_level_images(context_);
  const int64_t frames = CountSequenceFrames(data_, size_);
  frameCount_ = static_cast<int32_t>(std::clamp<int64_t>(std::max(stills, frames), 1, INT32_MAX));
  icc_ = IccProfile(primary_);
  if (icc_.empty()) {
    heif_color_profile_nclx* nclx = nullptr;
    heif_image_handle_get_nclx_color_profile(primary_, &nclx);
    icc_ = ProfileForNclx(nclx);
  }
  return true;
}

bool HeifFile::Decode(const RasterView& raster, PixelLayout layout, bool convertColour) {
  if (primary_ == nullptr) return Fail("no file");
  if (raster.width != width_ || raster.height != height_) return Fail("wrong picture size");
  return DecodeHandle(primary_, raster, layout, convertColour, 1);
}

bool HeifFile::DecodeHandle(heif_image_handle* handle, const RasterView& raster, PixelLayout layout,
                            bool convertColour, int32_t factor) {
  if (raster.bits == nullptr || raster.pixelBytes != 4 || PixelBytes(layout) != 4 || factor < 1) {
    return Fail("unsupported pixel layout");
  }
  const std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (options == nullptr) return Fail("out of memory");
  options->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                             heif_chroma_interleaved_RGBA, options.get());
  const Image image(decoded);
  if (error.code != heif_error_Ok) return Fail(Message(error));
  if (image == nullptr) return Fail("the picture does not decode");
  const int32_t width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int32_t height = heif_image_get_height(image.get(), heif_channel_interleaved);
  // The decoded picture as stored, before the Exif orientation turns it into the raster.
  const bool swap = SwapsSides(exifOrientation_);
  const int32_t storedWidth = swap ? raster.height : raster.width;
  const int32_t storedHeight = swap ? raster.width : raster.height;
  if (width <= 0 || height <= 0 || ReducedSide(width, factor) != storedWidth ||
      ReducedSide(height, factor) != storedHeight ||
      heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8) {
    return Fail("the decoded picture is not the size the file states");
  }
  int stride = 0;
  const uint8_t* rows =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (rows == nullptr || stride < width * 4) return Fail("the picture does not decode");

  // HEVC streams carry their colour description inside the coded data, which libheif
  // only hands over with the decoded picture.
  if (icc_.empty() && handle == primary_) {
    heif_color_profile_nclx* nclx = nullptr;
    heif_image_get_nclx_color_profile(image.get(), &nclx);
    icc_ = ProfileForNclx(nclx);
  }
  const bool premultiplied = heif_image_is_premultiplied_alpha(image.get()) != 0;
  std::vector<uint32_t> sums(factor > 1 ? static_cast<size_t>(storedWidth) * 4 : 0);
  const OrientedRowWriter writer(raster, exifOrientation_);
  std::vector<uint8_t> line(exifOrientation_ != 1 ? static_cast<size_t>(storedWidth) * 4 : 0);
  for (int32_t y = 0; y < storedHeight; ++y) {
    uint8_t* to = exifOrientation_ != 1
                      ? line.data()
                      : raster.bits + (raster.height - 1 - int64_t{y}) * raster.stride;
    if (factor == 1) {
      const uint8_t* from = rows + static_cast<ptrdiff_t>(y) * stride;
      for (int32_t x = 0; x < width; ++x, from += 4) {
        to[4 * x] = from[2];
        to[4 * x + 1] = from[1];
        to[4 * x + 2] = from[0];
        to[4 * x + 3] = from[3];
      }
    } else {
      // Each pixel is the mean of its factor x factor block (fewer at the right and
      // bottom edges). Premultiplied pixels are averaged as they are, which is right.
      const int32_t y0 = y * factor;
      const int32_t y1 = std::min(height, y0 + factor);
      std::fill(sums.begin(), sums.end(), 0u);
      for (int32_t sy = y0; sy < y1; ++sy) {
        const uint8_t* from = rows + static_cast<ptrdiff_t>(sy) * stride;
        uint32_t* sum = sums.data();
        for (int32_t x = 0; x < width; x += factor, sum += 4) {
          const int32_t x1 = std::min(width, x + factor);
          for (int32_t sx = x; sx < x1; ++sx, from += 4) {
            sum[0] += from[0];
            sum[1] += from[1];
            sum[2] += from[2];
            sum[3] += from[3];
          }
        }
      }
      for (int32_t x = 0; x < storedWidth; ++x) {
        const uint32_t count =
            static_cast<uint32_t>((std::min(width, (x + 1) * factor) - x * factor) * (y1 - y0));
        const uint32_t* sum = &sums[static_cast<size_t>(x) * 4];
        to[4 * x] = static_cast<uint8_t>((sum[2] + count / 2) / count);
        to[4 * x + 1] = static_cast<uint8_t>((sum[1] + count / 2) / count);
        to[4 * x + 2] = static_cast<uint8_t>((sum[0] + count / 2) / count);
        to[4 * x + 3] = static_cast<uint8_t>((sum[3] + count / 2) / count);
      }
    }
    if (premultiplied) Unpremultiply(to, storedWidth);
    if (exifOrientation_ != 1) writer.PutRow(y, line.data());
  }
  if (convertColour) ConvertToSrgb(raster);
  if (RedFirst(layout)) SwapRedAndBlue(raster);
  return true;
}

DibImage* HeifFile::DecodeReduced(RasterServices& raster, int32_t factor) {
  if (primary_ == nullptr || factor < 1) return nullptr;
  PictureHolder<DibImage> picture(
      raster,
      raster.CreateImage32(ReducedSide(width_, factor), ReducedSide(height_, factor), nullptr),
      true);
  if (picture.get() == nullptr ||
      !DecodeHandle(primary_, ViewOf(picture.get()), PixelLayout::kBgra, false, factor)) {
    return nullptr;
  }
  return picture.release();
}

void HeifFile::ConvertToSrgb(const RasterView& raster) const {
  if (icc_.empty() || raster.pixelBytes != 4) return;
  ConvertBgraToSrgb(icc_.data(), icc_.size(), raster.bits, raster.width, raster.height,
                    static_cast<ptrdiff_t>(raster.stride));
}

DibImage* HeifFile::DecodeCoveringThumbnail(RasterServices& raster, int32_t wantedWidth,
                                            int32_t wantedHeight, bool convertColour) {
  if (primary_ == nullptr) return nullptr;
  const int count = heif_image_handle_get_number_of_thumbnails(primary_);
  if (count <= 0) return nullptr;
  std::vector<heif_item_id> ids(static_cast<size_t>(count));
  const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary_, ids.data(), count);
  Handle best;
  int64_t bestArea = 0;
  for (int i = 0; i < listed; ++i) {
    heif_image_handle* thumbnail = nullptr;
    if (heif_image_handle_get_thumbnail(primary_, ids[static_cast<size_t>(i)], &thumbnail).code !=
        heif_error_Ok) {
      continue;
    }
    Handle candidate(thumbnail);
    // Thumbnails are turned as the picture is.
    int32_t w = heif_image_handle_get_width(thumbnail);
    int32_t h = heif_image_handle_get_height(thumbnail);
    if (SwapsSides(exifOrientation_)) std::swap(w, h);
    const int64_t area = int64_t{w} * h;
    // Never larger than the picture, whose size was checked against the pixel limit.
    if (w < wantedWidth || h < wantedHeight || area > int64_t{width_} * height_ ||
        !SameShape(w, h, width_, height_) || (best != nullptr && area >= bestArea)) {
      continue;
    }
    best = std::move(candidate);
    bestArea = area;
  }
  if (best == nullptr) return nullptr;
  int32_t w = heif_image_handle_get_width(best.get());
  int32_t h = heif_image_handle_get_height(best.get());
  if (SwapsSides(exifOrientation_)) std::swap(w, h);
  PictureHolder<DibImage> picture(raster, raster.CreateImage32(w, h, nullptr), true);
  if (picture.get() == nullptr ||
      !DecodeHandle(best.get(), ViewOf(picture.get()), PixelLayout::kBgra, convertColour, 1)) {
    return nullptr;
  }
  return picture.release();
}

}  // namespace velmora::formats::heif
