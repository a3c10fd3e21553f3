/*
 * Parses JSON text into a JsonValue tree and quotes strings for output. ParseJson resets its
 * outputs and runs a JsonParser, which walks the text with one cursor: Value looks at the next
 * character and calls Object, Array, String, Number or a literal, and Object and Array call Value
 * again one level deeper. Each failure goes through Fail, which keeps only the first message and
 * prefixes its line. JsonQuote goes the other way, turning raw bytes into a string literal, with
 * Utf8SequenceLength deciding which bytes pass unchanged.
 */
#include "app/batch/json_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velmora::batch {

// 4 << 20 bytes is 4 MiB; with kMaxDepth it bounds the work and recursion one document can cause.
constexpr size_t kMaxDocument = size_t{4} << 20;
constexpr int kMaxDepth = 64;

// A linear search in document order; the parser calls it for each new key to refuse duplicates.
const JsonValue* JsonValue::Find(const std::string& key) const {
  for (const auto& [name, value] : members_) {
    if (name == key) return &value;
  }
  return nullptr;
}

class JsonParser {
 public:
  // Holds a reference to the text, so the parser must not outlive the string it was given.
  explicit JsonParser(const std::string& text) : text_(text) {}

  bool Document(JsonValue& value, std::string& error) {
    if (text_.size() > kMaxDocument) return Fail("the document is larger than 4 MiB", error);
    if (!Value(value, 0, error)) return false;
    // Only whitespace may follow the top-level value.
    SkipSpace();
    if (at_ != text_.size()) return Fail("text after the document", error);
    return true;
  }

 private:
  bool Fail(const std::string& what, std::string& error) {
    // Only the first failure is kept, since every caller returns false up the recursion and a
    // later Fail would otherwise overwrite it. The line is one plus the newlines before the
    // cursor.
    if (error.empty()) {
      int line = 1;
      for (size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n';
      error = "line " + std::to_string(line) + ": " + what;
    }
    return false;
  }

  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool Literal(const char* word) {
    const std::string w(word);
    // compare clamps the length to the text, so a word cut off by the end of the text simply fails
    // to match.
    if (text_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }

  bool Value(JsonValue& value, int depth, std::string& error) {
    // Depth counts enclosing containers; the top value has depth 0.
    if (depth > kMaxDepth) return Fail("nested more than 64 levels deep", error);
    SkipSpace();
    if (at_ >= text_.size()) return Fail("the document ends early", error);
    const char c = text_[at_];
    if (c == '{') return Object(value, depth, error);
    if (c == '[') return Array(value, depth, error);
    if (c == '"') {
      value.kind_ = JsonValue::Kind::kString;
      return String(value.text_, error);
    }
    // Both literals set the same kind; the last two bytes read tell them apart, "ue" only for
    // true.
    if (Literal("true") || Literal("false")) {
      value.kind_ = JsonValue::Kind::kBool;
      value.boolean_ = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return true;
    }
    if (Literal("null")) {
      value.kind_ = JsonValue::Kind::kNull;
      return true;
    }
    // Anything else is tried as a number, which reports "expected a value" when no digit follows.
    return Number(value, error);
  }

  bool Number(JsonValue& value, std::string& error) {
    const size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const auto digits = [&] {
      const size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ - from;
    };
    const size_t whole = digits();
    if (whole == 0) return Fail("expected a value", error);
    // A zero may only stand alone: "0" and "-0.5" pass, while "012" and "-012" fail because the
    // first digit is 0 and more than one was read.
    if (whole > 1 && text_[start + (text_[start] == '-')] == '0') {
      return Fail("a number with a leading zero", error);
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (digits() == 0) return Fail("a number without digits after its point", error);
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (digits() == 0) return Fail("a number without digits in its exponent", error);
    }
    value.kind_ = JsonValue::Kind::kNumber;
    value.text_ = text_.substr(start, at_ - start);
    // The written text is kept for Text() while strtod fills the double; "1e999" overflows to
    // infinity and is refused.
    value.number_ = std::strtod(value.text_.c_str(), nullptr);
    if (!std::isfinite(value.number_)) return Fail("a number out of range", error);
    return true;
  }

  static void AppendUtf8(std::string& out, uint32_t code) {
    // Example: é, U+00E9, is below 0x800 and becomes the bytes 0xC3 0xA9.
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool Hex4(uint32_t& code, std::string& error) {
    if (at_ + 4 > text_.size()) return Fail("a cut \\u escape", error);
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[at_++];
      code <<= 4;
      if (h >= '0' && h <= '9') {
        code |= static_cast<uint32_t>(h - '0');
      } else if ((h | 0x20) >= 'a' && (h | 0x20) <= 'f') {
        code |= static_cast<uint32_t>((h | 0x20) - 'a' + 10);
      } else {
        return Fail("a bad \\u escape", error);
      }
    }
    return true;
  }

  bool String(std::string& out, std::string& error) {
    ++at_;  // the opening quote
    out.clear();
    while (true) {
      if (at_ >= text_.size()) return Fail("a string without its closing quote", error);
      // Raw bytes, UTF-8 included, are copied unchanged; only bytes below 0x20 must be escaped.
      const unsigned char c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return Fail("a control character in a string", error);
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_ >= text_.size()) return Fail("a string without its closing quote", error);
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t code = 0;
          if (!Hex4(code, error)) return false;
          if (code >= 0xD800 && code < 0xDC00) {
            uint32_t low = 0;
            if (!Literal("\\u") || !Hex4(low, error) || low < 0xDC00 || low >= 0xE000) {
              return Fail("a lone surrogate in a \\u escape", error);
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code < 0xE000) {
            return Fail("a lone surrogate in a \\u escape", error);
          }
          AppendUtf8(out, code);
          break;
        }
        default:
          return Fail("an unknown escape in a string", error);
      }
    }
  }

  bool Array(JsonValue& value, int depth, std::string& error) {
    ++at_;
    value.kind_ = JsonValue::Kind::kArray;
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    while (true) {
      // Each element is appended first and parsed in place, so a nested tree is never copied.
      value.items_.emplace_back();
      if (!Value(value.items_.back(), depth + 1, error)) return false;
      SkipSpace();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size() && text_[at_] == ']') {
        ++at_;
        return true;
      }
      return Fail("expected , or ] in an array", error);
    }
  }

  bool Object(JsonValue& value, int depth, std::string& error) {
    ++at_;
    value.kind_ = JsonValue::Kind::kObject;
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    while (true) {
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] != '"') return Fail("expected a key in quotes", error);
      std::string key;
      if (!String(key, error)) return false;
      // Duplicates are refused before the value is parsed, so Find's first match is the only one.
      if (value.Find(key) != nullptr) return Fail("the key \"" + key + "\" appears twice", error);
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] != ':') return Fail("expected : after a key", error);
      ++at_;
      value.members_.emplace_back(key, JsonValue{});
      if (!Value(value.members_.back().second, depth + 1, error)) return false;
      SkipSpace();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size() && text_[at_] == '}') {
        ++at_;
        return true;
      }
      return Fail("expected , or } in an object", error);
    }
  }

  const std::string& text_;
  size_t at_ = 0;
};

bool ParseJson(const std::string& text, JsonValue& value, std::string& error) {
  // Both outputs are reset so that Fail, which writes only into an empty error, reports this
  // document's first problem.
  value = JsonValue{};
  error.clear();
  JsonParser parser(text);
  return parser.Document(value, error);
}

namespace {

// Length of the well-formed UTF-8 sequence starting at text[at], or 0 when the bytes
// there are none (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut).
size_t Utf8SequenceLength(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the allowed range of the second byte
  // C0 and C1 could only start overlong two-byte forms, so two-byte leads begin at C2.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    // These bounds on the second byte refuse overlong forms after E0 and the surrogates
    // U+D800–DFFF after ED.
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    // After F0 the second byte must be at least 90 to refuse overlong forms; after F4 at most 8F,
    // keeping the code below U+110000.
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is not well-formed.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
  }
  return length;
}

}  // namespace

// File names are bytes; JSON text is Unicode. Well-formed UTF-8 passes as it is, and a
// byte that is not part of it is written as the character of the same number (so a
// Latin-1 name reads as the user meant it) instead of making the whole output invalid.
std::string JsonQuote(const std::string& text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // Only bytes from 0x80 up can start a multi-byte sequence; a well-formed one is copied as it
    // stands.
    if (c >= 0x80) {
      const size_t length = Utf8SequenceLength(text, at);
      if (length != 0) {
        out.append(text, at, length);
        at += length;
        continue;
      }
    }
    ++at;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          char escaped[8];
          // The six characters of the escape plus the terminator fit the eight-byte buffer.
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace velmora::batch
