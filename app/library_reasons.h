// Format libraries may print their reasons for failing on standard output (the GIF
// library does, for the desktop program's sake). velmora-cli keeps standard output for
// its results: while a library works on a file its output is caught, and afterwards
// each reason goes to standard error on a line of its own, with the file's name.
#pragma once

#include <string>

namespace velmora::app {

class LibraryReasons {
 public:
  explicit LibraryReasons(std::string file);
  ~LibraryReasons();
  LibraryReasons(const LibraryReasons&) = delete;
  LibraryReasons& operator=(const LibraryReasons&) = delete;

  // Ends the capture now and reports; the text caught (empty when nothing was).
  std::string Finish();

 private:
  std::string Stop();  // ends the capture; the text caught

  std::string file_;
  int saved_ = -1;    // the real standard output
  int capture_ = -1;  // where the library's prints go meanwhile
};

// The last reason a library gave for `file` in this process; empty when none did.
std::string ReportedReason(const std::string& file);

}  // namespace velmora::app
