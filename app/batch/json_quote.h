// Text as a JSON string literal, for the lines and lists the programs write (manifests,
// progress lines, info --json, job files).
#pragma once

#include <string>

namespace velmora::batch {

// `text` as a JSON string literal, quotes included.
std::string JsonQuote(const std::string& text);

}  // namespace velmora::batch
