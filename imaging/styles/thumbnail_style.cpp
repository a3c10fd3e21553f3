#include "imaging/styles/thumbnail_style.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/crop.h"
#include "imaging/styles/scratch_folder.h"

namespace velmora::imaging {
namespace {

// Reads little-endian 32-bit values from a file, never past its end.
class StyleFileReader {
 public:
  explicit StyleFileReader(std::ifstream& in) : in_(in) {
    in_.seekg(0, std::ios::end);
    remaining_ = static_cast<int64_t>(in_.tellg());
    in_.seekg(0, std::ios::beg);
    if (!in_ || remaining_ < 0) remaining_ = 0;
  }

  bool ReadInt(int32_t& value) {
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4)) return false;
    value = static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
                                 uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24);
    return true;
  }

  bool ReadBytes(void* buffer, int64_t count) {
    if (count < 0 || count > remaining_) return false;
    in_.read(static_cast<char*>(buffer), count);
    if (in_.gcount() != count) {
      remaining_ = 0;
      return false;
    }
    remaining_ -= count;
    return true;
  }

  int64_t Remaining() const { return remaining_; }

 private:
  std::ifstream& in_;
  int64_t remaining_ = 0;
};

// The reader modules take paths. Without a file system write, the bytes go into an
// anonymous memory file that the PNG module opens by its /proc name. False when that
// cannot be done here (the caller then uses a scratch file); `picture` is the result.
bool DecodeFromMemoryFile(const std::vector<char>& bytes, DibImage*& picture) {
  picture = nullptr;
  ModuleTable* module = host::FindModuleForFile("piece.png");
  if (module == nullptr || module->CanRead32() != 1) return false;
  const int fd = memfd_create("velmora-style-piece", MFD_CLOEXEC);
  if (fd < 0) return false;
  bool written = true;
  for (size_t done = 0; written && done < bytes.size();) {
    const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
    written = count > 0;
    if (written) done += static_cast<size_t>(count);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (!written || access(path.c_str(), R_OK) != 0) {
    close(fd);
    return false;
  }
  int32_t err = 0;
  picture = module->ReadImage32(path.c_str(), nullptr, &err, 0);
  close(fd);
  return true;
}

// Decodes an embedded PNG through the host's image reading, from memory where the
// system allows, else through a scratch file in a private folder that exists only while
// the piece is decoded.
DibImage* DecodeEmbeddedPicture(const std::vector<char>& bytes) {
  DibImage* picture = nullptr;
  if (DecodeFromMemoryFile(bytes, picture)) return picture;
  const ScopedScratchFolder folder;
  if (folder.path().empty()) return nullptr;
  const std::string scratch = folder.path() + "/temp.png";
  {
    std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      out.close();
      unlink(scratch.c_str());
      return nullptr;
    }
  }
  int32_t err = 0;
  picture = host::ReadImage(scratch, nullptr, &err);
  unlink(scratch.c_str());
  return picture;
}

// A piece is cut only where its rectangle has an area and lies inside the picture, so
// a file cannot make us allocate more than its own pictures hold.
DibImage* CutPiece(const DibImage* picture, const PieceRect& rect) {
  RasterServices* raster = host::Raster();
  if (!raster || rect.Width() <= 0 || rect.Height() <= 0) return nullptr;
  const int32_t width = Width(picture), height = Height(picture);
  if (rect.left < 0 || rect.top < 0 || rect.right > width || rect.bottom > height) return nullptr;
  return CropTopDown(*raster, picture, rect.left, rect.top, rect.right, rect.bottom);
}

int64_t CornerNeed(const std::array<PieceRect, kPiecesPerPart>& rects, bool across) {
  auto extent = [&](int piece) { return across ? rects[piece].Width() : rects[piece].Height(); };
  return std::min(extent(kTopLeft) + extent(kTopRight),
                  extent(kBottomLeft) + extent(kBottomRight)) +
         2;
}

int32_t MinimumExtent(const ThumbnailStyle& style, bool across) {
  int64_t minimum = 150;
  for (int part = kPartCornerMask; part <= kPartSoftBorder; ++part) {
    minimum = std::min(minimum, CornerNeed(style.parts[part].rects, across));
  }
  return static_cast<int32_t>(std::max<int64_t>(minimum, INT32_MIN));
}

}  // namespace

void DibImageDeleter::operator()(DibImage* image) const {
  if (RasterServices* raster = host::Raster()) raster->FreeImage32(image);
}

bool StyleComponent::HasAllPieces() const {
  return std::all_of(pieces.begin(), pieces.end(),
                     [](const DibImagePtr& p) { return p != nullptr; });
}

int32_t ThumbnailStyle::MinimumWidth() const { return MinimumExtent(*this, true); }
int32_t ThumbnailStyle::MinimumHeight() const { return MinimumExtent(*this, false); }

std::unique_ptr<ThumbnailStyle> LoadStyleFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  StyleFileReader reader(in);

  auto style = std::make_unique<ThumbnailStyle>();
  style->path = path;
  int32_t kind = 0;
  // A file too short for its kind still takes its place in the list, as a style
  // without pieces, so that the indexes of the styles after it do not move.
  if (!reader.ReadInt(kind)) return style;
  style->kind = kind == kStyleKindPieces ? kStyleKindPieces : kStyleKindSingleMask;

  const int partCount = style->kind == kStyleKindPieces ? kPartsPerStyle : 1;
  for (int partIndex = 0; partIndex < partCount; ++partIndex) {
    StyleComponent& part = style->parts[partIndex];
    std::array<PieceRect, kPiecesPerPart> rects{};
    for (PieceRect& rect : rects) {
      if (!reader.ReadInt(rect.left) || !reader.ReadInt(rect.top) || !reader.ReadInt(rect.right) ||
          !reader.ReadInt(rect.bottom)) {
        return style;  // truncated: keep the parts read so far
      }
    }
    part.rects = rects;

    int32_t length = 0;
    if (!reader.ReadInt(length)) return style;
    if (length <= 0) continue;
    // A length beyond the end of the file is a lie: nothing after it can be trusted.
    if (length > reader.Remaining()) return style;
    std::vector<char> bytes(static_cast<size_t>(length));
    if (!reader.ReadBytes(bytes.data(), length)) return style;

    DibImagePtr picture(DecodeEmbeddedPicture(bytes));
    if (!picture) continue;
    if (style->kind != kStyleKindPieces) {
      style->picture = std::move(picture);
      break;
    }
    for (int piece = 0; piece < kPiecesPerPart; ++piece) {
      part.pieces[piece].reset(CutPiece(picture.get(), part.rects[piece]));
    }
  }
  return style;
}

}  // namespace velmora::imaging
