// The outcome of one GIF operation, with the reason the module prints when it fails.
#pragma once

namespace velmora::formats::gif {

// The reasons, word for word as the module prints them.
namespace reason {
inline constexpr const char kIncompleteHeader[] = "Incomplete header.";
inline constexpr const char kInvalidHeader[] = "Invalid header.";
inline constexpr const char kNoScreenDescriptor[] = "Unable to read screen descriptor.";
inline constexpr const char kNoGlobalColourMap[] = "Unable to read global color map.";
inline constexpr const char kUnexpectedEnd[] = "Unexpected end of file.";
inline constexpr const char kNoExtensionBlock[] = "Unable to read extension block.";
inline constexpr const char kUnexpectedCharacter[] = "Unexpected character.";
inline constexpr const char kNoImageDescriptor[] = "Unable to read image descriptor.";
inline constexpr const char kSizeOutOfRange[] = "Image size out of range.";
inline constexpr const char kNoImageColourMap[] = "Unable to read image color map.";
inline constexpr const char kInvalidDataBits[] = "Invalid number of data bits in image.";
inline constexpr const char kPixelError[] = "Error detected reading image pixels.";
}  // namespace reason

class Status {
 public:
  static Status Ok() { return Status(true, nullptr); }
  // A failure without a reason is reported by its result only (a trailer before any
  // image, a file that cannot be opened).
  static Status Fail(const char* why = nullptr) { return Status(false, why); }

  bool ok() const { return ok_; }
  const char* reason() const { return reason_; }

 private:
  Status(bool ok, const char* why) : ok_(ok), reason_(why) {}
  bool ok_;
  const char* reason_;
};

}  // namespace velmora::formats::gif
