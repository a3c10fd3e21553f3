/*
 * Replaces '#'-prefixed date tokens in text with parts of one date, taken either from the clock or
 * from the source file. The file date comes from an optionally installed date-taken reader,
 * falling back to the file's birth time or, when the filesystem reports none, its modification
 * time. The instant is converted to UTC calendar fields. Numbers are formatted directly, while
 * month and day names go through strftime_l in the environment's LC_TIME locale.
 */
#include "imaging/dates/date_tokens.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>

namespace velmora::imaging::dates {
namespace {

// Tokens in replacement order: the longer token of each letter first.
constexpr std::array<std::string_view, 11> kTokenOrder = {
    "yyyy", "yy", "y", "MMMM", "MMM", "MM", "M", "dddd", "ddd", "dd", "d"};

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Counting the year from month 3 puts the leap day last, so dayOfYear needs no leap test: month
  // 3 day 1 gives (153*0 + 2)/5 = 0, and month 1 day 1 gives (153*10 + 2)/5 = 306.
  year -= month <= 2;
  // The era is floored for negative years because integer division truncates toward zero; each era
  // holds 146097 days.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // kDays is indexed by month - 1, so IsValidDate checks the month before calling this.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The range of dates the system's formatter accepts.
bool IsValidDate(const SystemTime& date) {
  return date.year >= 1601 && date.year <= 30827 && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= DaysInMonth(date.year, date.month);
}

// The LC_TIME locale of the environment, or the C locale when it names none installed.
class TimeLocale {
 public:
  TimeLocale() {
    locale_ = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (locale_ == static_cast<locale_t>(0)) {
      locale_ = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    }
  }
  ~TimeLocale() {
    if (locale_ != static_cast<locale_t>(0)) freelocale(locale_);
  }
  TimeLocale(const TimeLocale&) = delete;
  TimeLocale& operator=(const TimeLocale&) = delete;

  std::string Format(const SystemTime& date, const char* format) const {
    if (locale_ == static_cast<locale_t>(0)) return "";
    // Only the fields the four name formats read are filled: the month for %OB and %Ob, and the
    // weekday for %A and %a.
    std::tm fields{};
    fields.tm_year = date.year - 1900;
    fields.tm_mon = date.month - 1;
    fields.tm_mday = date.day;
    // The remainder keeps the sign, so a negative day count gives -6 to 0. Adding 11 makes the
    // value positive before the last % 7, and 11 ≡ 4 maps day 0 to weekday 4.
    fields.tm_wday = static_cast<int>(((DaysFromCivil(date.year, date.month, date.day) % 7) + 11) %
                                      7);  // 1970-01-01: Thu
    char buffer[256];
    const size_t length = strftime_l(buffer, sizeof buffer, format, &fields, locale_);
    // strftime_l returns 0 when the text does not fit, which yields an empty string.
    return std::string(buffer, length);
  }

 private:
  locale_t locale_;
};

std::string FormatPicture(const TimeLocale& locale, const SystemTime& date,
                          std::string_view picture) {
  if (!IsValidDate(date)) return "";
  char number[16];
  auto numeric = [&](const char* format, int value) {
    std::snprintf(number, sizeof number, format, value);
    return std::string(number);
  };
  if (picture == "yyyy") return numeric("%04d", date.year);
  // Short years are the last two digits, padded for yy and not for y: a year ending in 07 gives 07
  // and 7.
  if (picture == "yy") return numeric("%02d", date.year % 100);
  if (picture == "y") return numeric("%d", date.year % 100);
  if (picture == "MM") return numeric("%02d", date.month);
  if (picture == "M") return numeric("%d", date.month);
  if (picture == "dd") return numeric("%02d", date.day);
  if (picture == "d") return numeric("%d", date.day);
  // Month names stand alone here, so the nominative forms ("%OB") where a language has
  // a separate form for dates.
  if (picture == "MMMM") return locale.Format(date, "%OB");
  if (picture == "MMM") return locale.Format(date, "%Ob");
  if (picture == "dddd") return locale.Format(date, "%A");
  if (picture == "ddd") return locale.Format(date, "%a");
  return "";
}

}  // namespace

std::chrono::system_clock::time_point SystemClockNow() { return std::chrono::system_clock::now(); }

SystemTime ToUtcSystemTime(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto millis = floor<milliseconds>(when.time_since_epoch()).count();
  // Seconds are floored rather than truncated, so milliseconds stay in 0 to 999 for negative
  // times. For example, -1500 ms gives (-2499)/1000 = -2 s and 500 ms.
  const auto seconds = static_cast<time_t>(millis >= 0 ? millis / 1000 : (millis - 999) / 1000);
  std::tm fields{};
  if (gmtime_r(&seconds, &fields) == nullptr) return {};
  SystemTime time;
  time.year = fields.tm_year + 1900;
  time.month = fields.tm_mon + 1;
  time.dayOfWeek = fields.tm_wday;
  time.day = fields.tm_mday;
  time.hour = fields.tm_hour;
  time.minute = fields.tm_min;
  time.second = fields.tm_sec;
  time.milliseconds = static_cast<int32_t>(millis - static_cast<int64_t>(seconds) * 1000);
  return time;
}

std::optional<std::chrono::system_clock::time_point> FileCreationTime(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct statx status {};
  // AT_EMPTY_PATH with an empty path makes statx describe the open descriptor itself.
  const int result = statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME | STATX_TYPE, &status);
  close(fd);
  if (result != 0 || S_ISDIR(status.stx_mode)) return std::nullopt;
  // The birth time is used only when stx_mask reports it; otherwise the modification time is used.
  const struct statx_timestamp& stamp =
      (status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime : status.stx_mtime;
  using namespace std::chrono;
  return system_clock::time_point(
      duration_cast<system_clock::duration>(seconds(stamp.tv_sec) + nanoseconds(stamp.tv_nsec)));
}

namespace {
std::atomic<DateTakenReader> dateTakenReader{nullptr};
}  // namespace

void SetDateTakenReader(DateTakenReader reader) { dateTakenReader.store(reader); }

std::optional<std::chrono::system_clock::time_point> FileDate(const std::string& path) {
  // A reader that returns no date falls back to the file's own time, the same as when no reader is
  // installed.
  if (const DateTakenReader reader = dateTakenReader.load(); reader != nullptr) {
    if (const auto taken = reader(path)) return taken;
  }
  return FileCreationTime(path);
}

std::string FormatDatePicture(const SystemTime& date, std::string_view picture) {
  return FormatPicture(TimeLocale(), date, picture);
}

std::string ExpandDateTokens(std::string_view text, const std::string& sourcePath,
                             int32_t dateSource, const Clock& now) {
  std::string result(text);
  // Text without '#' is returned before any clock or file lookup.
  if (result.find('#') == std::string::npos) return result;

  SystemTime date;
  if (dateSource == kDateSourceNow) {
    date = ToUtcSystemTime(now ? now() : SystemClockNow());
  } else if (const auto created = FileDate(sourcePath)) {
    date = ToUtcSystemTime(*created);
  }

  const TimeLocale locale;
  // Longer tokens go first so that, for example, #yyyy is not read as #y followed by yyy.
  for (std::string_view picture : kTokenOrder) {
    const std::string token = "#" + std::string(picture);
    size_t at = result.find(token);
    if (at == std::string::npos) continue;
    const std::string replacement = FormatPicture(locale, date, picture);
    while (at != std::string::npos) {
      result.replace(at, token.size(), replacement);
      // The search resumes after the inserted text, so a replacement that itself contains the
      // token is not expanded again.
      at = result.find(token, at + replacement.size());
    }
  }
  return result;
}

}  // namespace velmora::imaging::dates
