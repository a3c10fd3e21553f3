// The style and mask lists built at start: load order, gaps, and the shipped set.
#include "imaging/styles/style_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <thread>
#include <vector>

#include "tests/styles/style_test_support.h"

namespace velmora::imaging {
namespace {

// Each test starts and ends with both lists emptied, because the Load functions fill lists that
// the Get functions hand back and later tests would otherwise see earlier entries; SetUp also
// stops a test when the staged raster services cannot be loaded.
class StyleLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(styles_test::StagedRaster(), nullptr) << "the staged raster services are missing";
    ClearStyleLibrary();
  }
  void TearDown() override { ClearStyleLibrary(); }
};

// Keeps the text after the last '/': "/x/Styles/rect.tbs" gives "rect.tbs". A path with no '/'
// gives npos from rfind, and npos + 1 wraps to 0, so the whole path comes back.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST_F(StyleLibraryTest, StylesLoadInTheirFixedOrderSkippingMissingFiles) {
  const std::string install = styles_test::MakeTempFolder();
  ASSERT_EQ(mkdir((install + "/Styles").c_str(), 0755), 0);
  // A minimal style: kind 0 and nothing else is still a style that exists.
  for (const char* name : {"crop corners.tbs", "rect.tbs", "other.tbs"}) {
    styles_test::WriteBytes(install + "/Styles/" + name, {0, 0, 0, 0});
  }
  LoadStyles(install);
  std::vector<std::string> names;
  for (const auto& style : GetStyleList()) names.push_back(NameOf(style->path));
  // The order follows the fixed list, not the order the files were written. "other.tbs" is not a
  // listed name and stays out, and listed names with no file leave no empty entry.
  EXPECT_EQ(names, (std::vector<std::string>{"rect.tbs", "crop corners.tbs"}));
}

TEST_F(StyleLibraryTest, MaskListTakesRectangleFirstThenTheNumberedShapesInOrder) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> expected;
  };
  // Numbered shapes are sorted by their number. "shape5.png" and "shape129.png" are left out,
  // while "shape000.png" and "shape128.png" stay. A folder with no "rectangle.png" gets no
  // rectangle entry, and an empty folder gives an empty list.
  const Case cases[] = {
      {{"shape128.png", "shape005.png"}, {"shape005.png", "shape128.png"}},
      {{"shape129.png", "shape5.png", "shape000.png", "rectangle.png", "shape128.png"},
       {"rectangle", "shape000.png", "shape128.png"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // Each case loads into an emptied list, so entries from the cases before it do not carry over.
    ClearStyleLibrary();
    const std::string install = styles_test::MakeTempFolder();
    ASSERT_EQ(mkdir((install + "/Data").c_str(), 0755), 0);
    for (const std::string& file : c.files) styles_test::WriteBytes(install + "/Data/" + file, {1});
    LoadMaskList(install);
    std::vector<std::string> names;
    for (const MaskEntry& entry : GetMaskList()) {
      names.push_back(entry.name);
      // The rectangle entry's name drops ".png" while its path keeps it; every other entry's name
      // is its file name.
      EXPECT_EQ(entry.path,
                install + "/Data/" + (entry.name == "rectangle" ? "rectangle.png" : entry.name));
    }
    EXPECT_EQ(names, c.expected);
  }
}

TEST_F(StyleLibraryTest, ShippedStylesHaveEveryPieceOfEveryPart) {
  LoadStyles(VELMORA_STAGE_DIR);
  ASSERT_EQ(GetStyleList().size(), 4u);
  const char* const expected[] = {"rect.tbs", "srounded.tbs", "rounded.tbs", "crop corners.tbs"};
  for (size_t i = 0; i < 4; ++i) {
    const ThumbnailStyle& style = *GetStyleList()[i];
    SCOPED_TRACE(style.path);
    EXPECT_EQ(NameOf(style.path), expected[i]);
    EXPECT_EQ(style.kind, kStyleKindPieces);
    for (int part = 0; part < kPartsPerStyle; ++part)
      EXPECT_TRUE(style.parts[part].HasAllPieces()) << part;
    // Small enough for the smallest thumbnails the main window allows.
    EXPECT_LT(style.MinimumWidth(), 40);
    EXPECT_LT(style.MinimumHeight(), 40);
  }
}

TEST_F(StyleLibraryTest, ShippedMasksStartWithTheRectangleAndOfferAtLeastFortyShapes) {
  LoadMaskList(VELMORA_STAGE_DIR);
  // 41 entries are the rectangle plus at least forty numbered shapes, and the shape numbered 000
  // comes right after the rectangle.
  ASSERT_GE(GetMaskList().size(), 41u);
  EXPECT_EQ(GetMaskList()[0].name, "rectangle");
  EXPECT_EQ(GetMaskList()[1].name, "shape000.png");
}

// The files are read on the first look at a list, which may come from several batch
// workers at once: every one sees the whole list, read once.
TEST_F(StyleLibraryTest, ListsFirstLookedAtFromSeveralThreadsAreReadOnce) {
  LoadStyles(VELMORA_STAGE_DIR);
  LoadMaskList(VELMORA_STAGE_DIR);
  constexpr int kThreads = 4;
  std::array<size_t, kThreads> styles{}, masks{};
  std::array<const ThumbnailStyle*, kThreads> first{};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      styles[i] = GetStyleList().size();
      masks[i] = GetMaskList().size();
      // Comparing the address of element 0 shows that every thread reads the same style object
      // rather than a list of its own.
      first[i] = GetStyleList().empty() ? nullptr : GetStyleList()[0].get();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(styles[i], 4u);
    EXPECT_GE(masks[i], 41u);
    EXPECT_EQ(first[i], first[0]);
  }
  // Four afterwards shows that the concurrent reads added no second copy of the styles.
  EXPECT_EQ(GetStyleList().size(), 4u);
}

}  // namespace
}  // namespace velmora::imaging
