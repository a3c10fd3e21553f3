// The input argument of a file manager: a path, or a file:// address to decode.
#include <gtest/gtest.h>

#include <string>

#include "app/cli/standard_streams.h"

namespace velmora::cli {
namespace {

// Each argument must be accepted and give the decoded path. %20 and %25 become a space and a
// percent sign, the scheme's case and a "localhost" host are accepted, query and fragment are
// dropped, and escaped UTF-8 bytes stay as raw bytes.
TEST(FileUriTest, LocalAddressesAndPathsGiveThePath) {
  const struct {
    const char* argument;
    const char* path;
  } cases[] = {
      {"/home/me/a.psd", "/home/me/a.psd"},
      {"relative/a b.pcx", "relative/a b.pcx"},
      {"c:odd name.tga", "c:odd name.tga"},  // no "//": a file name with a colon
      {"file:///home/me/My%20Photos/50%25.heic", "/home/me/My Photos/50%.heic"},
      {"FILE://localhost/tmp/%C3%A9t%C3%A9.mpg", "/tmp/\xC3\xA9t\xC3\xA9.mpg"},
      {"file:///tmp/a.psd?query#part", "/tmp/a.psd"},
  };
  for (const auto& c : cases) {
    std::string path;
    std::string error;
    EXPECT_TRUE(LocalPathFromArgument(c.argument, path, error)) << c.argument << ": " << error;
    EXPECT_EQ(path, c.path) << c.argument;
  }
}

TEST(FileUriTest, OtherSchemesHostsAndBadEscapesAreRefused) {
  for (const char* argument :
       {"smb://server/share/a.psd", "http://example.org/a.png", "file://server/a.psd",
        "file://", "file:///tmp/%2", "file:///tmp/%zz.png", "file:///tmp/a%00.png"}) {
    std::string path = "unchanged";
    std::string error;
    EXPECT_FALSE(LocalPathFromArgument(argument, path, error)) << argument;
    EXPECT_FALSE(error.empty()) << argument;
  }
}

}  // namespace
}  // namespace velmora::cli
