// What convert and thumbnail share: the options they both read, opening IN and OUT
// around the start-up, and writing the one picture out.
#pragma once

#include <string>
#include <vector>

#include "app/cli/picture_io.h"
#include "app/cli/standard_streams.h"

namespace velmora::cli {

// The read, format and write options at args[index], as ParseFormatOption.
OptionResult ParsePictureOption(const std::vector<std::string>& args, size_t& index,
                                FormatOptions& format, WriteOptions& writing, std::string& error);

// Opens OUT (refusing to replace IN unless allowed), starts the program, opens IN and
// hands the format options to the writers. 0 when ready, else the exit status after
// reporting why.
int OpenPictureFiles(const std::string& in, const std::string& out, const FormatOptions& format,
                     const WriteOptions& writing, InputFile& input, OutputFile& destination);

// Fits the picture's transparency to OUT's format, writes (and frees) it and finishes
// OUT. The exit status, after reporting a failure.
int WritePictureOut(DibImage* picture, const InputFile& input, OutputFile& destination,
                    const FormatOptions& format, const WriteOptions& writing);

}  // namespace velmora::cli
