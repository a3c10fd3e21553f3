#include "plugins/formats/common/colour_profile.h"

#include <dlfcn.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#define VELMORA_LCMS_ENTRIES                   \
  VELMORA_LCMS_ENTRY(cmsCreateContext)         \
  VELMORA_LCMS_ENTRY(cmsSetLogErrorHandlerTHR) \
  VELMORA_LCMS_ENTRY(cmsCloseProfile)          \
  VELMORA_LCMS_ENTRY(cmsDeleteTransform)       \
  VELMORA_LCMS_ENTRY(cmsEvalToneCurveFloat)    \
  VELMORA_LCMS_ENTRY(cmsIsMatrixShaper)        \
  VELMORA_LCMS_ENTRY(cmsIsCLUT)                \
  VELMORA_LCMS_ENTRY(cmsReadTag)               \
  VELMORA_LCMS_ENTRY(cmsOpenProfileFromMemTHR) \
  VELMORA_LCMS_ENTRY(cmsCreate_sRGBProfileTHR) \
  VELMORA_LCMS_ENTRY(cmsCreateLab4ProfileTHR)  \
  VELMORA_LCMS_ENTRY(cmsGetDeviceClass)        \
  VELMORA_LCMS_ENTRY(cmsGetColorSpace)         \
  VELMORA_LCMS_ENTRY(cmsCreateTransformTHR)    \
  VELMORA_LCMS_ENTRY(cmsDoTransform)

namespace velmora::formats {
namespace {

// Little CMS is opened on the first picture that carries a profile: most files carry none,
// and a process that never meets one doesn't map the library. Its entry points by name.
struct LcmsApi {
#define VELMORA_LCMS_ENTRY(name) decltype(&::name) name = nullptr;
  VELMORA_LCMS_ENTRIES
#undef VELMORA_LCMS_ENTRY
  bool complete = false;
};

LcmsApi LoadLcms() {
  LcmsApi api;
  void* handle = dlopen("liblcms2.so.2", RTLD_NOW | RTLD_LOCAL);  // never closed
  if (handle == nullptr) {
    const char* why = dlerror();
    std::fprintf(stderr, "colour profiles are not converted: %s\n",
                 why != nullptr ? why : "Little CMS could not be opened");
    return api;
  }
  bool complete = true;
#define VELMORA_LCMS_ENTRY(name)                                        \
  api.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  complete = complete && api.name != nullptr;
  VELMORA_LCMS_ENTRIES
#undef VELMORA_LCMS_ENTRY
  if (!complete)
    std::fprintf(stderr, "colour profiles are not converted: Little CMS lacks an entry\n");
  api.complete = complete;
  return api;
}

// Only called once Available() said yes.
const LcmsApi& Lcms() {
  static const LcmsApi api = LoadLcms();
  return api;
}

bool Available() { return Lcms().complete; }

// Little CMS reports broken profiles through its log handler; a reader turns them into a
// plain "not converted", so the messages go nowhere. A context of our own keeps the silent
// handler from changing what other users of the library in the process see.
void SilentLog(cmsContext, cmsUInt32Number, const char*) {}

cmsContext Context() {
  static const cmsContext context = [] {
    cmsContext c = Lcms().cmsCreateContext(nullptr, nullptr);
    Lcms().cmsSetLogErrorHandlerTHR(c, SilentLog);
    return c;
  }();
  return context;
}

struct ProfileCloser {
  void operator()(void* p) const {
    if (p != nullptr) Lcms().cmsCloseProfile(p);
  }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

// What one profile asks of the pixels, worked out once per profile bytes.
struct Conversion {
  enum class Kind { kUnusable, kNothing, kRgb, kGrey } kind = Kind::kUnusable;
  std::string bytes;  // the profile, to tell hash collisions apart
  PixelLayout layout = PixelLayout::kBgra;
  cmsHTRANSFORM rgb = nullptr;                     // kRgb: layout to layout, alpha copied
  std::array<std::array<uint8_t, 256>, 3> grey{};  // kGrey: per byte of a pixel

  Conversion() = default;
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
  ~Conversion() {
    if (rgb != nullptr) Lcms().cmsDeleteTransform(rgb);
  }
};

bool NearXyz(const cmsCIEXYZ* a, const cmsCIEXYZ* b) {
  // Published sRGB profiles differ from one another in the last digits of their
  // colorants (rounding, adaptation matrices); a few thousandths is far below a level.
  constexpr double kTolerance = 0.003;
  return a != nullptr && b != nullptr && std::fabs(a->X - b->X) < kTolerance &&
         std::fabs(a->Y - b->Y) < kTolerance && std::fabs(a->Z - b->Z) < kTolerance;
}

bool NearCurve(const cmsToneCurve* a, const cmsToneCurve* b) {
  if (a == nullptr || b == nullptr) return false;
  for (int i = 0; i <= 255; ++i) {
    const float x = static_cast<float>(i) / 255.0f;
    // Half a level in the linear domain.
    if (std::fabs(Lcms().cmsEvalToneCurveFloat(a, x) - Lcms().cmsEvalToneCurveFloat(b, x)) >
        0.5f / 255.0f)
      return false;
  }
  return true;
}

// A matrix-shaper profile with sRGB's colorants and curves changes nothing; most cameras
// and phones embed one, and skipping it keeps those pictures as fast as unprofiled ones.
bool DescribesSrgb(cmsHPROFILE profile, cmsHPROFILE srgb) {
  if (!Lcms().cmsIsMatrixShaper(profile) ||
      Lcms().cmsIsCLUT(profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT))
    return false;
  const cmsTagSignature colorants[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                       cmsSigBlueColorantTag};
  const cmsTagSignature curves[] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
  for (int c = 0; c < 3; ++c) {
    if (!NearXyz(static_cast<const cmsCIEXYZ*>(Lcms().cmsReadTag(profile, colorants[c])),
                 static_cast<const cmsCIEXYZ*>(Lcms().cmsReadTag(srgb, colorants[c]))))
      return false;
    if (!NearCurve(static_cast<const cmsToneCurve*>(Lcms().cmsReadTag(profile, curves[c])),
                   static_cast<const cmsToneCurve*>(Lcms().cmsReadTag(srgb, curves[c]))))
      return false;
  }
  return true;
}

// Same rendering as the common command-line tools' default: perceptual, no black point
// compensation. For matrix-shaper profiles it is the same as relative colorimetric.
constexpr cmsUInt32Number kIntent = INTENT_PERCEPTUAL;

cmsUInt32Number PixelType(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::kBgra:
      return TYPE_BGRA_8;
    case PixelLayout::kRgba:
      return TYPE_RGBA_8;
    case PixelLayout::kBgr:
      return TYPE_BGR_8;
    case PixelLayout::kRgb:
      return TYPE_RGB_8;
  }
  return TYPE_BGRA_8;
}

std::shared_ptr<Conversion> Build(std::string_view bytes, PixelLayout layout) {
  auto conversion = std::make_shared<Conversion>();
  conversion->bytes.assign(bytes);
  conversion->layout = layout;
  if (!Available()) return conversion;
  const cmsContext context = Context();
  const Profile profile(Lcms().cmsOpenProfileFromMemTHR(
      context, bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
  const Profile srgb(Lcms().cmsCreate_sRGBProfileTHR(context));
  if (profile == nullptr || srgb == nullptr) return conversion;

  const cmsProfileClassSignature profileClass = Lcms().cmsGetDeviceClass(profile.get());
  if (profileClass == cmsSigLinkClass || profileClass == cmsSigAbstractClass ||
      profileClass == cmsSigNamedColorClass)
    return conversion;

  switch (Lcms().cmsGetColorSpace(profile.get())) {
    case cmsSigRgbData:
      if (DescribesSrgb(profile.get(), srgb.get())) {
        conversion->kind = Conversion::Kind::kNothing;
        break;
      }
      conversion->rgb =
          Lcms().cmsCreateTransformTHR(context, profile.get(), PixelType(layout), srgb.get(),
                                       PixelType(layout), kIntent, cmsFLAGS_COPY_ALPHA);
      if (conversion->rgb != nullptr) conversion->kind = Conversion::Kind::kRgb;
      break;
    case cmsSigGrayData: {
      // A grey profile is a tone curve: tabulate it once and apply it to each channel.
      const cmsHTRANSFORM grey = Lcms().cmsCreateTransformTHR(context, profile.get(), TYPE_GRAY_8,
                                                              srgb.get(), TYPE_RGB_8, kIntent, 0);
      if (grey == nullptr) break;
      std::array<uint8_t, 256> in;
      std::array<uint8_t, 256 * 3> out;
      for (int i = 0; i < 256; ++i) in[i] = static_cast<uint8_t>(i);
      Lcms().cmsDoTransform(grey, in.data(), out.data(), 256);
      Lcms().cmsDeleteTransform(grey);
      // Each byte position gets its own channel of the result.
      const bool redFirst = RedFirst(layout);
      for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) conversion->grey[c][i] = out[i * 3 + (redFirst ? c : 2 - c)];
      conversion->kind = Conversion::Kind::kGrey;
      break;
    }
    default:
      break;  // CMYK, Lab and the rest: the reader's pixels stay as they are
  }
  return conversion;
}

// Profiles of a batch repeat; the cache holds a handful, dropped whole when it fills.
class ConversionCache {
 public:
  std::shared_ptr<const Conversion> Get(std::string_view bytes, PixelLayout layout) {
    const size_t key = std::hash<std::string_view>{}(bytes)*31 + static_cast<size_t>(layout);
    if (auto found = Find(key, bytes, layout)) return found;
    std::shared_ptr<Conversion> built = Build(bytes, layout);
    std::lock_guard lock(mutex_);
    if (auto found = FindLocked(key, bytes, layout)) return found;  // built meanwhile
    if (count_ >= kCapacity) {
      entries_.clear();
      count_ = 0;
    }
    entries_[key].push_back(built);
    ++count_;
    return built;
  }

 private:
  static constexpr size_t kCapacity = 32;

  std::shared_ptr<const Conversion> Find(size_t key, std::string_view bytes, PixelLayout layout) {
    std::lock_guard lock(mutex_);
    return FindLocked(key, bytes, layout);
  }
  std::shared_ptr<const Conversion> FindLocked(size_t key, std::string_view bytes,
                                               PixelLayout layout) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    for (const auto& entry : it->second)
      if (entry->layout == layout && entry->bytes == bytes) return entry;
    return nullptr;
  }

  std::mutex mutex_;
  std::unordered_map<size_t, std::vector<std::shared_ptr<const Conversion>>> entries_;
  size_t count_ = 0;
};

ConversionCache& Cache() {
  static ConversionCache* cache = new ConversionCache;  // outlives readers in other threads
  return *cache;
}

// Lab (D50) to sRGB, made once; no cache, so that threads may share it.
cmsHTRANSFORM LabTransform() {
  static const cmsHTRANSFORM transform = [] {
    if (!Available()) return cmsHTRANSFORM{nullptr};
    const cmsContext context = Context();
    const Profile lab(Lcms().cmsCreateLab4ProfileTHR(context, nullptr));
    const Profile srgb(Lcms().cmsCreate_sRGBProfileTHR(context));
    if (lab == nullptr || srgb == nullptr) return cmsHTRANSFORM{nullptr};
    return Lcms().cmsCreateTransformTHR(context, lab.get(), TYPE_Lab_FLT, srgb.get(), TYPE_RGB_8,
                                        kIntent, cmsFLAGS_NOCACHE);
  }();
  return transform;
}

}  // namespace

bool ConvertLabToSrgb(const float* lab, size_t count, uint8_t* pixels, PixelLayout layout) {
  const cmsHTRANSFORM transform = LabTransform();
  if (transform == nullptr || lab == nullptr || pixels == nullptr) return false;
  constexpr size_t kChunk = 1024;
  uint8_t rgb[kChunk * 3];
  const int step = PixelBytes(layout);
  const bool redFirst = RedFirst(layout);
  for (size_t done = 0; done < count; done += kChunk) {
    const size_t n = count - done < kChunk ? count - done : kChunk;
    Lcms().cmsDoTransform(transform, lab + done * 3, rgb, static_cast<cmsUInt32Number>(n));
    uint8_t* out = pixels + done * step;
    for (size_t i = 0; i < n; ++i, out += step) {
      out[0] = rgb[i * 3 + (redFirst ? 0 : 2)];
      out[1] = rgb[i * 3 + 1];
      out[2] = rgb[i * 3 + (redFirst ? 2 : 0)];
    }
  }
  return true;
}

ProfileSpace SpaceOfProfile(const std::vector<uint8_t>& icc) {
  if (icc.size() < 128) return ProfileSpace::kOther;
  const std::string_view space(reinterpret_cast<const char*>(icc.data()) + 16, 4);
  if (space == "RGB ") return ProfileSpace::kRgb;
  if (space == "GRAY") return ProfileSpace::kGrey;
  return ProfileSpace::kOther;
}

bool ConvertBgraToSrgb(const uint8_t* icc, size_t iccSize, uint8_t* firstRow, int width, int height,
                       ptrdiff_t rowStride) {
  return ConvertToSrgb(icc, iccSize, firstRow, width, height, rowStride, PixelLayout::kBgra);
}

bool ConvertToSrgb(const uint8_t* icc, size_t iccSize, uint8_t* firstRow, int width, int height,
                   ptrdiff_t rowStride, PixelLayout layout) {
  // 128 bytes is the profile header alone.
  if (icc == nullptr || iccSize < 128 || iccSize > 0xffffffffu || firstRow == nullptr ||
      width <= 0 || height <= 0)
    return false;
  const int step = PixelBytes(layout);
  const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(width) * step;
  if (height > 1 && (rowStride < 0 ? -rowStride : rowStride) < rowBytes) return false;

  const auto conversion =
      Cache().Get(std::string_view(reinterpret_cast<const char*>(icc), iccSize), layout);
  switch (conversion->kind) {
    case Conversion::Kind::kUnusable:
      return false;
    case Conversion::Kind::kNothing:
      return true;
    case Conversion::Kind::kRgb:
      for (int y = 0; y < height; ++y) {
        uint8_t* row = firstRow + y * rowStride;
        Lcms().cmsDoTransform(conversion->rgb, row, row, static_cast<cmsUInt32Number>(width));
      }
      return true;
    case Conversion::Kind::kGrey:
      for (int y = 0; y < height; ++y) {
        uint8_t* p = firstRow + y * rowStride;
        for (int x = 0; x < width; ++x, p += step)
          for (int c = 0; c < 3; ++c) p[c] = conversion->grey[c][p[c]];
      }
      return true;
  }
  return false;
}

}  // namespace velmora::formats
