// Bundles the user guide into one self-contained HTML file: the style sheet goes
// inline and every screenshot becomes a data: address, so that the help opens from a
// single file in the installation folder.
//   make_guide GUIDE_FOLDER OUTPUT_FILE...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Reads the whole file in binary mode, so picture bytes and text reach the output unchanged. It
// returns false only when the file cannot be opened.
bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Base64 with padding: every 3 input bytes become 4 characters, so the reserve is exact. For
// example, 5 bytes give (5 + 2) / 3 * 4 = 8 characters.
std::string Base64(const std::string& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Packs three bytes into a 24-bit value and emits its four 6-bit groups, most significant first.
  // The uint8_t casts stop a signed char from sign-extending into the high bits.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                       uint8_t(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left over: one byte gives two characters and "==", two bytes give three
  // characters and "=".
  if (i < bytes.size()) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Replaces every `attribute="value"` whose value names a local file with `replace`'s
// answer; unknown files are left as they are and reported.
template <typename Replace>
std::string ReplaceReferences(const std::string& html, const std::string& attribute,
                              Replace replace, bool& ok) {
  std::string out;
  size_t at = 0;
  // Only double-quoted values are found; single-quoted or unquoted attributes pass through
  // untouched.
  const std::string opener = attribute + "=\"";
  while (true) {
    const size_t found = html.find(opener, at);
    if (found == std::string::npos) break;
    const size_t start = found + opener.size();
    const size_t end = html.find('"', start);
    // An opener with no closing quote ends the scan, and the rest of the text is copied as it is.
    if (end == std::string::npos) break;
    out.append(html, at, start - at);
    out += replace(html.substr(start, end - start), ok);
    // Resuming at the closing quote copies that quote with the next chunk, so the next search
    // starts after the replaced value.
    at = end;
  }
  out.append(html, at, std::string::npos);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_guide GUIDE_FOLDER OUTPUT_FILE...\n";
    return 2;
  }
  const std::string folder = argv[1];
  std::string html, css;
  if (!ReadFile(folder + "/index.html", html) || !ReadFile(folder + "/guide.css", css)) {
    std::cerr << "make_guide: cannot read the guide in " << folder << '\n';
    return 1;
  }
  bool ok = true;
  // Only this exact tag is inlined, and only its first occurrence; if it is absent the page keeps
  // its link.
  const std::string link = "<link rel=\"stylesheet\" href=\"guide.css\">";
  if (const size_t at = html.find(link); at != std::string::npos) {
    html.replace(at, link.size(), "<style>\n" + css + "</style>");
  }
  html = ReplaceReferences(
      html, "src",
      [&](const std::string& name, bool& good) -> std::string {
        std::string bytes;
        // Any value containing a colon, such as a data: or http: address, is kept, so it is never
        // read as a file name.
        if (name.find(':') != std::string::npos) return name;  // already an address
        if (!ReadFile(folder + "/" + name, bytes)) {
          std::cerr << "make_guide: missing picture " << name << '\n';
          good = false;
          return name;
        }
        // Every local picture is labelled as PNG, whatever its bytes are.
        return "data:image/png;base64," + Base64(bytes);
      },
      ok);
  // A missing picture stops the run before any output file is touched. Because the scan goes on
  // after a failure, every missing name is reported first.
  if (!ok) return 1;
  for (int i = 2; i < argc; ++i) {
    const std::string path = argv[i];
    // Each output is written to a ".part" file and then renamed onto the target. A failed write
    // therefore returns before the rename and leaves the target file as it was.
    const std::string temporary = path + ".part";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << html;
      if (!out.flush()) {
        std::cerr << "make_guide: cannot write " << path << '\n';
        return 1;
      }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
      std::cerr << "make_guide: cannot write " << path << '\n';
      return 1;
    }
  }
  return 0;
}
