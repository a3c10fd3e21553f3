// Draws the built-in pictures and writes, for the build:
//   <tga folder>/<number>.tga  each picture as an uncompressed 32-bit TGA, rows from the bottom;
//   <source>                   the same files as byte arrays with their lookup table;
//   <icon>                     the logo at 256 x 256 as a PNG, for the desktop entry.
// Everything is drawn in code with fixed numbers, so every run writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pictures/artwork.h"
#include "tools/styles/png_encoder.h"

namespace velmora::tools::pictures {
namespace {

void PutWord16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

std::vector<uint8_t> TgaFile(const Canvas& canvas) {
  std::vector<uint8_t> out(12, 0);  // no id, no colour map, origin (0, 0)
  out[2] = 2;                       // uncompressed true colour
  PutWord16(out, canvas.PixelWidth());
  PutWord16(out, canvas.PixelHeight());
  out.push_back(32);
  out.push_back(8);  // eight alpha bits, first row at the bottom, left to right
  const std::vector<uint8_t> pixels = canvas.BgraBottomUp();
  out.insert(out.end(), pixels.begin(), pixels.end());
  // The version 2 footer: no extension area, no developer directory.
  out.insert(out.end(), 8, 0);
  const char signature[] = "TRUEVISION-XFILE.";
  out.insert(out.end(), signature, signature + sizeof signature);  // with its closing zero
  return out;
}

// The byte arrays of one set of pictures and its table, named with `suffix` ("" for
// the pictures at 1 pixel per unit, "2x" for those at 2).
std::string Table(const std::vector<Picture>& pictures,
                  const std::vector<std::vector<uint8_t>>& files, const std::string& suffix) {
  std::string s = "namespace {\n\n";
  for (size_t i = 0; i < pictures.size(); ++i) {
    s += "const uint8_t kPicture" + suffix + std::to_string(pictures[i].number) + "[] = {";
    const std::vector<uint8_t>& bytes = files[i];
    for (size_t k = 0; k < bytes.size(); ++k) {
      if (k % 24 == 0) s += "\n   ";
      s += " " + std::to_string(bytes[k]) + ",";
    }
    s += "\n};\n\n";
  }
  s += "}  // namespace\n\nconst BuiltInPictureBytes kBuiltInPictures" + suffix + "[] = {\n";
  for (const Picture& p : pictures) {
    const std::string name = "kPicture" + suffix + std::to_string(p.number);
    s += "    {" + std::to_string(p.number) + ", " + name + ", sizeof " + name + "},\n";
  }
  s += "};\nconst size_t kBuiltInPictureCount" + suffix + " = " +
       std::to_string(pictures.size()) + ";\n\n";
  return s;
}

std::vector<std::vector<uint8_t>> TgaFiles(const std::vector<Picture>& pictures) {
  std::vector<std::vector<uint8_t>> files;
  for (const Picture& p : pictures) files.push_back(TgaFile(p.canvas));
  return files;
}

int Run(const std::string& tgaFolder, const std::string& sourcePath, const std::string& iconPath) {
  std::error_code error;
  std::filesystem::create_directories(tgaFolder, error);
  if (error) {
    std::fprintf(stderr, "make_pictures: cannot create %s\n", tgaFolder.c_str());
    return 1;
  }
  const std::vector<Picture> pictures = DrawBuiltInPictures();
  std::vector<std::vector<uint8_t>> files;
  for (const Picture& p : pictures) {
    files.push_back(TgaFile(p.canvas));
    const std::string path = tgaFolder + "/" + std::to_string(p.number) + ".tga";
    if (!WriteFileBytes(path, files.back())) {
      std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  // The same pictures at twice the pixels, for screens of twice the density.
  SetDrawScale(2);
  const std::vector<Picture> dense = DrawBuiltInPictures();
  SetDrawScale(1);
  const std::string source =
      "// Written by make_pictures from the built-in artwork; changes here are overwritten.\n"
      "#include \"host/builtin_pictures.h\"\n\n"
      "namespace velmora::host {\n\n" +
      Table(pictures, files, "") + Table(dense, TgaFiles(dense), "2x") +
      "}  // namespace velmora::host\n";
  if (!WriteFileBytes(sourcePath, std::vector<uint8_t>(source.begin(), source.end()))) {
    std::fprintf(stderr, "make_pictures: cannot write %s\n", sourcePath.c_str());
    return 1;
  }
  constexpr int kIconSize = 256;
  std::vector<uint8_t> png;
  if (!EncodePng(DrawLogo(kIconSize).RgbaTopDown(), kIconSize, kIconSize, 4, png) ||
      !WriteFileBytes(iconPath, png)) {
    std::fprintf(stderr, "make_pictures: cannot write %s\n", iconPath.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace velmora::tools::pictures

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_pictures <tga folder> <source file> <icon png>\n");
    return 2;
  }
  return velmora::tools::pictures::Run(argv[1], argv[2], argv[3]);
}
