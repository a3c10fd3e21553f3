// Date tokens: order of replacement, the date's source, the locale, UTC.
#include "imaging/dates/date_tokens.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace velmora::imaging::dates {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

// Saves and restores an environment variable around a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
    tzset();
  }
  ~ScopedEnv() {
    had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_);
    tzset();
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

Clock FixedClock(std::chrono::system_clock::time_point when) {
  return [when] { return when; };
}

// Friday, 5 March 2004, mid-morning UTC.
const auto kMarch5 = sys_days{std::chrono::year{2004} / 3 / 5} + 9h + 30min;

std::string ExpandNow(std::string_view text, std::chrono::system_clock::time_point when) {
  return ExpandDateTokens(text, "", kDateSourceNow, FixedClock(when));
}

TEST(DateTokens, EveryTokenInTheCLocale) {
  ScopedEnv locale("LC_ALL", "C");
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Made #MMMM #d, #yyyy", "Made March 5, 2004"},
      {"#yyyy|#yy|#y", "2004|04|4"},
      {"#MMMM|#MMM|#MM|#M", "March|Mar|03|3"},
      {"#dddd|#ddd|#dd|#d", "Friday|Fri|05|5"},
      // Longest first: "#MMMMM" is the month name and an "M"; "#yyy" is "#yy" and a "y".
      {"#MMMMM", "MarchM"},
      {"#yyy", "04y"},
      {"#ddddd", "Fridayd"},
      // Tokens are case-sensitive and need their "#".
      {"#mm #D yyyy ##d #", "#mm #D yyyy #5 #"},
      {"no tokens", "no tokens"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandNow(c.text, kMarch5), c.expected) << c.text;
}

TEST(DateTokens, TemplatesInListOrder) {
  ScopedEnv locale("LC_ALL", "C");
  const char* expected[] = {"3.5",           "03.05",  "3.5.04",   "03.05.04",
                            "03.05.2004",    "05-Mar", "05-March", "05-Mar-04",
                            "05-March-2004", "Mar-05", "March-05", "March 05, 2004"};
  ASSERT_EQ(kDateTemplates.size(), 12u);
  for (size_t i = 0; i < kDateTemplates.size(); ++i) {
    EXPECT_EQ(ExpandNow(kDateTemplates[i], kMarch5), expected[i]) << kDateTemplates[i];
  }
}

TEST(DateTokens, NamesFollowTheTimeLocale) {
  // Only where the locale is installed; C.UTF-8 always is and speaks English.
  if (newlocale(LC_TIME_MASK, "de_DE.UTF-8", static_cast<locale_t>(0)) == nullptr) {
    GTEST_SKIP() << "de_DE.UTF-8 not installed";
  }
  ScopedEnv locale("LC_ALL", "de_DE.UTF-8");
  EXPECT_EQ(ExpandNow("#dddd, #d. #MMMM", kMarch5), "Freitag, 5. M\xC3\xA4rz");
}

TEST(DateTokens, CurrentDateIsTheUtcDate) {
  ScopedEnv locale("LC_ALL", "C");
  // 23:30 UTC on 5 March is already 6 March in Tokyo and still 5 March in Honolulu.
  const auto lateEvening = sys_days{std::chrono::year{2004} / 3 / 5} + 23h + 30min;
  const auto justAfterMidnight = sys_days{std::chrono::year{2004} / 3 / 6} + 0h + 0min + 1s;
  for (const char* zone : {"Asia/Tokyo", "Pacific/Honolulu", "UTC"}) {
    ScopedEnv tz("TZ", zone);
    EXPECT_EQ(ExpandNow("#yyyy-#MM-#dd", lateEvening), "2004-03-05") << zone;
    EXPECT_EQ(ExpandNow("#yyyy-#MM-#dd", justAfterMidnight), "2004-03-06") << zone;
  }
  // Before 1970 and at the turn of the year.
  EXPECT_EQ(ExpandNow("#d.#M.#yyyy #ddd", sys_days{std::chrono::year{1969} / 12 / 31} + 23h),
            "31.12.1969 Wed");
  EXPECT_EQ(ExpandNow("#dddd", sys_days{std::chrono::year{2000} / 2 / 29}), "Tuesday");
}

class FileDate : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("velmora-dates-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path folder_;
};

TEST_F(FileDate, UnreadableFileExpandsEveryTokenToNothing) {
  ScopedEnv locale("LC_ALL", "C");
  const std::string missing = (folder_ / "missing.jpg").string();
  EXPECT_EQ(ExpandDateTokens("#MMMM #dd, #yyyy", missing, kDateSourceFile), " , ");
  EXPECT_EQ(ExpandDateTokens("#d#M#yy", missing, kDateSourceFile), "");
  EXPECT_EQ(ExpandDateTokens("Ann #d", missing, kDateSourceFile), "Ann ");
  EXPECT_EQ(ExpandDateTokens("#d", folder_.string(), kDateSourceFile), "") << "a folder";
}

TEST_F(FileDate, CreationTimeNotModificationTime) {
  ScopedEnv locale("LC_ALL", "C");
  const std::string path = (folder_ / "photo.jpg").string();
  std::ofstream(path) << "x";
  // Move the modification time back to 2004; the creation time stays today.
  const timespec times[2] = {{1078479000, 0}, {1078479000, 0}};  // 5 March 2004, 09:30 UTC
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct statx status {};
  ASSERT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status), 0);
  const auto created = FileCreationTime(path);
  ASSERT_TRUE(created.has_value());
  if ((status.stx_mask & STATX_BTIME) == 0) {
    // The file system keeps no birth time: the modification time stands in.
    EXPECT_EQ(ExpandDateTokens("#yyyy-#MM-#dd", path, kDateSourceFile), "2004-03-05");
    return;
  }
  const std::string today = ExpandNow("#yyyy-#MM-#dd", std::chrono::system_clock::now());
  const std::string fileDay = ExpandDateTokens("#yyyy-#MM-#dd", path, kDateSourceFile);
  EXPECT_NE(fileDay, "2004-03-05");
  // Written a moment ago: today, or yesterday when the test straddles midnight UTC.
  const std::string yesterday = ExpandNow("#yyyy-#MM-#dd", std::chrono::system_clock::now() - 1min);
  EXPECT_TRUE(fileDay == today || fileDay == yesterday) << fileDay;
}

TEST(DateTokens, InvalidRecordsFormatToNothing) {
  EXPECT_EQ(FormatDatePicture(SystemTime{}, "yyyy"), "");
  EXPECT_EQ(FormatDatePicture(SystemTime{2003, 2, 0, 29}, "d"), "") << "29 February 2003";
  EXPECT_EQ(FormatDatePicture(SystemTime{2004, 2, 0, 29}, "d"), "29");
  EXPECT_EQ(FormatDatePicture(SystemTime{2004, 2, 0, 29}, "Q"), "");
}

}  // namespace
}  // namespace velmora::imaging::dates
