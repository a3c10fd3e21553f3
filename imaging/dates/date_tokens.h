// Date tokens in watermark texts ("#yyyy", "#MMMM", "#dd", ...): replaced by the parts of
// the current date or of the source file's creation date, written in the user's locale
// (LC_TIME from the environment). Dates are calendar dates in UTC.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::imaging::dates {

// A broken-down UTC time. All zero means "no date": every token then expands to "".
struct SystemTime {
  int32_t year = 0;
  int32_t month = 0;      // 1..12
  int32_t dayOfWeek = 0;  // 0 = Sunday
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t milliseconds = 0;
};

using Clock = std::function<std::chrono::system_clock::time_point()>;
std::chrono::system_clock::time_point SystemClockNow();

SystemTime ToUtcSystemTime(std::chrono::system_clock::time_point when);

// When the file at `path` was created: its birth time where the file system keeps one,
// else its modification time. None when it cannot be opened for reading.
std::optional<std::chrono::system_clock::time_point> FileCreationTime(const std::string& path);

// Where the program finds the date a file's picture was taken (its EXIF date). Set once
// at start-up; the imaging code itself reads no metadata.
using DateTakenReader =
    std::optional<std::chrono::system_clock::time_point> (*)(const std::string& path);
void SetDateTakenReader(DateTakenReader reader);

// The file's date for the date tokens: the date its picture was taken where the file
// records it (a copied photo's birth time is the day it was copied), else
// FileCreationTime.
std::optional<std::chrono::system_clock::time_point> FileDate(const std::string& path);

// One date picture ("yyyy", "yy", "y", "MMMM", "MMM", "MM", "M", "dddd", "ddd", "dd",
// "d") of `date` in the LC_TIME locale; "" when the date is not a valid calendar date or
// the picture is unknown.
std::string FormatDatePicture(const SystemTime& date, std::string_view picture);

// Where the date comes from (the settings' dateSource).
inline constexpr int32_t kDateSourceFile = 0;
inline constexpr int32_t kDateSourceNow = 1;

// `text` with every token replaced, longest token of each letter first and each token
// everywhere before the next. Any date source other than 1 uses the file's date.
std::string ExpandDateTokens(std::string_view text, const std::string& sourcePath,
                             int32_t dateSource, const Clock& now = SystemClockNow);

// The ready-made templates of the Insert Date list, in list order.
inline constexpr std::array<std::string_view, 12> kDateTemplates = {
    "#M.#d",           "#MM.#dd",  "#M.#d.#yy", "#MM.#dd.#yy",
    "#MM.#dd.#yyyy",   "#dd-#MMM", "#dd-#MMMM", "#dd-#MMM-#yy",
    "#dd-#MMMM-#yyyy", "#MMM-#dd", "#MMMM-#dd", "#MMMM #dd, #yyyy"};

}  // namespace velmora::imaging::dates
