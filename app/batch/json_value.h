// A small, strict JSON reader and writer helpers for job files and manifests. The
// reader takes RFC 8259 text only (no comments, no trailing commas, no duplicate keys),
// keeps the order of an object's members and refuses documents nested deeper than 64
// levels or larger than 4 MiB.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::batch {

class JsonValue {
 public:
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::kNull; }
  bool IsBool() const { return kind_ == Kind::kBool; }
  bool IsNumber() const { return kind_ == Kind::kNumber; }
  bool IsString() const { return kind_ == Kind::kString; }
  bool IsArray() const { return kind_ == Kind::kArray; }
  bool IsObject() const { return kind_ == Kind::kObject; }

  bool AsBool() const { return boolean_; }
  double AsNumber() const { return number_; }
  // A number as it was written ("12", "0.5"); a string's text.
  const std::string& Text() const { return text_; }
  const std::vector<JsonValue>& Items() const { return items_; }
  const std::vector<std::pair<std::string, JsonValue>>& Members() const { return members_; }
  // The member called `key`, or null.
  const JsonValue* Find(const std::string& key) const;

 private:
  friend class JsonParser;
  Kind kind_ = Kind::kNull;
  bool boolean_ = false;
  double number_ = 0;
  std::string text_;
  std::vector<JsonValue> items_;
  std::vector<std::pair<std::string, JsonValue>> members_;
};

// False with `error` ("line 3: ...") when `text` is not one JSON document.
bool ParseJson(const std::string& text, JsonValue& value, std::string& error);

// `text` as a JSON string literal, quotes included.
std::string JsonQuote(const std::string& text);

}  // namespace velmora::batch
