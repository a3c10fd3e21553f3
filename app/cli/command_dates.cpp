// dates [FILE]: the twelve date templates expanded, as the Insert Date list shows them,
// for FILE's date as the text watermark prints it (the date the picture was taken,
// else the file's creation date) or, without a file, for today (UTC).
#include <iostream>

#include "app/cli/command.h"
#include "app/metadata/picture_metadata.h"
#include "imaging/dates/date_tokens.h"

namespace velmora::cli {
namespace {

int Run(const std::vector<std::string>& args) {
  if (args.size() > 1) return UsageError("dates takes at most one file");
  if (!args.empty() && args[0].size() > 1 && args[0].front() == '-') {
    return UsageError("unknown option " + args[0]);
  }
  const std::string path = args.empty() ? std::string() : args[0];
  // The same date the watermark takes: the one the picture was taken where it says.
  imaging::dates::SetDateTakenReader([](const std::string& file) {
    const auto taken = metadata::ReadDateTaken(file);
    return taken ? std::optional(metadata::AsUtcTimePoint(*taken)) : std::nullopt;
  });
  const int32_t source = args.empty() ? imaging::dates::kDateSourceNow : imaging::dates::kDateSourceFile;
  if (!args.empty() && !imaging::dates::FileCreationTime(path)) {
    PrintError("cannot read " + path);
    return 1;
  }
  for (std::string_view pattern : imaging::dates::kDateTemplates) {
    std::cout << imaging::dates::ExpandDateTokens(pattern, path, source) << " - " << pattern << '\n';
  }
  return 0;
}

const CommandRegistration registration(
    {"dates", "dates [FILE]",
     "show the date templates for FILE's date (when taken, else created), or for today (UTC)",
     &Run});

}  // namespace
}  // namespace velmora::cli
