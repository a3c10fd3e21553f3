#include "app/render_pipeline.h"

#include <algorithm>

#include "app/file_diagnosis.h"
#include "app/install_folder.h"
#include "app/job_settings.h"
#include "app/message_box.h"
#include "app/metadata/picture_metadata.h"
#include "app/output_formats.h"
#include "app/source_resize.h"
#include "host/drawing_services.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/sharpen.h"
#include "imaging/styles/mask_render.h"
#include "imaging/styles/style_render.h"
#include "imaging/styles/style_settings.h"
#include "imaging/watermark/logo_watermark.h"
#include "imaging/watermark/stamp_watermarks.h"

namespace velmora::app {

bool OutputKeepsAlpha(const std::string& extension, bool pngAlpha) {
  const OutputFormat* format = OutputFormatOfPath("x" + extension);
  if (format == nullptr) return false;
  // The renders write a BMP without alpha whatever its bits, so that choice stays 24.
  AlphaChoice choice;
  choice.pngColourMode = pngAlpha ? 3 : 2;
  return KeepsAlpha(*format, choice);
}

std::string FormatListExtension(int32_t formatIndex) {
  const OutputFormat* format = WindowFormat(formatIndex);
  return format != nullptr ? std::string(".") + format->name : std::string();
}

bool ResultCarriesAlpha(const JobSnapshot& job, const ImageSource& source,
                        const DibImage* result) {
  if (result == nullptr) return false;
  const bool outsideLeftOpen = job.mask.background == imaging::kTransparentBackground;
  if (source.info.bitsPerPixel != 32 && !outsideLeftOpen) return false;
  const uint32_t* pixels = Pixels(result);
  const int64_t count = int64_t{Width(result)} * Height(result);
  return std::any_of(pixels, pixels + count, [](uint32_t pixel) { return pixel >> 24 != 255; });
}

bool FitAlphaToOutput(DibImage* result, bool carriesAlpha, const std::string& extension,
                      bool pngAlpha, uint32_t underPixel) {
  if (result == nullptr) return false;
  if (!carriesAlpha) {
    // Stray alpha that resampling left in an opaque picture would make WebP, AVIF and
    // TGA files faintly transparent.
    if (RasterServices* raster = host::Raster()) raster->SetAlphaChannel(result, 255);
    return false;
  }
  if (OutputKeepsAlpha(extension, pngAlpha)) return true;
  if (RasterServices* raster = host::Raster()) raster->FlattenOnColour(result, underPixel);
  return false;
}

host::WriterSettings WritersFor(const JobSnapshot& job, const std::string& extension,
                                bool keepsAlpha) {
  if (!keepsAlpha || extension != ".png" || job.output.pngColourMode == 3) return job.writers;
  return host::WithPngSettings(job.writers, 3, job.output.pngInterlaced, job.output.pngFourth);
}

DibImage* RenderJob(const std::string& sourcePath, RenderStatus* status) {
  return RenderJob(TakeJobSnapshot(), sourcePath, status, RenderHooks{});
}

DibImage* RenderJob(const std::string& sourcePath, RenderStatus* status, const RenderHooks& hooks) {
  return RenderJob(TakeJobSnapshot(), sourcePath, status, hooks);
}

DibImage* RenderJob(const JobSnapshot& job, const std::string& sourcePath, RenderStatus* status,
                    const RenderHooks& hooks) {
  RenderStatus ignored;
  if (status == nullptr) status = &ignored;
  *status = RenderStatus::kNothingToRender;

  SourceList* sources = GetSourceList();
  ImageSource* source = sources != nullptr ? sources->Current() : nullptr;
  if (source == nullptr) return nullptr;
  return RenderSource(job, *source, sourcePath, status, hooks);
}

DibImage* RenderSource(const JobSnapshot& job, ImageSource& source, const std::string& sourcePath,
                       RenderStatus* status, const RenderHooks& hooks) {
  RenderStatus ignored;
  if (status == nullptr) status = &ignored;
  *status = RenderStatus::kNothingToRender;
  if (sourcePath.empty()) return nullptr;

  const uint32_t background = job.mask.background;
  const bool framed = job.styleKind == imaging::kStyleKindStyles;

  // A frame style adds its frame around the picture afterwards; resize into what is
  // left so that the framed result has the target size.
  int32_t boxWidth = job.target.width;
  int32_t boxHeight = job.target.height;
  if (framed) {
    boxWidth -= imaging::StyleFrameWidth(job.style);
    boxHeight -= imaging::StyleFrameHeight(job.style);
  }

  DibImage* result = job.resizeEnabled != 0 ? ResizeSource(job, source, boxWidth, boxHeight)
                                            : LoadSourceFullSize(source);
  if (result == nullptr) {
    *status = RenderStatus::kCannotGenerate;
    return nullptr;
  }

  imaging::ApplySharpen(result, job.sharpen);

  if (framed) {
    // The shadow frame replaces the picture.
    imaging::RenderStyle(result, job.style, background, source.info.bitsPerPixel == 32);
  } else {
    imaging::RenderMask(result, job.preparedMask.get(), job.maskIndex, job.mask, background);
  }

  if (hooks.checkerboardUnder32Bit && source.info.bitsPerPixel == 32) {
    host::LayOverCheckerboard(result);
  }

  // The logo and then the text watermark are stamped here, on the framed result, so
  // that they may cover the frame.
  imaging::watermark::StampWatermarks(job.marks, imaging::watermark::HostWatermarkServices(GetInstallFolder()),
                             result, sourcePath);

  *status = RenderStatus::kDone;
  return result;
}

RenderStatus RenderAndWrite(const std::string& sourcePath, const std::string& outputPath) {
  return RenderAndWrite(TakeJobSnapshot(), sourcePath, outputPath);
}

RenderStatus RenderAndWrite(const JobSnapshot& job, const std::string& sourcePath,
                            const std::string& outputPath) {
  RenderStatus status;
  DibImage* result = RenderJob(job, sourcePath, &status);
  if (status == RenderStatus::kCannotGenerate) {
    // The reason goes on a second line: the message alone leaves the user guessing.
    ShowMessageBox(kRenderCaption,
                   std::string(kCannotGenerateText) + "\n" + DescribeUnreadable(sourcePath),
                   MessageIcon::kError);
  }
  if (result == nullptr) return status;

  // A transparent picture keeps its alpha where the format holds it, else lies on
  // white. The PNG writer is asked for alpha for this one write only.
  const OutputFormatSettings* format = &job.output;
  const ImageSource* source = GetSourceList()->Current();
  const std::string extension = imaging::watermark::LowerExtension(outputPath);
  const bool withAlpha = FitAlphaToOutput(
      result, source != nullptr && ResultCarriesAlpha(job, *source, result), extension,
      format->pngColourMode != 1, kPlainBackgroundPixel);
  const host::WriterSettings writers = WritersFor(job, extension, withAlpha);

  // The writer is the module registered for the output's extension, whatever format
  // the list shows. A failed write is reported so that the caller can tell the user.
  // Metadata only when the job asks for it (never by default).
  const auto keep = static_cast<metadata::KeepMetadata>(format->keepMetadata);
  const int32_t written = metadata::WriteWithMetadata(
      outputPath, sourcePath, keep,
      [&](const std::string& path) { return host::WriteImageWith(path, result, writers); },
      nullptr);
  if (RasterServices* raster = host::Raster()) raster->FreeImage32(result);
  return written == 0 ? RenderStatus::kDone : RenderStatus::kWriteFailed;
}

}  // namespace velmora::app
