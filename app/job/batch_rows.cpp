// The rows of the contact sheet, the job file and the batch's own options. None is a
// setting of the render: they fill the batch's arguments and the sheet's settings.
#include "app/batch/naming.h"
#include "app/job/arguments.h"
#include "app/job/option_rows.h"

namespace velmora::job::rows {
namespace {

// The file lists' template help, with the naming tokens the batch knows.
const char* NameHelp() {
  // Kept static so the pointer returned by c_str stays valid for the rows that hold it. The text
  // is built once, on the first call.
  static const std::string help =
      "output names: " + batch::NameTokensText() + " and the date tokens";
  return help.c_str();
}

// Makes a row for one of NamingRules' 64-bit counter fields. The value is checked as a whole
// number between minus and plus one billion, then stored through the member pointer.
Row Counter(Row row, int64_t batch::NamingRules::*field) {
  return Parses<BatchArguments>(
      std::move(row), IntRange(-1000000000, 1000000000, "a whole number"),
      [field](BatchArguments& out, const int32_t& n) { out.plan.naming.*field = n; });
}

}  // namespace

std::vector<OptionSpec> BatchRows() {
  using app::SheetSettings;
  // Each Row gives the name, an optional short name, switch or value, the value's placeholder, the
  // help text, the default shown, the commands it serves and its group. The wrapper chooses what
  // parsing does: SwitchInto sets a field, Into parses and stores into a field, and Parses and
  // ParsesText run their own lambda.
  return {
      SwitchInto(Row{"--sheet", nullptr, kSwitch, nullptr,
                     "make a contact sheet of each video instead of rendering its frame", nullptr,
                     kForBatch, kSheet},
                 &BatchArguments::sheet, true),
      ParsesText<SheetSettings>(
          Row{"--grid", nullptr, kValue, "CxR", "columns and rows of frames, each 1-20", "4x4",
              kForSheet | kForBatch, kSheet},
          [](SheetSettings& sheet, const std::string* text) -> std::string {
            // Text is dereferenced unchecked because this is a value row, and ParseBatchOption
            // passes a null pointer only to rows that take no value. ParseSheetGrid writes columns
            // and rows itself.
            if (app::ParseSheetGrid(*text, sheet.columns, sheet.rows)) return "";
            // The message names the expected form, since the parser returns only true or false.
            return "--grid takes columns x rows, for example 4x4 (each 1-20)";
          }),
      Into(Row{"--width", nullptr, kValue, "N", "width of the whole sheet in pixels, 160-16384",
               "1600", kForSheet | kForBatch, kSheet},
           IntRange(app::kMinSheetWidth, app::kMaxSheetWidth,
                    "the sheet's width in pixels, " + std::to_string(app::kMinSheetWidth) + "-" +
                        std::to_string(app::kMaxSheetWidth)),
           &SheetSettings::width),
      SwitchInto(Row{"--timestamps", nullptr, kSwitch, nullptr, "write each frame's time on it",
                     nullptr, kForSheet | kForBatch, kSheet},
                 &SheetSettings::timestamps, true),
      SwitchInto(Row{"--header", nullptr, kSwitch, nullptr,
                     "a line above the frames with the file's name, length, picture size, frame "
                     "rate and file size",
                     nullptr, kForSheet | kForBatch, kSheet},
                 &SheetSettings::header, true),

      // Expanded before the options are read (ExpandJobFiles).
      Row{"--job", nullptr, kValue, "FILE",
          "take the job's settings from a job file (JSON); options given beside it win", nullptr,
          kForRenderJobs, kJob},
      Into(Row{"--save-job", nullptr, kValue, "FILE",
               "write the settings given as a job file and stop", nullptr, kForBatch, kJob},
           AnyText(), &BatchArguments::saveJob),

      Parses<BatchArguments>(
          Row{"--output", "-o", kValue, "FOLDER", "write the pictures into this folder (required)",
              nullptr, kForBatch, kBatch},
          AnyText(),
          [](BatchArguments& out, const std::string& folder) { out.plan.outputFolder = folder; }),
      SwitchInto(Row{"--recursive", "-r", kSwitch, nullptr,
                     "take the pictures of every folder below, keeping the tree", nullptr,
                     kForBatch, kBatch},
                 &BatchArguments::recursive, true),
      Parses<BatchArguments>(
          Row{"--from", nullptr, kValue, "FILE",
              "take inputs from a list, one a line; - is standard input", nullptr, kForBatch,
              kBatch},
          AnyText(),
          [](BatchArguments& out, const std::string& list) { out.lists.push_back(list); }),
      ParsesText<BatchArguments>(
          Row{"--name", nullptr, kValue, "TEMPLATE", NameHelp(), "{name}", kForBatch, kBatch},
          [](BatchArguments& out, const std::string* text) -> std::string {
            // The template is checked before it is stored, so a bad one leaves the earlier
            // nameTemplate in place. The error is prefixed with the option's name.
            std::string error;
            if (!batch::CheckNameTemplate(*text, error)) return "--name: " + error;
            out.plan.naming.nameTemplate = *text;
            return "";
          }),
      Counter(Row{"--counter-start", nullptr, kValue, "N", "first value of {n}", "1", kForBatch,
                  kBatch},
              &batch::NamingRules::counterStart),
      Counter(Row{"--counter-step", nullptr, kValue, "N", "step of {n}", "1", kForBatch, kBatch},
              &batch::NamingRules::counterStep),
      Parses<BatchArguments>(
          Row{"--case", nullptr, kValue, "lower|upper", "letter case of the names", "as made",
              kForBatch, kBatch},
          Words<batch::NameCase>(
              {{"lower", batch::NameCase::kLower}, {"upper", batch::NameCase::kUpper}},
              batch::NameCase::kLower),
          [](BatchArguments& out, const batch::NameCase& c) { out.plan.naming.letterCase = c; }),
      ParsesText<BatchArguments>(
          Row{"--spaces", nullptr, kValue, "X", "replace spaces in the names by X", nullptr,
              kForBatch, kBatch},
          [](BatchArguments& out, const std::string* text) -> std::string {
            // A '/' in an output name would read as a folder separator. Any other text, an empty
            // one included, is stored as given.
            if (text->find('/') != std::string::npos) return "--spaces may not hold a /";
            out.plan.naming.spaces = *text;
            return "";
          }),
      Parses<BatchArguments>(
          Row{"--if-exists", nullptr, kValue, "skip|overwrite|rename",
              "what to do with an existing output (an input is never overwritten)", "rename",
              kForBatch, kBatch},
          Words<batch::ExistingPolicy>({{"skip", batch::ExistingPolicy::kSkip},
                                        {"overwrite", batch::ExistingPolicy::kOverwrite},
                                        {"rename", batch::ExistingPolicy::kRename}},
                                       batch::ExistingPolicy::kRename),
          [](BatchArguments& out, const batch::ExistingPolicy& p) { out.plan.ifExists = p; }),
      Into(Row{"--jobs", nullptr, kValue, "N", "pictures rendered at once", "one per core",
               kForBatch, kBatch},
           IntRange(1, 256), &BatchArguments::jobs),
      ParsesText<BatchArguments>(
          Row{"--list", nullptr, kValue, "html,csv,json", "the file lists to write, or none",
              "html,csv,json", kForBatch, kBatch},
          [](BatchArguments& out, const std::string* text) -> std::string {
            // The outcome is carried by error alone: empty means the kinds were taken into
            // out.kinds.
            std::string error;
            batch::ParseListKinds(*text, out.kinds, error);
            return error;
          }),
      ParsesText<BatchArguments>(
          Row{"--shard", nullptr, kValue, "K/N", "take only share K of N of the inputs", nullptr,
              kForBatch, kBatch},
          [](BatchArguments& out, const std::string* text) -> std::string {
            // Without a slash, both parts are nothing and the check below refuses the text. For
            // example, "2/5" gives share 2 of 5, while "6/5", "0/5" and "2" are all refused.
            const size_t slash = text->find('/');
            const auto k = slash == std::string::npos
                               ? std::nullopt
                               : ParseInteger(text->substr(0, slash), 1, 1000000);
            const auto n = slash == std::string::npos
                               ? std::nullopt
                               : ParseInteger(text->substr(slash + 1), 1, 1000000);
            // K above N would name a share that does not exist. Both also stay within 1 to 1000000
            // through ParseInteger's range.
            if (!k || !n || *k > *n) return "--shard takes K/N with 1 <= K <= N";
            // The share is stored as given, counting from 1.
            out.plan.shardIndex = *k;
            out.plan.shardCount = *n;
            return "";
          }),
      Into(Row{"--merge", nullptr, kValue, "FOLDER",
               "merge the shards' file lists in FOLDER and stop", nullptr, kForBatch, kBatch},
           AnyText(), &BatchArguments::merge),
      SwitchInto(Row{"--dry-run", nullptr, kSwitch, nullptr,
                     "print the planned names; write nothing", nullptr, kForBatch, kBatch},
                 &BatchArguments::dryRun, true),
      Into(Row{"--progress", nullptr, kValue, "bar|json|none",
               "progress on standard error (bar, on a terminal) or one JSON line per picture on "
               "standard output",
               "bar", kForBatch, kBatch},
           Words<ProgressMode>({{"bar", ProgressMode::kBar},
                                {"json", ProgressMode::kJson},
                                {"none", ProgressMode::kNone}},
                               ProgressMode::kBar),
           &BatchArguments::progress),
      SwitchInto(Row{"--quiet", "-q", kSwitch, nullptr, "no progress and no summary", nullptr,
                     kForBatch, kBatch},
                 &BatchArguments::quiet, true),
  };
}

}  // namespace velmora::job::rows
