// Output names of a batch: a template with the tokens {name} (the original name without
// its extension), {ext} (the original extension without the dot), {n} or {n:WIDTH} (a
// counter, zero-padded to WIDTH digits), {w} and {h} (the output size), {folder} (the
// name of the source's folder) and the date tokens of watermark texts (#yyyy, #MM, ...,
// for the source file's date); then lower or upper case and a replacement for spaces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::batch {

enum class NameCase { kKeep, kLower, kUpper };

struct NamingRules {
  std::string nameTemplate = "{name}";
  int64_t counterStart = 1;
  int64_t counterStep = 1;
  NameCase letterCase = NameCase::kKeep;
  std::optional<std::string> spaces;  // replaces every space when set
};

// What a name may be made of, for one picture.
struct NameFacts {
  std::string sourcePath;
  int64_t counter = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// False with `error` for an unknown token, an unclosed brace, a bad counter width or a
// "/" (names are names, not folders).
bool CheckNameTemplate(const std::string& nameTemplate, std::string& error);

// The tokens a template may hold, as shown to users: "{name} {ext} {n} {n:WIDTH} {w} {h}
// {folder}". The date tokens come on top.
const std::string& NameTokensText();

// Whether the template needs the output size ({w} or {h}).
bool NameTemplateUsesSize(const std::string& nameTemplate);

// The name without its extension. Date tokens are expanded only in the template's own
// text, never inside a file's name that a token brought in.
std::string ExpandName(const NamingRules& rules, const NameFacts& facts);

}  // namespace velmora::batch
