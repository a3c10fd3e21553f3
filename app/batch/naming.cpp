/*
 * Turns a name template into an output file name for one picture. Split parses the template into
 * literal and token pieces and rejects stray braces, unknown tokens and bad counter widths.
 * CheckNameTemplate, NameTemplateUsesSize and ExpandName each parse the template again through
 * Split, so no parsed state is shared between calls. ExpandName fills each token from the
 * NameFacts and sends only literal pieces through date expansion. It then applies the case rule
 * and then the space replacement to the whole name, in that order, so a replacement string is
 * never recased.
 */
#include "app/batch/naming.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "imaging/dates/date_tokens.h"

namespace velmora::batch {
namespace {

// The tokens of a name template, in the order users see them; {n:WIDTH} is {n} padded.
constexpr const char* kTokens[] = {"name", "ext", "n", "w", "h", "folder"};

// An exact, case-sensitive match against kTokens; a text like "n:3" does not match, because Split
// strips the width before it calls this.
bool IsToken(const std::string& text) {
  return std::find(std::begin(kTokens), std::end(kTokens), text) != std::end(kTokens);
}

// One parsed part of a template: either a literal run with width 0, or a token whose text is a
// name from kTokens. Width is nonzero only for a padded {n}.
struct Piece {
  bool token = false;
  std::string text;  // literal text, or the token's name without braces
  int width = 0;     // {n:WIDTH}
};

// Scans left to right, collecting literal characters until a {, then takes everything up to the
// next } as the token. Braces do not nest: "{a{b}" yields the token text "a{b", which fails as
// unknown. On failure, pieces may still hold what was read so far. Example: "IMG_{n:3}.{ext}"
// gives literal "IMG_", token n with width 3, literal ".", then token ext.
bool Split(const std::string& text, std::vector<Piece>& pieces, std::string& error) {
  pieces.clear();
  std::string literal;
  for (size_t i = 0; i < text.size(); ++i) {
    // A } reached here never closed a token, because i jumps to each token's } after the token is
    // read.
    if (text[i] == '}') {
      error = "a } without its { in the name template";
      return false;
    }
    if (text[i] != '{') {
      literal += text[i];
      continue;
    }
    const size_t close = text.find('}', i);
    if (close == std::string::npos) {
      error = "a { without its } in the name template";
      return false;
    }
    if (!literal.empty()) pieces.push_back({false, literal, 0});
    literal.clear();
    Piece token{true, text.substr(i + 1, close - i - 1), 0};
    // rfind at position 0 is a prefix test. The two-digit limit keeps stoi from overflowing before
    // the 1 to 18 range check; "n:05" passes as width 5.
    if (token.text.rfind("n:", 0) == 0) {
      const std::string digits = token.text.substr(2);
      if (digits.empty() || digits.size() > 2 ||
          !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
          std::stoi(digits) < 1 || std::stoi(digits) > 18) {
        error = "{n:WIDTH} takes a width from 1 to 18";
        return false;
      }
      token.width = std::stoi(digits);
      token.text = "n";
    } else if (!IsToken(token.text)) {
      error = "unknown token {" + token.text + "} in the name template (known: " +
              NameTokensText() + ")";
      return false;
    }
    pieces.push_back(token);
    // The loop's ++i then steps past the }.
    i = close;
  }
  if (!literal.empty()) pieces.push_back({false, literal, 0});
  return true;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of the folder directly holding the file: "a/b/c.jpg" gives "b", while "c.jpg" and
// "/c.jpg" give "". Trailing slashes from a doubled separator are dropped first, so "a/b//c.jpg"
// still gives "b".
std::string ParentName(const std::string& path) {
  std::string folder = path;
  const size_t slash = folder.find_last_of('/');
  if (slash == std::string::npos) return "";
  folder.resize(slash);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return BaseName(folder);
}

}  // namespace

// Built once, on the first call, from kTokens, with {n:WIDTH} listed right after {n}. The returned
// reference stays valid for the rest of the program. Split's unknown-token error embeds this text.
const std::string& NameTokensText() {
  static const std::string text = [] {
    std::string shown;
    for (const char* token : kTokens) {
      if (!shown.empty()) shown += ' ';
      shown += std::string("{") + token + "}";
      if (std::string(token) == "n") shown += " {n:WIDTH}";
    }
    return shown;
  }();
  return text;
}

// The empty and slash checks run before parsing; the parsed pieces are thrown away and only the
// verdict is kept.
bool CheckNameTemplate(const std::string& nameTemplate, std::string& error) {
  if (nameTemplate.empty()) {
    error = "the name template is empty";
    return false;
  }
  if (nameTemplate.find('/') != std::string::npos) {
    error = "the name template may not hold a /";
    return false;
  }
  std::vector<Piece> pieces;
  return Split(nameTemplate, pieces, error);
}

bool NameTemplateUsesSize(const std::string& nameTemplate) {
  std::vector<Piece> pieces;
  std::string error;
  // A template that fails to parse counts as not using the size.
  if (!Split(nameTemplate, pieces, error)) return false;
  return std::any_of(pieces.begin(), pieces.end(),
                     [](const Piece& p) { return p.token && (p.text == "w" || p.text == "h"); });
}

std::string ExpandName(const NamingRules& rules, const NameFacts& facts) {
  std::vector<Piece> pieces;
  std::string error;
  // A template that fails to parse expands to an empty string; CheckNameTemplate is the call that
  // reports why.
  if (!Split(rules.nameTemplate, pieces, error)) return "";
  const std::string file = BaseName(facts.sourcePath);
  const size_t dot = file.find_last_of('.');
  // A leading dot is not an extension: ".profile" gives stem ".profile" with an empty extension,
  // and "a.tar.gz" gives stem "a.tar" with extension "gz".
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? file.substr(0, dot) : file;
  const std::string extension = hasExtension ? file.substr(dot + 1) : "";

  std::string name;
  for (const Piece& piece : pieces) {
    if (!piece.token) {
      // Only literal pieces get date expansion, using the source file's date, so a stem that
      // contains #yyyy is copied unchanged.
      name += imaging::dates::ExpandDateTokens(piece.text, facts.sourcePath, imaging::dates::kDateSourceFile);
    } else if (piece.text == "name") {
      name += stem;
    } else if (piece.text == "ext") {
      name += extension;
    } else if (piece.text == "folder") {
      name += ParentName(facts.sourcePath);
    } else if (piece.text == "w") {
      name += std::to_string(facts.width);
    } else if (piece.text == "h") {
      name += std::to_string(facts.height);
    } else {
      // The sign stays outside the padding: counter -7 with {n:3} gives "-007", and 12 with {n:3}
      // gives "012". A width smaller than the digit count adds no zeros.
      std::string digits = std::to_string(facts.counter < 0 ? -facts.counter : facts.counter);
      if (static_cast<int>(digits.size()) < piece.width) {
        digits.insert(0, static_cast<size_t>(piece.width) - digits.size(), '0');
      }
      name += (facts.counter < 0 ? "-" : "") + digits;
    }
  }
  // Works byte by byte, with each char cast to unsigned char first so that bytes above 127 are
  // valid arguments to tolower and toupper.
  if (rules.letterCase != NameCase::kKeep) {
    for (char& c : name) {
      const unsigned char u = static_cast<unsigned char>(c);
      c = static_cast<char>(rules.letterCase == NameCase::kLower ? std::tolower(u)
                                                                 : std::toupper(u));
    }
  }
  // Runs after the case change, so the replacement keeps its own letter case; an empty replacement
  // deletes the spaces.
  if (rules.spaces) {
    std::string replaced;
    for (const char c : name) {
      if (c == ' ')
        replaced += *rules.spaces;
      else
        replaced += c;
    }
    name = replaced;
  }
  return name;
}

}  // namespace velmora::batch
