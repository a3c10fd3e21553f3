// Writes the skin file: a first line "VELMORA-SKIN 1", then sections of
// "<kind> <byte count> <name>\n<bytes>\n" (format in docs/skin-file.md). The sheets
// come first, then every picture at normal and double density. All of it is drawn in
// code with fixed numbers, so every run writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/skin/skin_artwork.h"
#include "tools/skin/skin_sheets.h"
#include "tools/styles/png_encoder.h"

namespace velmora::tools::skin {
namespace {

class SkinWriter {
 public:
  SkinWriter() { Append("VELMORA-SKIN 1\n"); }

  void Sheet(const std::string& name, const std::string& sheet) {
    Section("sheet", name, std::vector<uint8_t>(sheet.begin(), sheet.end()));
  }

  bool Picture(const std::string& name, const Canvas& canvas) {
    std::vector<uint8_t> png;
    if (!EncodePng(canvas.RgbaTopDown(), canvas.PixelWidth(), canvas.PixelHeight(), 4, png)) return false;
    Section("picture", name, png);
    return true;
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void Append(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

  void Section(std::string_view kind, const std::string& name, const std::vector<uint8_t>& body) {
    Append(kind);
    Append(" " + std::to_string(body.size()) + " " + name + "\n");
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    Append("\n");
  }

  std::vector<uint8_t> bytes_;
};

bool Run(const std::string& path) {
  SkinWriter skin;
  skin.Sheet("window", WindowSheet());
  for (const ButtonArt& button : SkinnedButtons()) skin.Sheet(button.element, ButtonSheet(button));

  for (int scale : {1, 2}) {
    for (const PartArt& part : SheetParts()) {
      std::string name = part.picture;
      if (scale == 2) name.insert(name.size() - 4, "@2x");
      if (!skin.Picture(name, part.draw(scale))) return false;
    }
    for (const ButtonArt& button : SkinnedButtons()) {
      for (const Look look : kLooks) {
        if (!skin.Picture(PictureName(button, look, scale), button.draw(look, scale))) return false;
      }
    }
  }
  return WriteFileBytes(path, skin.bytes());
}

}  // namespace
}  // namespace velmora::tools::skin

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_skin <skin file>\n");
    return 2;
  }
  if (!velmora::tools::skin::Run(argv[1])) {
    std::fprintf(stderr, "make_skin: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
