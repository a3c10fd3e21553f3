#include "app/job/option_table.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "app/batch/naming.h"

namespace velmora::job {
namespace {

constexpr ValueKind kSwitch = ValueKind::kNone;
constexpr ValueKind kValue = ValueKind::kRequired;

const char* const kOutput = "Output";
const char* const kFormats = "Output formats";
const char* const kReading = "Reading";
const char* const kSize = "Size";
const char* const kCrop = "Crop, turns and sharpening";
const char* const kStyles = "Style or mask";
const char* const kLogo = "Logo watermark";
const char* const kText = "Text watermark";
const char* const kJob = "Job file";
const char* const kBatch = "Batch: inputs, names and lists";
const char* const kSheet = "Contact sheet";

}  // namespace

const std::vector<OptionSpec>& OptionTable() {
  static const std::string nameHelp =
      "output names: " + batch::NameTokensText() + " and the date tokens";
  static const std::vector<OptionSpec> table = {
      {"--output", "-o", kValue, "FILE", "write here; - is standard output (needs --format)",
       nullptr, kForConvert | kForThumbnail | kForRender | kForSheet, kOutput},
      {"--format", nullptr, kValue, "EXT",
       "the output's format (jpg, png, gif, bmp, tga, webp, avif) when it is written to standard "
       "output",
       "from the output's extension", kForConvert | kForThumbnail | kForRender | kForSheet,
       kOutput},
      {"--format", nullptr, kValue, "jpg|png|gif|bmp|tga|webp|avif",
       "the pictures' format; their extension follows it", "jpg", kForBatch, kOutput},
      {"--overwrite-input", nullptr, kSwitch, nullptr, "allow the output to replace the input file",
       nullptr, kForConvert | kForThumbnail | kForRender, kOutput},
      {"--background", nullptr, kValue, "RRGGBB",
       "colour laid under transparency the output format cannot hold", "FFFFFF",
       kForConvert | kForThumbnail, kOutput},
      {"--keep-metadata", nullptr, ValueKind::kOptional, "all|copyright|none",
       "copy the input's EXIF, IPTC and XMP into JPEG, PNG and WebP results, upright and with "
       "the result's size; copyright keeps only the artist, the copyright and the dates",
       "none (all when given without a value)", kForWriting, kOutput},
      {"--json", nullptr, kSwitch, nullptr, "print one JSON array", nullptr, kForInfo, kOutput},

      {"--quality", nullptr, kValue, "N", "JPEG, WebP and AVIF quality 0-100",
       "95; 90 for WebP, 60 for AVIF", kForWriting | kForSheet, kFormats},
      {"--gif-colors", nullptr, kValue, "N", "GIF palette size 2-256", "256",
       kForWriting | kForSheet, kFormats},
      {"--png-colors", nullptr, kValue, "8|24|32", "PNG palette, RGB or RGBA",
       "24, or 32 for pictures with transparency", kForWriting | kForSheet, kFormats},
      {"--png-interlace", nullptr, kSwitch, nullptr, "write interlaced PNG", nullptr,
       kForWriting | kForSheet, kFormats},
      {"--bmp-bits", nullptr, kValue, "8|24|32", "BMP bits per pixel", "24",
       kForWriting | kForSheet, kFormats},
      {"--webp-lossless", nullptr, kSwitch, nullptr, "write lossless WebP", nullptr,
       kForWriting | kForSheet, kFormats},
      {"--avif-speed", nullptr, kValue, "N",
       "AVIF encoder speed 0-9: lower is slower and smaller", "6", kForWriting | kForSheet,
       kFormats},

      {"--icon-entry", nullptr, kValue, "N", "entry of icon (.ico) files to read",
       "the largest, deepest", kForInfo | kForWriting, kReading},
      {"--frame", nullptr, kValue, "N", "frame of a video to render",
       "a tenth of the way in, as its thumbnail", kForRenderJobs, kReading},

      {"--size", nullptr, kValue, "WxH|N",
       "the box to fit into; one side may be 0, or one number N for the longer side (required)",
       nullptr, kForThumbnail, kSize},
      {"--size", nullptr, kValue, "WxH", "target size, sides 3-5999", "320x240", kForRenderJobs,
       kSize},
      {"--fit", nullptr, kValue, "1|2|3", "fit inside (1), exactly (2), inside never enlarging (3)",
       "1", kForThumbnail, kSize},
      {"--bind", nullptr, kValue, "both|width|height", "which sides limit a frame style's result",
       "both", kForRenderJobs, kSize},
      {"--no-resize", nullptr, kSwitch, nullptr, "keep the picture's own scale", nullptr,
       kForRenderJobs, kSize},
      {"--resampler", nullptr, kValue, "area|lanczos3",
       "how the picture is reduced: the area resampler, or Lanczos-3 (sharper, for the web)",
       "area", kForRenderJobs, kSize},

      {"--crop", nullptr, kValue, "L,T,R,B", "crop rectangle as fractions 0-1", "the whole picture",
       kForRenderJobs, kCrop},
      {"--smart-crop", nullptr, ValueKind::kOptional, "centre|attention",
       "crop to the target's proportions, centred or on the picture's most interesting part "
       "(edges, saturated colours, skin tones)",
       "off; centre when given without a value", kForRenderJobs, kCrop},
      {"--smart-crop-rect", nullptr, kValue, "L,T,R,B",
       "with --smart-crop: its rectangle as adjusted by hand, fractions after the turns",
       "worked out from the picture", kForRenderJobs, kCrop},
      {"--turn", nullptr, kValue, "N", "quarter turns clockwise", "0", kForRenderJobs, kCrop},
      {"--sharpen", nullptr, ValueKind::kOptional, "OPACITY", "sharpen, with this strength 0-1",
       "off; 0.12 when given without a strength", kForRenderJobs, kCrop},
      {"--sharpen-strength", nullptr, kValue, "OPACITY",
       "the strength sharpening keeps while it is off (job files keep it)", "0.12", kForRenderJobs,
       kCrop},

      {"--plain", nullptr, kSwitch, nullptr, "no style and no mask: the plain picture", nullptr,
       kForRenderJobs, kStyles},
      {"--style", nullptr, kValue, "N", "style template (velmora-cli styles lists them)", "2",
       kForRenderJobs, kStyles},
      {"--effect", nullptr, kValue, "NAME",
       "original, soft-border, bevel, shadow or bevel-shadow; or parts joined by + (corners, "
       "soft-border, bevel, shadow), or none",
       "bevel-shadow", kForRenderJobs, kStyles},
      {"--styles-kind", nullptr, kValue, "styles|masks", "frame with a style or cut with a mask",
       "styles", kForRenderJobs, kStyles},
      {"--mask", nullptr, kValue, "N", "mask picture (velmora-cli masks lists them)", "0 (none)",
       kForRenderJobs, kStyles},
      {"--mask-fit", nullptr, kSwitch, nullptr, "fit the mask instead of stretching it", nullptr,
       kForRenderJobs, kStyles},
      {"--mask-invert", nullptr, kSwitch, nullptr, "invert the mask", nullptr, kForRenderJobs,
       kStyles},
      {"--mask-flip-h", nullptr, kSwitch, nullptr, "flip the mask left to right", nullptr,
       kForRenderJobs, kStyles},
      {"--mask-flip-v", nullptr, kSwitch, nullptr, "flip the mask top to bottom", nullptr,
       kForRenderJobs, kStyles},
      {"--mask-turn", nullptr, kValue, "N", "quarter turns of the mask, 0-3", "0", kForRenderJobs,
       kStyles},
      {"--background", nullptr, kValue, "RRGGBB|none",
       "colour around the frame or mask; none leaves it transparent", "DCDCDC", kForRenderJobs,
       kStyles},

      {"--logo", nullptr, kValue, "FILE", "stamp this picture or icon (.ico)", nullptr,
       kForRenderJobs, kLogo},
      {"--logo-anchor", nullptr, kValue, "A",
       "Center, Left-Top, Right-Top, Left-Bottom, Right-Bottom, Bottom-Center, Top-Center or 0-6",
       "Right-Bottom", kForRenderJobs, kLogo},
      {"--logo-offset", nullptr, kValue, "X,Y", "pixels inwards from the anchor", "10,10",
       kForRenderJobs, kLogo},
      {"--logo-opacity", nullptr, kValue, "P", "opacity 0-100 percent", "80", kForRenderJobs,
       kLogo},
      {"--logo-emboss", nullptr, kSwitch, nullptr, "press the logo in as a relief", nullptr,
       kForRenderJobs, kLogo},
      {"--logo-icon", nullptr, kValue, "N", "entry of an icon logo", "0", kForRenderJobs, kLogo},

      {"--text", nullptr, kValue, "TEXT",
       "stamp this line; #yyyy #yy #y #MMMM #MMM #MM #M #dddd #ddd #dd #d are parts of the date",
       nullptr, kForRenderJobs, kText},
      {"--font", nullptr, kValue,
       "\"FAMILY SIZE [bold] [italic] [underline] [strikeout] [charset=N]\"",
       "the font, SIZE in points, or NNpx for a cell NN pixels high", "\"Verdana 10\"",
       kForRenderJobs, kText},
      {"--text-color", nullptr, kValue, "RRGGBB", "text colour", "000000", kForRenderJobs, kText},
      {"--text-opacity", nullptr, kValue, "P", "opacity 0-100 percent", "80", kForRenderJobs,
       kText},
      {"--text-anchor", nullptr, kValue, "A", "as --logo-anchor", "Right-Bottom", kForRenderJobs,
       kText},
      {"--text-offset", nullptr, kValue, "X,Y", "as --logo-offset", "10,10", kForRenderJobs, kText},
      {"--no-text-box", nullptr, kSwitch, nullptr, "no box behind the text", nullptr,
       kForRenderJobs, kText},
      {"--box-color", nullptr, kValue, "RRGGBB", "box colour", "FFFFFF", kForRenderJobs, kText},
      {"--box-opacity", nullptr, kValue, "F", "box opacity 0-1", "0.5", kForRenderJobs, kText},
      {"--margins", nullptr, kValue, "L,R,T,B", "box margins, L and R 0-100, T and B 0-30",
       "6,6,3,2", kForRenderJobs, kText},
      {"--square-ends", nullptr, kSwitch, nullptr, "square box ends instead of rounded ones",
       nullptr, kForRenderJobs, kText},
      {"--fit-width", nullptr, kSwitch, nullptr, "the box spans the whole width", nullptr,
       kForRenderJobs, kText},
      {"--date-source", nullptr, kValue, "file|now", "date of the source file's creation or today",
       "file", kForRenderJobs, kText},

      {"--sheet", nullptr, kSwitch, nullptr,
       "make a contact sheet of each video instead of rendering its frame", nullptr, kForBatch,
       kSheet},
      {"--grid", nullptr, kValue, "CxR", "columns and rows of frames, each 1-20", "4x4",
       kForSheet | kForBatch, kSheet},
      {"--width", nullptr, kValue, "N", "width of the whole sheet in pixels, 160-16384", "1600",
       kForSheet | kForBatch, kSheet},
      {"--timestamps", nullptr, kSwitch, nullptr, "write each frame's time on it", nullptr,
       kForSheet | kForBatch, kSheet},
      {"--header", nullptr, kSwitch, nullptr,
       "a line above the frames with the file's name, length, picture size, frame rate and "
       "file size",
       nullptr, kForSheet | kForBatch, kSheet},

      {"--job", nullptr, kValue, "FILE",
       "take the job's settings from a job file (JSON); options given beside it win", nullptr,
       kForRenderJobs, kJob},
      {"--save-job", nullptr, kValue, "FILE", "write the settings given as a job file and stop",
       nullptr, kForBatch, kJob},

      {"--output", "-o", kValue, "FOLDER", "write the pictures into this folder (required)",
       nullptr, kForBatch, kBatch},
      {"--recursive", "-r", kSwitch, nullptr,
       "take the pictures of every folder below, keeping the tree", nullptr, kForBatch, kBatch},
      {"--from", nullptr, kValue, "FILE",
       "take inputs from a list, one a line; - is standard input", nullptr, kForBatch, kBatch},
      {"--name", nullptr, kValue, "TEMPLATE",
       nameHelp.c_str(), "{name}",
       kForBatch, kBatch},
      {"--counter-start", nullptr, kValue, "N", "first value of {n}", "1", kForBatch, kBatch},
      {"--counter-step", nullptr, kValue, "N", "step of {n}", "1", kForBatch, kBatch},
      {"--case", nullptr, kValue, "lower|upper", "letter case of the names", "as made", kForBatch,
       kBatch},
      {"--spaces", nullptr, kValue, "X", "replace spaces in the names by X", nullptr, kForBatch,
       kBatch},
      {"--if-exists", nullptr, kValue, "skip|overwrite|rename",
       "what to do with an existing output (an input is never overwritten)", "rename", kForBatch,
       kBatch},
      {"--jobs", nullptr, kValue, "N", "pictures rendered at once", "one per core", kForBatch,
       kBatch},
      {"--list", nullptr, kValue, "html,csv,json", "the file lists to write, or none",
       "html,csv,json", kForBatch, kBatch},
      {"--shard", nullptr, kValue, "K/N", "take only share K of N of the inputs", nullptr,
       kForBatch, kBatch},
      {"--merge", nullptr, kValue, "FOLDER", "merge the shards' file lists in FOLDER and stop",
       nullptr, kForBatch, kBatch},
      {"--dry-run", nullptr, kSwitch, nullptr, "print the planned names; write nothing", nullptr,
       kForBatch, kBatch},
      {"--progress", nullptr, kValue, "bar|json|none",
       "progress on standard error (bar, on a terminal) or one JSON line per picture on standard "
       "output",
       "bar", kForBatch, kBatch},
      {"--quiet", "-q", kSwitch, nullptr, "no progress and no summary", nullptr, kForBatch, kBatch},
  };
  return table;
}

namespace {

const OptionSpec* Find(const std::string& name, uint32_t command) {
  for (const OptionSpec& spec : OptionTable()) {
    if ((spec.commands & command) == 0) continue;
    if (name == spec.name || (spec.shortName != nullptr && name == spec.shortName)) return &spec;
  }
  return nullptr;
}

bool KnownElsewhere(const std::string& name) { return Find(name, ~uint32_t{0}) != nullptr; }

}  // namespace

bool ReadCommandLine(const std::vector<std::string>& args, uint32_t command, CommandLine& line,
                     std::string& error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      line.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      line.help = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool hasValue = false;
    if (const size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != arg.npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      hasValue = true;
    } else if (arg.rfind("--", 0) != 0 && arg.size() > 2) {
      // "-oFILE": a short name with its value attached.
      name = arg.substr(0, 2);
      value = arg.substr(2);
      hasValue = true;
    }
    const OptionSpec* spec = Find(name, command);
    if (spec == nullptr) {
      error = KnownElsewhere(name) ? name + " does not apply to this command"
                                   : "unknown option " + name;
      return false;
    }
    switch (spec->value) {
      case ValueKind::kNone:
        if (hasValue) {
          error = std::string(spec->name) + " takes no value";
          return false;
        }
        line.options.push_back(spec->name);
        break;
      case ValueKind::kOptional:
        line.options.push_back(hasValue ? std::string(spec->name) + "=" + value : spec->name);
        break;
      case ValueKind::kRequired:
        if (!hasValue) {
          if (i + 1 >= args.size()) {
            error = std::string(spec->name) + " needs a value";
            return false;
          }
          value = args[++i];
        }
        line.options.push_back(spec->name);
        line.options.push_back(value);
        break;
    }
  }
  return true;
}

std::string OptionsHelp(uint32_t command) {
  std::ostringstream out;
  const char* group = nullptr;
  for (const OptionSpec& spec : OptionTable()) {
    if ((spec.commands & command) == 0) continue;
    if (group == nullptr || std::string(group) != spec.group) {
      group = spec.group;
      out << "\n" << group << ":\n";
    }
    std::string left = "  ";
    left += spec.shortName != nullptr ? std::string(spec.shortName) + ", " : "    ";
    left += spec.name;
    if (spec.value == ValueKind::kRequired) left += std::string(" ") + spec.valueName;
    if (spec.value == ValueKind::kOptional) left += std::string("[=") + spec.valueName + "]";
    std::string text = spec.help;
    if (spec.defaultText != nullptr) text += std::string(" (default ") + spec.defaultText + ")";
    constexpr size_t kColumn = 30;
    out << left;
    if (left.size() + 2 > kColumn) {
      out << "\n" << std::string(kColumn, ' ');
    } else {
      out << std::string(kColumn - left.size(), ' ');
    }
    // Wrapped at word ends to stay within 79 columns.
    size_t column = kColumn;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(' ', start);
      if (end == std::string::npos) end = text.size();
      const size_t length = end - start;
      if (column > kColumn && column + 1 + length > 79) {
        out << "\n" << std::string(kColumn, ' ');
        column = kColumn;
      } else if (column > kColumn) {
        out << ' ';
        ++column;
      }
      out << text.substr(start, length);
      column += length;
      start = end + 1;
    }
    out << "\n";
  }
  return out.str();
}

}  // namespace velmora::job
