// The watermark work that does not depend on the raster services: opening a font,
// measuring and drawing a line, expanding dates, the relief map and icon decoding.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "imaging/dates/date_tokens.h"
#include "imaging/text/text_renderer.h"
#include "imaging/watermark/icon_file.h"
#include "imaging/watermark/logo_watermark.h"

namespace {

using namespace velmora;

// The font is opened again on every iteration and the result is discarded, so the timing covers
// the whole open of the default font spec.
void BM_OpenFont(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(imaging::text::TextRenderer::Open(imaging::text::DefaultFontSpec()));
}
BENCHMARK(BM_OpenFont);

void BM_RenderLine(benchmark::State& state) {
  imaging::text::FontSpec fontSpec = imaging::text::DefaultFontSpec();
  fontSpec.height = -static_cast<int32_t>(state.range(0));
  // The font is opened once, outside the timed loop, so only the rendering of the sample line is
  // measured, once for each of the two sizes 13 and 48.
  const auto font = imaging::text::TextRenderer::Open(fontSpec);
  for (auto _ : state) benchmark::DoNotOptimize(font->Render("Photo by Ann Example, 5 March 2004"));
}
BENCHMARK(BM_RenderLine)->Arg(13)->Arg(48);

void BM_ExpandDates(benchmark::State& state) {
  for (auto _ : state) {
    // The format string with its day, month and year tokens is expanded afresh each iteration,
    // with an empty second argument and the current-time source.
    benchmark::DoNotOptimize(
        imaging::dates::ExpandDateTokens("Made #dddd #MMMM #d, #yyyy", "", imaging::dates::kDateSourceNow));
  }
}
BENCHMARK(BM_ExpandDates);

void BM_EmbossMap(benchmark::State& state) {
  const int32_t side = 256;
  std::vector<uint32_t> picture(side * side), map(side * side);
  // Each pixel holds its index times a large odd constant, cut to 32 bits, so neighbouring pixels
  // differ in every channel and the map has varied input across the 256 x 256 picture.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u);
  for (auto _ : state) {
    imaging::watermark::ComputeEmbossMap(picture.data(), side, side, map.data());
    benchmark::DoNotOptimize(map.data());
  }
}
BENCHMARK(BM_EmbossMap);

void BM_DecodeIcon(benchmark::State& state) {
  std::ifstream in(VELMORA_SOURCE_DIR "/tests/watermark/fixtures/several.ico", std::ios::binary);
  // The fixture is read into memory once, before the loop, so no file reading is timed.
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  for (auto _ : state) {
    // The in-memory source is built anew inside the loop, so its setup is timed together with
    // picking an entry and decoding it.
    auto source = imaging::watermark::IconBytesInMemory(bytes);
    benchmark::DoNotOptimize(
        imaging::watermark::DecodeIconEntry(*source, imaging::watermark::PickIconEntry(*source)));
  }
}
BENCHMARK(BM_DecodeIcon);

}  // namespace

BENCHMARK_MAIN();
