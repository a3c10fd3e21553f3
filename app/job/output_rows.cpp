// The rows of the output, of the writers' settings and of reading.
#include <climits>

#include "app/job/option_rows.h"
#include "app/job/output_formats.h"
#include "imaging/watermark/icon_module.h"

namespace velmora::job::rows {
namespace {

// The output's format named where its file has no extension to tell.
ValueType<std::string> Extension() {
  // Refuses an empty value or one holding '/', so a path such as "out/x.png" is not taken for an
  // extension. Any other text passes unchanged, whatever its case.
  return {[](const std::string& text) -> std::optional<std::string> {
            if (text.empty() || text.find('/') != std::string::npos) return std::nullopt;
            return text;
          },
          "an extension such as png or jpg",
          [](const std::string& text) { return TextValue(text); }};
}

// The batch's format: one the program writes.
ValueType<std::string> WrittenFormat() {
  // The name is looked up in the output formats' table and replaced by the table's own name for
  // that format. An unknown name is refused, and the list of written formats serves as the
  // message.
  return {[](const std::string& text) -> std::optional<std::string> {
            const OutputFormat* format = FindOutputFormat(text);
            if (format == nullptr) return std::nullopt;
            return std::string(format->name);
          },
          "jpg, png, gif, bmp, tga, webp or avif",
          [](const std::string& text) { return TextValue(text); }};
}

// An optional value given bare means `bare`.
Row Bare(Row row, const char* bare) {
  // Wraps the row's existing parse. A null value, meaning the option was given bare, becomes a
  // pointer to the captured copy of `bare`, so "--keep-metadata" parses exactly as
  // "--keep-metadata=all".
  row.parse = [parse = row.parse, bare = std::string(bare)](const std::string* text,
                                                            const ParseTargets& targets) {
    return parse(text != nullptr ? text : &bare, targets);
  };
  return row;
}

}  // namespace

// Builds the rows of the output, formats and reading groups. Rows whose parse, apply or write
// differ from what the helpers derive are built first and then placed in the returned list.
std::vector<OptionSpec> OutputRows() {
  using app::OutputFormatSettings;
  // Shared by both the parse and the Keeps row of --png-colors, so every use reads the words the
  // same way: "32" becomes mode 3.
  const ValueType<int32_t> pngColours =
      Words<int32_t>({{"8", 1}, {"24", 2}, {"32", 3}}, /*otherwise=*/2);

  // Bare sits outside Keeps, so a bare --keep-metadata means all, while leaving the option out
  // keeps none.
  Row keepMetadata =
      Bare(Keeps(Row{"--keep-metadata", nullptr, kOptional, "all|copyright|none",
                     "copy the input's EXIF, IPTC and XMP into JPEG, PNG and WebP results, "
                     "upright and with the result's size; copyright keeps only the artist, the "
                     "copyright and the dates",
                     "none (all when given without a value)", kForWriting, kOutput},
                 KeepMetadataWords(), &FormatOptions::keepMetadata,
                 InOutput(&OutputFormatSettings::keepMetadata)),
           "all");
  // Keeping none is what a job without the key does.
  keepMetadata.write = [write = keepMetadata.write]() -> std::optional<JobValue> {
    // When the stored value is not 0, the write that Keeps derived supplies the value.
    if (app::GetOutputFormatSettings()->keepMetadata == 0) return std::nullopt;
    return write();
  };

  // This --format belongs to convert, thumbnail, render and sheet. Batch has its own --format row
  // below, and the command masks decide which row a lookup finds.
  Row format = Into(Row{"--format", nullptr, kValue, "EXT",
                        "the output's format (jpg, png, gif, bmp, tga, webp, avif) when it is "
                        "written to standard output",
                        "from the output's extension",
                        kForConvert | kForThumbnail | kForRender | kForSheet, kOutput},
                    Extension(), &FormatOptions::format);
  // A job's format is the window's: the loader sets it from the batch's extension.
  format.write = []() -> std::optional<JobValue> {
    // The job file's format comes from the window's format index, not from any parsed --format. An
    // index that WindowFormat does not know leaves the key out.
    const OutputFormat* written = WindowFormat(app::GetOutputFormatSettings()->formatIndex);
    if (written == nullptr) return std::nullopt;
    return TextValue(written->name);
  };

  // A given quality is every lossy format's; without it WebP and AVIF keep their own.
  Row quality = Parses<FormatOptions>(
      Row{"--quality", nullptr, kValue, "N", "JPEG, WebP and AVIF quality 0-100",
          "95; 90 for WebP, 60 for AVIF", kForWriting | kForSheet, kFormats},
      IntRange(0, 100), [](FormatOptions& options, const int32_t& value) {
        // qualityGiven records that --quality was given, which the apply below needs in order to
        // tell a given 95 from the default.
        options.jpegQuality = value;
        options.qualityGiven = true;
      });
  quality.apply = [](const RenderOptions& options) {
    OutputFormatSettings* output = app::GetOutputFormatSettings();
    const FormatOptions& given = options.format;
    // With --quality 80, JPEG, WebP and AVIF all get 80. Without it, JPEG takes what FormatOptions
    // holds, while WebP and AVIF get 90 and 60.
    output->jpegQuality = given.jpegQuality;
    output->webpQuality = given.qualityGiven ? given.jpegQuality : 90;
    output->avifQuality = given.qualityGiven ? given.jpegQuality : 60;
  };
  // The written format's quality: WebP and AVIF have their own in the window.
  quality.write = [type = IntRange(0, 100)]() -> std::optional<JobValue> {
    // Writes the quality of the format the window has chosen: webp and avif read their own fields,
    // and any other name reads jpegQuality. An unknown index gives no name and so writes the JPEG
    // quality.
    const OutputFormatSettings& output = *app::GetOutputFormatSettings();
    const OutputFormat* written = WindowFormat(output.formatIndex);
    const std::string name = written != nullptr ? written->name : "";
    return type.write(name == "webp"   ? output.webpQuality
                      : name == "avif" ? output.avifQuality
                                       : output.jpegQuality);
  };

  // Naming the palette decides it, whatever the picture holds.
  Row pngColors = Parses<FormatOptions>(
      Keeps(Row{"--png-colors", nullptr, kValue, "8|24|32", "PNG palette, RGB or RGBA",
                "24, or 32 for pictures with transparency", kForWriting | kForSheet, kFormats},
            pngColours, &FormatOptions::pngColourMode,
            InOutput(&OutputFormatSettings::pngColourMode)),
      pngColours, [](FormatOptions& options, const int32_t& mode) {
        // Besides the mode, pngColoursGiven records that the palette was named.
        options.pngColourMode = mode;
        options.pngColoursGiven = true;
      });

  Row iconEntry{"--icon-entry",
                nullptr,
                kValue,
                "N",
                "entry of icon (.ico) files to read",
                "the largest, deepest",
                kForInfo | kForWriting,
                kReading};
  // A reading row is only looked at when ParseTargets.reading is set.
  iconEntry.target = Target::kReading;
  iconEntry.parse = [type = IntRange(0, 65535, "an entry number from 0")](
                        const std::string* text, const ParseTargets&) -> std::string {
    // The entry is handed straight to the icon reader through SetIconEntry rather than stored in
    // any parsed record.
    const auto entry = type.parse(*text);
    if (!entry) return std::string("--icon-entry takes ") + type.takes;
    imaging::watermark::SetIconEntry(*entry);
    return "";
  };

  // --background and --json have no helper, so their target stays kNone and the commands read them
  // themselves. --frame goes into RenderOptions for render and batch.
  return {
      Into(
          Row{"--output", "-o", kValue, "FILE", "write here; - is standard output (needs --format)",
              nullptr, kForConvert | kForThumbnail | kForRender | kForSheet, kOutput},
          AnyText(), &RenderOptions::output),
      format,
      Parses<BatchArguments>(
          Row{"--format", nullptr, kValue, "jpg|png|gif|bmp|tga|webp|avif",
              "the pictures' format; their extension follows it", "jpg", kForBatch, kOutput},
          WrittenFormat(),
          [](BatchArguments& out, const std::string& name) { out.plan.extension = name; }),
      SwitchInto(Row{"--overwrite-input", nullptr, kSwitch, nullptr,
                     "allow the output to replace the input file", nullptr,
                     kForConvert | kForThumbnail | kForRender, kOutput},
                 &RenderOptions::overwriteInput, true),
      // convert and thumbnail read it with their other writing options.
      Row{"--background", nullptr, kValue, "RRGGBB",
          "colour laid under transparency the output format cannot hold", "FFFFFF",
          kForConvert | kForThumbnail, kOutput},
      keepMetadata,
      Row{"--json", nullptr, kSwitch, nullptr, "print one JSON array", nullptr, kForInfo, kOutput},

      quality,
      Keeps(Row{"--gif-colors", nullptr, kValue, "N", "GIF palette size 2-256", "256",
                kForWriting | kForSheet, kFormats},
            IntRange(2, 256), &FormatOptions::gifColours,
            InOutput(&OutputFormatSettings::gifColours)),
      pngColors,
      SwitchKeeps(Row{"--png-interlace", nullptr, kSwitch, nullptr, "write interlaced PNG", nullptr,
                      kForWriting | kForSheet, kFormats},
                  &FormatOptions::pngInterlaced, 1, InOutput(&OutputFormatSettings::pngInterlaced)),
      Keeps(Row{"--bmp-bits", nullptr, kValue, "8|24|32", "BMP bits per pixel", "24",
                kForWriting | kForSheet, kFormats},
            NumberWords({8, 24, 32}), &FormatOptions::bmpBits,
            InOutput(&OutputFormatSettings::bmpBits)),
      SwitchKeeps(Row{"--webp-lossless", nullptr, kSwitch, nullptr, "write lossless WebP", nullptr,
                      kForWriting | kForSheet, kFormats},
                  &FormatOptions::webpLossless, 1, InOutput(&OutputFormatSettings::webpLossless)),
      Keeps(Row{"--avif-speed", nullptr, kValue, "N",
                "AVIF encoder speed 0-9: lower is slower and smaller", "6", kForWriting | kForSheet,
                kFormats},
            IntRange(0, 9), &FormatOptions::avifSpeed, InOutput(&OutputFormatSettings::avifSpeed)),

      iconEntry,
      // The picture's own: the batch hands it to each opened video (PictureSetupFor).
      Into(Row{"--frame", nullptr, kValue, "N", "frame of a video to render",
               "a tenth of the way in, as its thumbnail", kForRenderJobs, kReading},
           IntRange(0, INT32_MAX, "a frame number from 0"), &RenderOptions::frame),
  };
}

}  // namespace velmora::job::rows
