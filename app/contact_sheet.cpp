#include "app/contact_sheet.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/clock_text.h"
#include "app/size_text.h"
#include "host/abi/image_info.h"
#include "host/abi/module_table.h"
#include "host/abi/raster_services.h"
#include "host/abi/video_reader.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/text/text_renderer.h"

namespace velmora::app {
namespace {

constexpr uint32_t kBackground = 0xFF1E1E1Eu;
constexpr uint32_t kHeaderText = 0xFFF0F0F0u;
constexpr uint32_t kStampText = 0xFFFFFFFFu;
constexpr uint32_t kStampBox = 0xFF000000u;
constexpr int32_t kStampBoxAlpha = 150;

struct ReaderClose {
  void operator()(VideoReader* reader) const {
    reader->Close();
    reader->ReleaseFrames();
    delete reader;
  }
};
using Reader = std::unique_ptr<VideoReader, ReaderClose>;

struct ImageFree {
  void operator()(DibImage* image) const {
    if (RasterServices* raster = host::Raster(); raster != nullptr) raster->FreeImage32(image);
  }
};
using Image = std::unique_ptr<DibImage, ImageFree>;

// `sheet`'s pixel at (x, y) counted from the top.
uint32_t& At(DibImage* sheet, int32_t x, int32_t y) {
  const int32_t width = sheet->header.width;
  const int32_t height = sheet->header.height;
  return Pixels(sheet)[static_cast<size_t>(height - 1 - y) * width + x];
}

uint32_t Mix(uint32_t under, uint32_t over, int32_t alpha) {
  uint32_t result = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t a = static_cast<int32_t>((under >> shift) & 0xFF);
    const int32_t b = static_cast<int32_t>((over >> shift) & 0xFF);
    result |= static_cast<uint32_t>(a + ((b - a) * alpha + 127) / 255) << shift;
  }
  return result;
}

// Blends `colour` into the sheet over the rectangle, clipped to the sheet.
void FillRect(DibImage* sheet, int32_t left, int32_t top, int32_t width, int32_t height,
              uint32_t colour, int32_t alpha) {
  const int32_t x0 = std::max(0, left);
  const int32_t y0 = std::max(0, top);
  const int32_t x1 = std::min(sheet->header.width, left + width);
  const int32_t y1 = std::min(sheet->header.height, top + height);
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) At(sheet, x, y) = Mix(At(sheet, x, y), colour, alpha);
  }
}

struct Clip {
  int32_t left, top, right, bottom;  // right and bottom excluded
};

// Inks the text into the sheet, within `clip` (and the sheet).
void DrawCoverage(DibImage* sheet, int32_t left, int32_t top, const imaging::text::Coverage& coverage,
                  uint32_t colour, Clip clip) {
  clip.left = std::max(clip.left, 0);
  clip.top = std::max(clip.top, 0);
  clip.right = std::min(clip.right, sheet->header.width);
  clip.bottom = std::min(clip.bottom, sheet->header.height);
  for (int32_t y = 0; y < coverage.height; ++y) {
    const int32_t sheetY = top + y;
    if (sheetY < clip.top || sheetY >= clip.bottom) continue;
    for (int32_t x = 0; x < coverage.width; ++x) {
      const int32_t sheetX = left + x;
      if (sheetX < clip.left || sheetX >= clip.right) continue;
      const uint8_t ink = coverage.At(x, y);
      if (ink != 0) At(sheet, sheetX, sheetY) = Mix(At(sheet, sheetX, sheetY), colour, ink);
    }
  }
}

std::unique_ptr<imaging::text::TextRenderer> OpenFont(int32_t pixels, bool bold) {
  imaging::text::FontSpec spec;
  spec.faceName = "sans-serif";
  spec.height = -pixels;
  spec.weight = bold ? imaging::text::kWeightBold : imaging::text::kWeightNormal;
  return imaging::text::TextRenderer::Open(spec);
}

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RateText(double rate) {
  char text[32];
  // Whole rates as they are, NTSC's 29.97 and the like with their decimals.
  if (std::fabs(rate - std::round(rate)) < 0.005) {
    std::snprintf(text, sizeof text, "%.0f fps", rate);
  } else {
    std::snprintf(text, sizeof text, "%.3g fps", rate);
  }
  return text;
}

std::string HeaderText(const std::string& name, const std::string& path, VideoReader& reader,
                       double seconds) {
  std::string line = name + "  \xC2\xB7  " + SheetTimeText(seconds) + "  \xC2\xB7  " +
                     std::to_string(reader.GetWidth()) + " x " +
                     std::to_string(reader.GetHeight()) + "  \xC2\xB7  " +
                     RateText(reader.GetFrameRate());
  struct stat facts {};
  if (stat(path.c_str(), &facts) == 0) line += "  \xC2\xB7  " + FormatSizeText(facts.st_size);
  return line;
}

int32_t HeaderFontPixels(const SheetSettings& settings) {
  return std::clamp(settings.width / 64, 11, 64);
}

struct SheetLayout {
  int32_t gap = 0;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t left = 0;          // of the first column
  int32_t headerHeight = 0;  // above the first row's gap; 0 without a header
  int64_t height = 0;
};

// Where everything goes on a sheet of `settings` for frames of videoWidth x videoHeight
// under a header line `textHeight` pixels high (0: none).
bool LayOut(const SheetSettings& settings, int32_t videoWidth, int32_t videoHeight,
            int32_t textHeight, SheetLayout& layout, std::string& error) {
  if (settings.columns < 1 || settings.rows < 1 || settings.columns > kMaxSheetGridSide ||
      settings.rows > kMaxSheetGridSide || settings.width < kMinSheetWidth ||
      settings.width > kMaxSheetWidth || videoWidth <= 0 || videoHeight <= 0) {
    error = "the sheet's grid or width is out of range";
    return false;
  }
  // The gap grows with the sheet so that a large sheet does not look cramped.
  layout.gap = std::max(2, settings.width / 200);
  const int32_t columns = settings.columns;
  layout.cellWidth = (settings.width - (columns + 1) * layout.gap) / columns;
  const int64_t cellHeight =
      (int64_t{layout.cellWidth} * videoHeight + videoWidth / 2) / videoWidth;
  if (layout.cellWidth < 8 || cellHeight < 1 || cellHeight > kMaxSheetWidth) {
    error = "the sheet is too narrow for " + std::to_string(columns) + " columns";
    return false;
  }
  layout.cellHeight = static_cast<int32_t>(cellHeight);
  // What the columns leave over goes to the margins, half each side.
  layout.left =
      layout.gap + (settings.width - columns * layout.cellWidth - (columns + 1) * layout.gap) / 2;
  layout.headerHeight = textHeight > 0 ? textHeight + layout.gap : 0;
  layout.height = layout.headerHeight + int64_t{settings.rows} * layout.cellHeight +
                  int64_t{settings.rows + 1} * layout.gap;
  if (!IsAllowedImageSize(settings.width, layout.height)) {
    error = "the sheet would be larger than the largest picture";
    return false;
  }
  return true;
}

ContactSheet Failure(std::string error) {
  ContactSheet sheet;
  sheet.error = std::move(error);
  return sheet;
}

}  // namespace

bool ParseSheetGrid(const std::string& text, int32_t& columns, int32_t& rows) {
  int parsedColumns = 0;
  int parsedRows = 0;
  char by = 0;
  int consumed = 0;
  if (std::sscanf(text.c_str(), "%3d%c%3d%n", &parsedColumns, &by, &parsedRows, &consumed) != 3 ||
      static_cast<size_t>(consumed) != text.size() || (by != 'x' && by != 'X') ||
      text.find_first_not_of("0123456789xX") != std::string::npos) {
    return false;
  }
  if (parsedColumns < 1 || parsedColumns > kMaxSheetGridSide || parsedRows < 1 ||
      parsedRows > kMaxSheetGridSide) {
    return false;
  }
  columns = parsedColumns;
  rows = parsedRows;
  return true;
}

std::vector<int32_t> SheetFrameIndexes(int32_t frameCount, int32_t cells) {
  std::vector<int32_t> indexes;
  if (frameCount <= 0 || cells <= 0) return indexes;
  for (int32_t i = 0; i < cells; ++i) {
    const int64_t index = ((2 * int64_t{i} + 1) * frameCount) / (2 * int64_t{cells});
    indexes.push_back(static_cast<int32_t>(std::clamp<int64_t>(index, 0, frameCount - 1)));
  }
  return indexes;
}

std::string SheetTimeText(double seconds, bool tenths) {
  const int64_t whole = seconds > 0 ? static_cast<int64_t>(seconds) : 0;
  if (tenths) {
    char text[48];
    const int tenth = static_cast<int>((seconds - static_cast<double>(whole)) * 10);
    std::snprintf(text, sizeof text, "%lld:%02lld.%d", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60), std::clamp(tenth, 0, 9));
    return text;
  }
  return ClockText(whole);
}

bool IsSheetVideo(const std::string& path) {
  ModuleTable* module = host::FindModuleForFile(path);
  return module != nullptr && module->IsVideoModule() != 0;
}

bool PredictSheetSize(const std::string& path, const SheetSettings& settings, int32_t* width,
                      int32_t* height) {
  ImageInfo info{};
  if (host::GetImageInfo(path, &info) != 0 || info.isVideo == 0) return false;
  int32_t textHeight = 0;
  if (settings.header) {
    const auto font = OpenFont(HeaderFontPixels(settings), true);
    if (!font) return false;
    textHeight = font->Ascent() + font->Descent();
  }
  SheetLayout layout;
  std::string error;
  if (!LayOut(settings, info.width, info.height, textHeight, layout, error)) return false;
  *width = settings.width;
  *height = static_cast<int32_t>(layout.height);
  return true;
}

ContactSheet MakeContactSheet(const std::string& path, const SheetSettings& settings,
                              const std::string& name) {
  RasterServices* raster = host::Raster();
  ModuleTable* module = host::FindModuleForFile(path);
  if (raster == nullptr) return Failure("the picture services are not loaded");
  if (module == nullptr || module->IsVideoModule() == 0) {
    return Failure("not a video: contact sheets are made of videos");
  }
  std::string error;
  Reader reader(module->CreateVideoReader());
  if (!reader || reader->Open(path.c_str()) != 1) return Failure("cannot open the video");
  const int32_t videoWidth = reader->GetWidth();
  const int32_t videoHeight = reader->GetHeight();
  const int32_t frameCount = reader->GetFrameCount();
  const double rate = reader->GetFrameRate() > 0 ? reader->GetFrameRate() : 30.0;
  if (videoWidth <= 0 || videoHeight <= 0 || frameCount <= 0) {
    return Failure("the video states no picture size or length");
  }

  std::unique_ptr<imaging::text::TextRenderer> headerFont;
  std::string headerLine;
  int32_t headerHeight = 0;
  if (settings.header) {
    headerFont = OpenFont(HeaderFontPixels(settings), true);
    if (!headerFont) return Failure("no font is installed to write the header with");
    headerLine = HeaderText(name.empty() ? FileName(path) : name, path, *reader, frameCount / rate);
    headerHeight = headerFont->Measure(headerLine).height;
  }
  SheetLayout layout;
  if (!LayOut(settings, videoWidth, videoHeight, headerHeight, layout, error)) {
    return Failure(error);
  }
  const int32_t gap = layout.gap;
  const int32_t columns = settings.columns;
  const int32_t cellWidth = layout.cellWidth;
  const int32_t cellHeight = layout.cellHeight;
  const int32_t left = layout.left;
  headerHeight = layout.headerHeight;
  const int64_t sheetHeight = layout.height;
  std::unique_ptr<imaging::text::TextRenderer> stampFont;
  if (settings.timestamps) {
    stampFont = OpenFont(std::clamp(cellHeight / 9, 9, 48), false);
    if (!stampFont) return Failure("no font is installed to write the time stamps with");
  }

  Image sheet(raster->CreateImage32(settings.width, static_cast<int32_t>(sheetHeight), nullptr));
  Image frame(raster->CreateImage32(videoWidth, videoHeight, nullptr));
  Image cell(raster->CreateImage32(cellWidth, cellHeight, nullptr));
  if (!sheet || !frame || !cell) return Failure("out of memory for the sheet");
  std::fill_n(Pixels(sheet.get()), static_cast<size_t>(settings.width) * sheetHeight, kBackground);

  if (headerFont) {
    const imaging::text::Coverage coverage = headerFont->Render(headerLine);
    DrawCoverage(sheet.get(), left, gap, coverage, kHeaderText,
                 {0, 0, settings.width - gap, headerHeight});
  }

  ContactSheet result;
  result.frameRate = rate;
  // Cells of a video under a minute are often less than a second apart.
  const bool shortVideo = frameCount / rate < 60.0;
  const std::vector<int32_t> wanted = SheetFrameIndexes(frameCount, columns * settings.rows);
  int32_t lastShown = -1;
  for (size_t i = 0; i < wanted.size(); ++i) {
    int32_t err = 0;
    int32_t shown = wanted[i];
    DibImage* got = reader->GetKeyFrame32(wanted[i], frame.get(), &err, &shown);
    // Key frames far apart would show one picture twice: that cell decodes its own frame.
    if (got != nullptr && err == 0 && shown <= lastShown && wanted[i] > lastShown) {
      got = reader->GetFrame32(wanted[i], frame.get(), &err, 0);
      shown = reader->GetCurrentFrame() >= 0 ? reader->GetCurrentFrame() : wanted[i];
      // A stream shorter than the length its file states (a cut download) has no frame
      // here: the last one standing in would carry a time it does not have.
      if (got != nullptr && err == 0 && shown <= lastShown) {
        result.emptyCells = static_cast<int32_t>(wanted.size() - i);
        result.realLength = (lastShown + 1) / rate;
        break;
      }
    }
    if (got == nullptr || err != 0) {
      return Failure("cannot decode the frame at " + SheetTimeText(wanted[i] / rate));
    }
    lastShown = shown;
    result.frames.push_back({wanted[i], shown});
    raster->ResampleInto(frame.get(), cell.get());
    const int32_t column = static_cast<int32_t>(i) % columns;
    const int32_t row = static_cast<int32_t>(i) / columns;
    const int32_t x = left + column * (cellWidth + gap);
    const int32_t y = headerHeight + gap + row * (cellHeight + gap);
    const uint32_t* from = Pixels(cell.get());
    for (int32_t line = 0; line < cellHeight; ++line) {
      // Both pictures are stored bottom-up.
      std::copy_n(from + static_cast<size_t>(cellHeight - 1 - line) * cellWidth, cellWidth,
                  &At(sheet.get(), x, y + line));
    }
    if (stampFont) {
      const std::string stamp = SheetTimeText(shown / rate, shortVideo);
      const imaging::text::Coverage coverage = stampFont->Render(stamp);
      const int32_t pad = std::max(2, coverage.height / 6);
      const int32_t boxWidth = coverage.width + 2 * pad;
      const int32_t boxHeight = coverage.height + pad;
      const int32_t boxLeft = x + cellWidth - boxWidth;
      const int32_t boxTop = y + cellHeight - boxHeight;
      FillRect(sheet.get(), std::max(x, boxLeft), std::max(y, boxTop),
               std::min(boxWidth, cellWidth), std::min(boxHeight, cellHeight), kStampBox,
               kStampBoxAlpha);
      DrawCoverage(sheet.get(), boxLeft + pad, boxTop + pad / 2, coverage, kStampText,
                   {x, y, x + cellWidth, y + cellHeight});
    }
  }
  result.picture = sheet.release();
  return result;
}

}  // namespace velmora::app
