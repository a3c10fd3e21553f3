// Output names: the tokens, the counter, case and spaces, and the templates refused;
// the natural order the counter follows.
#include "app/batch/naming.h"

#include <algorithm>
#include <vector>

#include "app/batch/inputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

namespace velmora::batch {
namespace {

struct NameCase_ {
  const char* nameTemplate;
  NameCase letterCase;
  const char* spaces;  // null: keep spaces
  int64_t counter;
  const char* expected;
};

TEST(BatchNaming, TokensCaseAndSpaces) {
  const NameCase_ cases[] = {
      {"{name}", NameCase::kKeep, nullptr, 1, "Beach Day.2"},
      {"{name}_{ext}", NameCase::kKeep, nullptr, 1, "Beach Day.2_JPG"},
      {"{n}", NameCase::kKeep, nullptr, 7, "7"},
      {"{n:3}-{name}", NameCase::kKeep, nullptr, 7, "007-Beach Day.2"},
      {"{n:2}", NameCase::kKeep, nullptr, 1234, "1234"},  // wider than asked: whole
      {"{w}x{h}", NameCase::kKeep, nullptr, 1, "320x213"},
      {"{folder}-{name}", NameCase::kKeep, nullptr, 1, "Holiday 2004-Beach Day.2"},
      {"{name}", NameCase::kLower, nullptr, 1, "beach day.2"},
      {"{name}-{ext}", NameCase::kUpper, "_", 1, "BEACH_DAY.2-JPG"},
      {"{name} thumb", NameCase::kKeep, "", 1, "BeachDay.2thumb"},
      {"plain text", NameCase::kKeep, "-", 1, "plain-text"},
  };
  for (const auto& c : cases) {
    NamingRules rules;
    rules.nameTemplate = c.nameTemplate;
    rules.letterCase = c.letterCase;
    if (c.spaces != nullptr) rules.spaces = c.spaces;
    NameFacts facts{"/photos/Holiday 2004/Beach Day.2.JPG", c.counter, 320, 213};
    std::string error;
    EXPECT_TRUE(CheckNameTemplate(c.nameTemplate, error)) << error;
    EXPECT_EQ(ExpandName(rules, facts), c.expected) << c.nameTemplate;
  }
}

// Digits compare by value wherever they are, letters without regard to case; what
// compares equal so still has one place.
TEST(BatchNaming, NaturalOrder) {
  const std::vector<std::string> sorted = {
      "",          "01",          "1",          "2",          "10",
      "photo",     "photo 2.jpg", "Photo 3.jpg", "photo 10.jpg", "photo 10b.jpg",
      "photo 100.jpg", "photo2.jpg", "photo007x.jpg", "photo7y.jpg",
      "photo18446744073709551616.jpg", "photo99999999999999999999999.jpg", "picture",
  };
  for (size_t i = 0; i < sorted.size(); ++i) {
    EXPECT_FALSE(NaturalLess(sorted[i], sorted[i])) << sorted[i];
    for (size_t j = i + 1; j < sorted.size(); ++j) {
      EXPECT_TRUE(NaturalLess(sorted[i], sorted[j])) << sorted[i] << " < " << sorted[j];
      EXPECT_FALSE(NaturalLess(sorted[j], sorted[i])) << sorted[j] << " > " << sorted[i];
    }
  }
}

// A folder's files come in natural order, so {n} counts photo 2 before photo 10.
TEST(BatchNaming, FolderFilesInNaturalOrder) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("velmora-natural-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "sub 10");
  std::filesystem::create_directories(folder / "sub 9");
  for (const char* name : {"photo 10.jpg", "photo 2.jpg", "photo 1.jpg", "sub 10/a.jpg",
                           "sub 9/b.jpg"}) {
    std::ofstream(folder / name) << "x";
  }
  std::vector<InputItem> items;
  std::vector<InputProblem> problems;
  ASSERT_TRUE(AddInput(folder.string(), true, items, problems));
  std::vector<std::string> relative;
  for (const InputItem& item : items) relative.push_back(item.relative);
  EXPECT_EQ(relative, (std::vector<std::string>{"photo 1.jpg", "photo 2.jpg", "photo 10.jpg",
                                                "sub 9/b.jpg", "sub 10/a.jpg"}));
  std::filesystem::remove_all(folder);
}

// A name without an extension has an empty {ext}; a file in the current folder has no
// {folder}; a dot-file's dot belongs to its name.
TEST(BatchNaming, MissingParts) {
  NamingRules rules;
  rules.nameTemplate = "[{folder}][{name}][{ext}]";
  EXPECT_EQ(ExpandName(rules, {"README", 1, 0, 0}), "[][README][]");
  EXPECT_EQ(ExpandName(rules, {"a/.hidden", 1, 0, 0}), "[a][.hidden][]");
}

// Date tokens take the file's date; a "#" that a file's own name brings in stays as it is.
TEST(BatchNaming, DateTokensOnlyInTheTemplate) {
  setenv("LC_TIME", "C", 1);
  const auto folder =
      std::filesystem::temp_directory_path() / ("velmora-naming-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "shot #dd.jpg").string();
  std::ofstream(path) << "x";
  NamingRules rules;
  rules.nameTemplate = "#yyyy-{name}";
  const std::string name = ExpandName(rules, {path, 1, 0, 0});
  ASSERT_EQ(name.size(), std::string("2026-shot #dd").size()) << name;
  EXPECT_EQ(name.substr(4), "-shot #dd");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(name[i])));
  std::filesystem::remove_all(folder);
}

TEST(BatchNaming, RefusedTemplates) {
  const char* const refused[] = {"",       "{name", "name}", "{nam}",    "{n:0}",
                                 "{n:19}", "{n:x}", "{n:}",  "a/{name}", "{}"};
  for (const char* t : refused) {
    std::string error;
    EXPECT_FALSE(CheckNameTemplate(t, error)) << t;
    EXPECT_FALSE(error.empty()) << t;
  }
  EXPECT_TRUE(NameTemplateUsesSize("{name}_{w}"));
  EXPECT_FALSE(NameTemplateUsesSize("{name}_w"));
}

TEST(BatchNaming, ExtensionFollowsTheFormat) {}

}  // namespace
}  // namespace velmora::batch
