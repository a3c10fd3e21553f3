// sheet VIDEO [-o] OUT [--grid CxR] [--width N] [--timestamps] [--header]: a contact
// sheet of the video, its frames spread evenly over its length.
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include "app/cli/command.h"
#include "app/cli/picture_io.h"
#include "app/cli/standard_streams.h"
#include "app/contact_sheet.h"
#include "app/job/arguments.h"
#include "app/job/format_options.h"
#include "app/job/option_table.h"
#include "app/job/sheet_options.h"
#include "app/library_reasons.h"
#include "app/startup.h"
#include "host/plugin_host.h"

namespace velmora::cli {
namespace {

constexpr const char* kUsage = "sheet VIDEO [-o] OUT [--grid CxR] [--width N] [options]";

int Run(const std::vector<std::string>& args) {
  CommandLine line;
  std::string error;
  // ReadCommandLine splits the arguments into plain files and options, by the sheet's option
  // table.
  if (!ReadCommandLine(args, kForSheet, line, error)) return UsageError(error);
  if (line.help) {
    std::cout << "Usage: velmora-cli " << kUsage << "\n"
              << "Writes a contact sheet of a video: frames spread evenly over its length (the\n"
                 "first at half a cell's share of it, none at the very start or end) in a grid\n"
                 "with a small gap. Each cell shows the key frame at or before its time, found\n"
                 "by seeking, so a long video is not decoded to the end; a cell whose key frame\n"
                 "is already on the sheet shows its own frame. The output's format follows its\n"
                 "extension.\n"
              << OptionsHelp(kForSheet);
    return 0;
  }
  FormatOptions options;
  WriteOptions writing;
  app::SheetSettings sheet;
  const std::vector<std::string>& o = line.options;
  // Each option goes first to the format parser, then the write parser, then the sheet parser. The
  // first one that claims it ends the turn, and a parser that takes a value moves i past it.
  // Anything that no parser claims is passed over here, without an error.
  for (size_t i = 0; i < o.size(); ++i) {
    if (const OptionResult format = ParseFormatOption(o, i, options, error);
        format != OptionResult::kNotMine) {
      if (format == OptionResult::kError) return UsageError(error);
      continue;
    }
    if (const OptionResult write = ParseWriteOption(o, i, writing, error);
        write != OptionResult::kNotMine) {
      if (write == OptionResult::kError) return UsageError(error);
      continue;
    }
    if (ParseSheetOption(o, i, sheet, error) == OptionResult::kError) return UsageError(error);
  }
  // A -o OUT is appended after the plain files, so "sheet v.mp4 out.png" and "sheet v.mp4 -o
  // out.png" both give two files. Naming OUT both ways gives three files and is a usage error.
  std::vector<std::string> files = line.files;
  if (!writing.output.empty()) files.push_back(writing.output);
  if (files.size() != 2) return UsageError("sheet needs a video and an output file");
  if (files[0] == "-") return UsageError("sheet reads a video file, not standard input");
  if (!LocalPathFromArgument(files[0], files[0], error)) {
    PrintError(error);
    return 1;
  }

  OutputFile destination;
  if (!destination.Open(files[1], options.format, error)) return UsageError(error);
  // The video is never replaced, whatever name leads to it.
  struct stat video {}, output{};
  // Device and inode are compared, so a link or another spelling of the video's name is caught
  // too. If the output does not exist yet, its stat fails and the check passes.
  if (stat(files[0].c_str(), &video) == 0 && stat(destination.path().c_str(), &output) == 0 &&
      video.st_dev == output.st_dev && video.st_ino == output.st_ino) {
    PrintError(files[1] + " is the video itself; a contact sheet never replaces it");
    return 1;
  }
  // An empty string means the input is accepted; otherwise it is the message to show.
  if (const std::string refused = RefuseSpecialInput(files[0]); !refused.empty()) {
    PrintError(refused);
    return 1;
  }
  app::StartUp();
  HandOverFormatOptions(options);
  // Both a reading module for the file's type and read permission are needed; without them the
  // sheet is never attempted.
  if (host::FindModuleForFile(files[0]) == nullptr || access(files[0].c_str(), R_OK) != 0) {
    PrintError(files[0] + ": cannot read the file: " + DescribeUnreadable(files[0]));
    return 1;
  }
  app::ContactSheet made;
  {
    // While this scope lasts, what the libraries print is caught. It is reported on standard error
    // under the video's name when the scope closes.
    app::LibraryReasons reasons(files[0]);
    made = app::MakeContactSheet(files[0], sheet);
  }
  if (made.picture == nullptr) {
    PrintError(files[0] + ": cannot make a contact sheet: " + made.error);
    return 1;
  }
  // This note does not change the exit status; the sheet, with its empty cells, is still written.
  if (made.emptyCells > 0) {
    PrintError("note: " + files[0] + ": the video stops at " +
               app::SheetTimeText(made.realLength, made.realLength < 60) +
               ", before the length it states; the last " + std::to_string(made.emptyCells) +
               " cells are left empty");
  }
  if (!WritePicture(destination.path(), made.picture)) return 1;
  // OUT is finished only after the write succeeded; a failure at either step exits 1.
  if (!destination.Finish()) {
    PrintError("cannot write the picture to " + destination.finalName());
    return 1;
  }
  return 0;
}

const CommandRegistration registration({"sheet", kUsage,
                                        "write a contact sheet of a video: its frames in a grid",
                                        &Run});

}  // namespace
}  // namespace velmora::cli
