#include "app/cli/standard_streams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/cli/file_diagnosis.h"
#include "plugins/common/atomic_file.h"

namespace velmora::cli {
namespace {

std::string ExtensionForContent(const std::string& kind) {
  // Maps the content names SniffContent reports to the extensions the reader modules choose by. An
  // unlisted name yields "", and InputFile::Open then refuses the input.
  static const std::pair<const char*, const char*> kinds[] = {
      {"JPEG", ".jpg"}, {"PNG", ".png"},  {"GIF", ".gif"},   {"BMP", ".bmp"}, {"TIFF", ".tif"},
      {"PSD", ".psd"},  {"icon", ".ico"}, {"WebP", ".webp"}, {"AVI", ".avi"}, {"MPEG", ".mpg"},
  };
  for (const auto& [name, extension] : kinds) {
    if (kind == name) return extension;
  }
  return "";
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string RefuseSpecialInput(const std::string& path) {
  struct stat facts {};
  // A failed stat (a missing file), a regular file and a folder all give "", so the later read
  // reports them with their own reasons.
  if (stat(path.c_str(), &facts) != 0 || S_ISREG(facts.st_mode) || S_ISDIR(facts.st_mode)) {
    return "";
  }
  return path + ": not a regular file (a FIFO, device or socket); pass it as standard input: - < " +
         path;
}

bool LocalPathFromArgument(const std::string& argument, std::string& path, std::string& error) {
  // A scheme is a letter, then letters, digits, '+', '-' or '.', then "://"; anything
  // else (even a name with a colon) is a path.
  size_t colon = 0;
  if (!argument.empty() && std::isalpha(static_cast<unsigned char>(argument[0]))) {
    colon = 1;
    while (colon < argument.size() &&
           (std::isalnum(static_cast<unsigned char>(argument[colon])) ||
            argument[colon] == '+' || argument[colon] == '-' || argument[colon] == '.')) {
      ++colon;
    }
  }
  if (colon == 0 || argument.compare(colon, 3, "://") != 0) {
    path = argument;
    return true;
  }
  if (Lower(argument.substr(0, colon)) != "file") {
    error = argument + ": only local files (file:// addresses) can be read";
    return false;
  }
  const size_t hostStart = colon + 3;
  const size_t slash = argument.find('/', hostStart);
  const std::string host =
      Lower(argument.substr(hostStart, (slash == std::string::npos ? argument.size() : slash) -
                                           hostStart));
  if (slash == std::string::npos || (!host.empty() && host != "localhost")) {
    error = argument + ": not a file on this machine";
    return false;
  }
  std::string decoded;
  for (size_t i = slash; i < argument.size(); ++i) {
    const char c = argument[i];
    if (c == '?' || c == '#') break;  // a query or fragment is not part of the path
    if (c != '%') {
      decoded += c;
      continue;
    }
    const auto digit = [](char h) {
      if (h >= '0' && h <= '9') return h - '0';
      if (h >= 'a' && h <= 'f') return h - 'a' + 10;
      if (h >= 'A' && h <= 'F') return h - 'A' + 10;
      return -1;
    };
    // Both hex digits must be present and valid: "%2F" gives 2*16+15 = 47, a '/'. "%00" is
    // refused, so the decoded path holds no NUL.
    const int high = i + 2 < argument.size() ? digit(argument[i + 1]) : -1;
    const int low = i + 2 < argument.size() ? digit(argument[i + 2]) : -1;
    if (high < 0 || low < 0 || (high == 0 && low == 0)) {
      error = argument + ": malformed address (a '%' must start an escape like %20)";
      return false;
    }
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  path = decoded;
  return true;
}

bool InputFile::Open(const std::string& argument, std::string& error) {
  // Only "-" gets a scratch folder, and that is how isStandardInput tells the two cases apart.
  if (argument != "-") {
    error = RefuseSpecialInput(argument);
    if (!error.empty()) return false;
    path_ = argument;
    return true;
  }
  folder_ = std::make_unique<imaging::ScopedScratchFolder>();
  if (folder_->path().empty()) {
    error = "cannot make a scratch folder for standard input";
    return false;
  }
  const std::string saved = folder_->path() + "/input";
  {
    std::ofstream out(saved, std::ios::binary);
    char buffer[65536];
    size_t total = 0;
    // Standard input is read raw in 64 KiB blocks. The total is checked before each block is
    // written, so the saved file never exceeds kMaxStandardInputBytes.
    for (ssize_t n; (n = read(STDIN_FILENO, buffer, sizeof buffer)) > 0;) {
      total += static_cast<size_t>(n);
      if (total > kMaxStandardInputBytes) {
        error = "-: standard input holds more than 1 GiB; no picture is that large";
        return false;
      }
      out.write(buffer, n);
    }
    if (!out) {
      error = "cannot save standard input";
      return false;
    }
  }
  // "-" has no name to go by, so the kind comes from the saved bytes, and the rename gives the
  // readers the extension they choose by.
  const std::string extension = ExtensionForContent(SniffContent(saved));
  if (extension.empty()) {
    error = "-: cannot tell what kind of picture standard input holds";
    return false;
  }
  path_ = saved + extension;
  if (std::rename(saved.c_str(), path_.c_str()) != 0) {
    error = "cannot save standard input";
    return false;
  }
  return true;
}

bool OutputFile::Open(const std::string& argument, const std::string& format, std::string& error) {
  // "PNG", "png" and ".png" all become ".png"; an empty format stays empty.
  const std::string wanted = Lower(format.empty() || format[0] == '.' ? format : "." + format);
  if (argument != "-") {
    path_ = argument;
    const size_t slash = argument.find_last_of('/');
    const size_t dot = argument.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "out.d/picture" has no extension.
    const std::string extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash)
            ? ""
            : Lower(argument.substr(dot));
    if (!wanted.empty() && extension.empty()) {
      // The writers choose by extension: write into a scratch file that has one.
      folder_ = std::make_unique<imaging::ScopedScratchFolder>();
      if (folder_->path().empty()) {
        error = "cannot make a scratch folder for " + argument;
        return false;
      }
      target_ = argument;
      path_ = folder_->path() + "/output" + wanted;
      return true;
    }
    // With an extension and no --format, the extension alone decides the format.
    if (!wanted.empty() && extension != wanted) {
      error = "--format " + format + " disagrees with " + argument +
              " (a file's format follows its extension)";
      return false;
    }
    return true;
  }
  if (wanted.empty()) {
    error = "writing to standard output (-) needs --format, for example --format png";
    return false;
  }
  // Binary picture data is refused on a terminal.
  if (isatty(STDOUT_FILENO)) {
    error = "standard output is a terminal; redirect it to a file or a pipe";
    return false;
  }
  folder_ = std::make_unique<imaging::ScopedScratchFolder>();
  if (folder_->path().empty()) {
    error = "cannot make a scratch folder for standard output";
    return false;
  }
  path_ = folder_->path() + "/output" + wanted;
  return true;
}

bool OutputFile::Finish() {
  // Without a folder, the writer has already written the named file itself.
  if (!folder_) return true;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return false;
  if (!target_.empty()) {
    plugin::AtomicFile out(target_);
    char buffer[65536];
    // A short final read fails the stream but leaves gcount above zero, so the tail is still
    // copied.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      if (!out.Write(buffer, static_cast<size_t>(in.gcount()))) return false;
    }
    // AtomicFile replaces the target only at Commit, after the whole copy.
    return out.Commit();
  }
  // Buffered std::cout text is flushed first, so it comes out before the raw picture bytes.
  std::cout.flush();
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const char* at = buffer;
    for (std::streamsize left = in.gcount(); left > 0;) {
      // write may accept fewer bytes than asked, so the loop continues from where it stopped.
      const ssize_t n = write(STDOUT_FILENO, at, static_cast<size_t>(left));
      if (n <= 0) return false;
      at += n;
      left -= n;
    }
  }
  return true;
}

}  // namespace velmora::cli
