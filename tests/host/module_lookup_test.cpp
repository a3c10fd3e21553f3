/*
 * Tests how the host picks the file-format module for a path. It covers three steps: taking the
 * extension from the end of the path, matching it without regard to case against a module's
 * space-separated extension lists, and choosing among several loaded modules. The last test loads
 * two fake plugin libraries from a temporary folder and walks the registry for file-format modules
 * in registration order. It shows that a hit in any module's first list beats a hit in a second
 * list, and that the earlier module wins when the lists tie.
 */
#include <gtest/gtest.h>

#include "host/extension_match.h"
#include "host/plugin_host.h"
#include "tests/host/plugin_folder.h"

namespace velmora {
namespace {

// The scan runs from the end and stops at the first dot or slash. So "/pics/a.b/photo" meets the
// slash first and gives "", and a trailing dot gives "". A leading-dot name such as ".hidden"
// still yields "hidden", and case is kept ("GZ").
TEST(ExtensionOf, StopsAtTheFirstDotOrSlashFromTheEnd) {
  const struct {
    const char* path;
    const char* extension;
  } cases[] = {
      {"/pics/photo.gif", "gif"},  {"/pics/archive.tar.GZ", "GZ"},
      {"/pics/a.b/photo", ""},     {"photo", ""},
      {"/pics/photo.", ""},        {"c:\\d.gif", "gif"},
      {"/pics/.hidden", "hidden"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::ExtensionOf(c.path), c.extension) << c.path;
}

// Only one leading dot is dropped, so "..jpg" never matches "jpg". Entries are compared whole, so
// "jp" and "jpgx" fail. Runs of spaces separate entries, and an empty list or an empty extension
// never matches.
TEST(ExtensionListMatches, IgnoresCaseAndOneLeadingDotAndComparesWholeEntries) {
  const struct {
    const char* list;
    const char* extension;
    bool matches;
  } cases[] = {
      {".gif", "GIF", true},
      {".gif", "gif", true},
      {".gif", "Gif", true},
      {".mpeg .dat", "dat", true},
      {"  .mpg   mpeg ", "MPEG", true},
      {".jpg", "jp", false},
      {".jpg", "jpgx", false},
      {"..jpg", "jpg", false},
      {"", "gif", false},
      {".gif", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::ExtensionListMatches(c.list, c.extension), c.matches)
        << '"' << c.list << "\" / \"" << c.extension << '"';
  }
}

TEST(FindModuleForFile, FirstListsBeatSecondListsThenRegistrationOrderDecides) {
  host::SetUpHost();
  testing::PluginFolder folder;
  host::LoadPluginLibrary(folder.Add("fake_first", "first.pio"));  // ".one .shared" / ".dat .late"
  host::LoadPluginLibrary(
      folder.Add("fake_second", "second.pio"));  // ".late .shared TWO" / ".mpeg .dat"
  // Walking from the registry head by kind yields the two fake modules in load order. Nothing
  // follows the second module, whether searched as a file-format or a raster-services kind.
  ModuleNode* first = host::NextModuleOfKind(host::ModuleRegistryHead(), kModuleKindFileFormat);
  ASSERT_NE(first, nullptr);
  ModuleNode* second = host::NextModuleOfKind(first, kModuleKindFileFormat);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(host::NextModuleOfKind(second, kModuleKindFileFormat), nullptr);
  EXPECT_EQ(host::NextModuleOfKind(second, kModuleKindRasterServices), nullptr);

  const struct {
    const char* path;
    void* module;
  } cases[] = {
      {"/p/photo.one", first->module}, {"/p/PHOTO.ONE", first->module},
      {"/p/photo.One", first->module}, {"/p/x.shared", first->module},
      {"/p/x.late", second->module},   {"/p/x.dat", first->module},
      {"/p/x.mpeg", second->module},   {"/p/x.two", second->module},
      {"/p/a.one/photo", nullptr},     {"/p/photo", nullptr},
      {"/p/photo.on", nullptr},        {"/p/photo.gif", nullptr},
  };
  // ".dat" is in both second lists, so registration order picks the first module. ".late" is in
  // the first module's second list but in the second module's first list, so the second module
  // wins.
  for (const auto& c : cases) EXPECT_EQ(host::FindModuleForFile(c.path), c.module) << c.path;
}

}  // namespace
}  // namespace velmora
