// What an embedded colour profile costs a thumbnail: a 6000 x 4000 JPEG read to 320 x 240
// through the module, once as it is and once with a Display P3 profile in APP2 (the same
// compressed data otherwise). Whole reads show the cost of converting every pixel. The
// photograph is given by VELMORA_BENCH_JPEG, or made once in the temporary folder.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "plugins/formats/jpeg/jpeg_module.h"
#include "plugins/rasterkit/rasterkit.h"

namespace {

using velmora::DibImage;
using velmora::ImageInfo;
using velmora::formats::jpeg::JpegModule;

// Built once and kept for the whole run, with the raster services attached before the first read
// or write through it.
JpegModule& Module() {
  static JpegModule* module = [] {
    auto* m = new JpegModule;
    m->AttachRasterServices(velmora::rasterkit::Services());
    return m;
  }();
  return *module;
}

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

// Smooth colour ramps with grain, so the file costs what a camera's file costs to decode.
std::string Photograph() {
  // A path named by the variable is used as given. Otherwise a file left by an earlier run is
  // reused, so the photograph is generated at most once per temporary folder.
  if (const char* given = std::getenv("VELMORA_BENCH_JPEG")) return given;
  const std::string path = TempPath("velmora-bench-6000x4000.jpg");
  if (std::filesystem::exists(path)) return path;
  velmora::RasterServices* raster = velmora::rasterkit::Services();
  DibImage* picture = raster->CreateImage32(6000, 4000, nullptr);
  uint32_t* pixels = velmora::Pixels(picture);
  // The fixed seed makes every run generate the same pixels, so timings from different runs
  // compare.
  std::mt19937 random(7);
  std::normal_distribution<float> grain(0.0f, 12.0f);
  for (int y = 0; y < 4000; ++y) {
    for (int x = 0; x < 6000; ++x) {
      auto channel = [&](float base) {
        const float v = base + grain(random);
        // Clamps to a byte: a base of 250 with grain of 12 gives 262, which is stored as 255.
        return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      };
      // Red rises left to right and green top to bottom. Blue alternates between 128 and 228 in
      // 400 x 300 checks, so x 400, y 0 gives (1 + 0) % 2 = 1 and blue 228.
      pixels[y * 6000 + x] =
          velmora::MakePixel(channel(x * 255.0f / 6000), channel(y * 255.0f / 4000),
                             channel(128 + 100 * ((x / 400 + y / 300) % 2)));
    }
  }
  Module().SetWriteSettings(velmora::QualityAsRecord(92));
  Module().WriteImage32(path.c_str(), picture);
  raster->FreeImage32(picture);
  return path;
}

std::vector<uint8_t> DisplayP3() {
  // Parametric type 4 with these values is the sRGB transfer curve, which Display P3 pairs with
  // its own primaries and the D65 white point below.
  const double params[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  const cmsCIExyY white = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsUInt32Number size = 0;
  // The first call, given no buffer, only reports the size that the second call fills.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  cmsFreeToneCurve(curve);
  return bytes;
}

// The same file with one APP2 ICC_PROFILE marker right after its start.
std::string ProfiledPhotograph() {
  const std::string path = TempPath("velmora-bench-6000x4000-p3.jpg");
  std::ifstream in(Photograph(), std::ios::binary);
  const std::vector<char> plain((std::istreambuf_iterator<char>(in)), {});
  const std::vector<uint8_t> icc = DisplayP3();
  // The 14-byte identifier is the name with its terminating zero, then chunk 1 of 1, since one
  // marker holds the whole profile.
  const std::string tag("ICC_PROFILE\0\1\1", 14);
  // The marker length counts its own two length bytes and the payload but not the FF E2 marker,
  // and it is stored high byte first below.
  const size_t length = 2 + tag.size() + icc.size();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(plain.data(), 2);  // SOI
  const char marker[4] = {'\xff', '\xe2', static_cast<char>(length >> 8),
                          static_cast<char>(length & 0xff)};
  out.write(marker, 4);
  out.write(tag.data(), static_cast<std::streamsize>(tag.size()));
  out.write(reinterpret_cast<const char*>(icc.data()), static_cast<std::streamsize>(icc.size()));
  // Everything after SOI follows unchanged, so both files share the same compressed data.
  out.write(plain.data() + 2, static_cast<std::streamsize>(plain.size() - 2));
  return path;
}

const std::string& File(bool profiled) {
  // Both statics are made on the first call, before the timed loop of either benchmark starts.
  static const std::string plain = Photograph();
  static const std::string withProfile = ProfiledPhotograph();
  return profiled ? withProfile : plain;
}

void BM_Thumbnail320x240(benchmark::State& state) {
  // Argument 0 reads the plain file and argument 1 reads the profiled one.
  const std::string& path = File(state.range(0) != 0);
  for (auto _ : state) {
    ImageInfo info;
    int32_t width = 320, height = 240, mode = 1, err = 0;
    DibImage* thumbnail = Module().MakeThumbnail(path.c_str(), &info, &width, &height, &mode, &err);
    if (thumbnail == nullptr) state.SkipWithError("no thumbnail");
    velmora::rasterkit::Services()->FreeImage32(thumbnail);
  }
}
BENCHMARK(BM_Thumbnail320x240)->ArgName("profiled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WholeRead(benchmark::State& state) {
  const std::string& path = File(state.range(0) != 0);
  for (auto _ : state) {
    int32_t err = 0;
    DibImage* picture = Module().ReadImage32(path.c_str(), nullptr, &err, 0);
    if (picture == nullptr) state.SkipWithError("no picture");
    velmora::rasterkit::Services()->FreeImage32(picture);
  }
}
BENCHMARK(BM_WholeRead)->ArgName("profiled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
