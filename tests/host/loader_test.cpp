/*
 * Tests the plug-in loader: scanning a folder for one extension, registering each library and its
 * modules, and skipping or reporting files that cannot be used. It also checks which environment a
 * library sees while it loads. The registries only grow, so each test marks the last library and
 * module node first and then looks only past the mark. The fixture sends message boxes into
 * messages as caption|text, so reported failures can be compared as strings.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/message_box.h"
#include "host/plugin_host.h"
#include "tests/host/plugin_folder.h"

namespace velmora {
namespace {

using testing::IsLoaded;
using testing::PluginFolder;
using testing::Probe;

// The registry only grows, so each test looks at what its own scan appended.
std::vector<LibraryNode*> LibrariesAfter(LibraryNode* mark) {
  std::vector<LibraryNode*> nodes;
  for (LibraryNode* node = mark->next; node != nullptr; node = node->next) nodes.push_back(node);
  return nodes;
}
// The last node at this moment, kept as the mark before a scan.
LibraryNode* LastLibrary() {
  LibraryNode* node = host::LibraryRegistryHead();
  while (node->next != nullptr) node = node->next;
  return node;
}
ModuleNode* LastModule() {
  ModuleNode* node = host::ModuleRegistryHead();
  while (node->next != nullptr) node = node->next;
  return node;
}

class LoaderTest : public ::testing::Test {
 protected:
  // SetUpHost runs before every test. The hook collects message boxes instead of showing them, and
  // TearDown removes it before the messages vector it captures goes away.
  void SetUp() override {
    host::SetUpHost();
    SetMessageBoxHook([this](const std::string& caption, const std::string& text, MessageIcon) {
      messages.push_back(caption + "|" + text);
    });
  }
  void TearDown() override { SetMessageBoxHook(nullptr); }

  std::vector<std::string> messages;
};

TEST_F(LoaderTest, RegistersLibrariesAndModulesInScanOrder) {
  PluginFolder folder;
  const std::string a = folder.Add("fake_plain", "a.pio");
  // The upper-case .PIO is still picked up by a scan for pio.
  const std::string b = folder.Add("fake_no_modules", "b.PIO");
  folder.Add("fake_plain", "c.dmg");  // other extension: not this scan's
  LibraryNode* libraryMark = LastLibrary();
  ModuleNode* moduleMark = LastModule();

  host::ScanFolder(folder.path(), "pio");

  const auto libraries = LibrariesAfter(libraryMark);
  ASSERT_EQ(libraries.size(), 2u);
  EXPECT_TRUE(IsLoaded(a));
  EXPECT_TRUE(IsLoaded(b));
  EXPECT_FALSE(IsLoaded(folder.path() + "/c.dmg"));
  // Both initialised once; only the first offers a module.
  EXPECT_EQ(Probe<int (*)()>(a, "FakeInitializeCalls")(), 1);
  EXPECT_EQ(Probe<int (*)()>(b, "FakeInitializeCalls")(), 1);
  // The second library offers no module, so exactly one module follows the mark, and it belongs to
  // the first library.
  ASSERT_NE(moduleMark->next, nullptr);
  EXPECT_EQ(moduleMark->next->library, libraries[0]);
  EXPECT_EQ(moduleMark->next->kind, kModuleKindFileFormat);
  EXPECT_EQ(moduleMark->next->next, nullptr);
  EXPECT_NE(libraries[0]->table, nullptr);
  EXPECT_NE(libraries[0]->loadHandle, nullptr);
  EXPECT_TRUE(messages.empty());
}

TEST_F(LoaderTest, SkipsLibrariesThatAreNotOurs) {
  struct Case {
    const char* fake;
    const char* name;
    bool loaded;  // the library stays loaded even when it is not registered
  };
  // fake_version0 and fake_no_export are loaded but neither initialised nor registered; a name
  // starting with a dot is not loaded at all.
  const Case cases[] = {
      {"fake_version0", "version0.dmg", true},
      {"fake_no_export", "noexport.dmg", true},
      {"fake_plain", ".hidden.dmg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginFolder folder;
    const std::string path = folder.Add(c.fake, c.name);
    LibraryNode* mark = LastLibrary();
    ModuleNode* moduleMark = LastModule();
    host::ScanFolder(folder.path(), "dmg");
    EXPECT_TRUE(LibrariesAfter(mark).empty());
    EXPECT_EQ(moduleMark->next, nullptr);
    EXPECT_EQ(IsLoaded(path), c.loaded);
    if (c.loaded) {
      EXPECT_EQ(Probe<int (*)()>(path, "FakeInitializeCalls")(), 0);
    }
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(LoaderTest, ReportsALibraryThatFailsToLoadAndGoesOn) {
  PluginFolder folder;
  // Neither a text file nor a directory with the extension loads. Each is reported with its full
  // path, in name order, and the scan still registers the good library after them.
  const std::string bad = folder.AddText("a-broken.pio", "not a library");
  std::filesystem::create_directory(folder.path() + "/b-folder.pio");
  const std::string good = folder.Add("fake_plain", "c-good.pio");
  LibraryNode* mark = LastLibrary();

  host::ScanFolder(folder.path(), "pio");

  EXPECT_EQ(messages,
            (std::vector<std::string>{"Dll Not Loaded!|" + bad,
                                      "Dll Not Loaded!|" + folder.path() + "/b-folder.pio"}));
  EXPECT_EQ(LibrariesAfter(mark).size(), 1u);
  EXPECT_TRUE(IsLoaded(good));
}

TEST_F(LoaderTest, MissingOrEmptyFolderLoadsNothingAndSaysNothing) {
  LibraryNode* mark = LastLibrary();
  host::ScanFolder("/nonexistent/velmora", "dmg");
  PluginFolder empty;
  host::ScanFolder(empty.path(), "dmg");
  EXPECT_TRUE(LibrariesAfter(mark).empty());
  EXPECT_TRUE(messages.empty());
}

// While it loads, the library's folder leads PATH and is the working directory. Both return to
// their earlier values afterwards, also when the load fails on an empty file.
TEST_F(LoaderTest, LibraryFolderLeadsPathDuringTheLoadAndBothAreRestored) {
  PluginFolder folder;
  const std::string good = folder.Add("fake_plain", "good.pio");
  const std::string bad = folder.AddText("bad.pio", "");
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  const std::string pathBefore = std::getenv("PATH");

  for (const std::string& library : {good, bad}) {
    host::LoadPluginLibrary(library);
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before) << library;
    EXPECT_EQ(std::string(std::getenv("PATH")), pathBefore) << library;
  }
  EXPECT_EQ(std::string(Probe<const char* (*)()>(good, "FakePathAtLoad")()),
            folder.path() + ":" + pathBefore);
  EXPECT_EQ(std::string(Probe<const char* (*)()>(good, "FakeDirectoryAtLoad")()), folder.path());
}

TEST_F(LoaderTest, OnlyLibrariesLoadedAfterTheRasterLibrarySeeItsServices) {
  PluginFolder folder;
  // early and late sit in a System subfolder, so the dmg scan finds only raster.dmg; they are
  // loaded directly, before and after it.
  const std::string early = folder.Add("fake_plain", "System/early.pio");
  const std::string raster = folder.Add("fake_raster", "raster.dmg");
  const std::string late = folder.Add("fake_plain", "System/late.pio");
  ModuleNode* moduleMark = LastModule();

  host::LoadPluginLibrary(early);
  host::ScanFolder(folder.path(), "dmg");
  host::LoadPluginLibrary(late);

  // early reports no raster services at Initialize; raster.dmg, and late, which is loaded after
  // it, report them present.
  EXPECT_EQ(Probe<int (*)()>(early, "FakeRasterAtInitialize")(), 0);
  EXPECT_EQ(Probe<int (*)()>(raster, "FakeRasterAtInitialize")(), 1);
  EXPECT_EQ(Probe<int (*)()>(late, "FakeRasterAtInitialize")(), 1);
  // Modules of every kind are registered.
  ASSERT_NE(moduleMark->next, nullptr);
  ASSERT_NE(moduleMark->next->next, nullptr);
  // The first module after the mark is early's, so the second belongs to the raster library.
  EXPECT_EQ(moduleMark->next->next->kind, kModuleKindRasterServices);
}

}  // namespace
}  // namespace velmora
