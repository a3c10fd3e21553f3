// Why a file gives no picture, or a picture cannot be written, in words a user can act
// on: missing, not allowed, a folder, empty, another format than its name says, cut
// short.
#pragma once

#include <string>

namespace velmora::cli {

// The kind of picture or video data a file's first bytes show ("JPEG", "PNG", ...), or
// empty when they show none we know.
std::string SniffContent(const std::string& path);

// Why `path` gives no picture.
std::string DescribeUnreadable(const std::string& path);

// Why a picture cannot be written to `path`.
std::string DescribeUnwritable(const std::string& path);

}  // namespace velmora::cli
