// The house's floors: which folder's code may include which. A folder includes only
// itself and the folders its row names, so an arrow running back up (a widget reaching
// for the job, the core reaching for a face, a plug-in reaching for the host) fails here
// with the file and the line that adds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The area of a path: its folder, where a folder's subfolders are rooms of their own
// only for the plug-ins, the desktop program and the core's parts.
std::string AreaOf(const std::string& path) {
  std::vector<std::string> parts;
  for (const auto& part : fs::path(path)) parts.push_back(part.string());
  if (parts.size() < 2) return parts.empty() ? "" : parts[0];
  const std::string& top = parts[0];
  if (top == "host") return parts[1] == "abi" ? "host/abi" : "host";
  if (top == "plugins") return "plugins/" + parts[1];
  if (top == "app") {
    static const std::set<std::string> rooms = {"batch", "cli", "job", "metadata", "gui"};
    if (parts.size() == 2 || rooms.count(parts[1]) == 0) return "app";
    if (parts[1] == "gui" && parts.size() > 3) return "app/gui/" + parts[2];
    return "app/" + parts[1];
  }
  return top;
}

// What each area may include besides itself. The core (`app`) is everything below the
// two faces that is not a plug-in.
const std::map<std::string, std::set<std::string>>& Allowed() {
  static const std::set<std::string> kCore = {"host/abi", "host", "plugins/common", "imaging",
                                              "app/metadata", "app"};
  static const std::map<std::string, std::set<std::string>> table = [] {
    std::map<std::string, std::set<std::string>> t;
    t["host/abi"] = {};
    t["plugins/common"] = {"host/abi"};
    for (const char* plugin : {"plugins/rasterkit", "plugins/gif", "plugins/mpeg", "plugins/avi"})
      t[plugin] = {"host/abi", "plugins/common"};
    t["plugins/formats"] = {"host/abi", "plugins/common", "plugins/rasterkit"};
    t["host"] = {"host/abi"};
    t["imaging"] = {"host/abi", "host", "plugins/common"};
    t["app/metadata"] = {"host/abi", "host", "plugins/common"};
    t["app"] = kCore;
    t["app/batch"] = kCore;
    t["app/job"] = kCore;
    t["app/job"].insert("app/batch");
    t["app/cli"] = t["app/job"];
    t["app/cli"].insert({"app/job", "plugins/gif"});
    // The desktop program: own controls know pictures and drawing, not the job.
    const std::set<std::string> drawing = {"host/abi", "host", "imaging"};
    t["app/gui/framework"] = drawing;
    t["app/gui/controls"] = drawing;
    t["app/gui/controls"].insert("app/gui/framework");
    t["app/gui/skin"] = t["app/gui/controls"];
    std::set<std::string> views = kCore;
    views.insert({"app/gui/framework", "app/gui/controls", "app/gui/skin"});
    t["app/gui/previews"] = views;
    t["app/gui/editors"] = views;
    t["app/gui/editors"].insert("app/gui/previews");
    std::set<std::string> windows = views;
    windows.insert({"app/gui/previews", "app/gui/editors", "app/batch", "app/job"});
    for (const char* room : {"app/gui", "app/gui/watermarks", "app/gui/main"}) t[room] = windows;
    t["app/gui/main"].insert("app/gui");
    return t;
  }();
  return table;
}

// The one arrow kept on purpose: the host's drawing services use the raster kit's
// compositing rather than a second copy of it.
const std::set<std::pair<std::string, std::string>> kKeptArrows = {
    {"host/drawing_services.cpp", "host/abi/alpha_over.h"}};

struct Include {
  std::string file;
  int line;
  std::string target;
};

std::vector<Include> IncludesUnder(const fs::path& root, const std::string& folder) {
  std::vector<Include> found;
  static const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch match;
      if (std::regex_search(text, match, include) && match[1].str().find('/') != std::string::npos)
        found.push_back({fs::relative(entry.path(), root).generic_string(), line, match[1].str()});
    }
  }
  return found;
}

TEST(IncludeRules, EveryIncludeGoesToItsOwnAreaOrOneBelow) {
  const fs::path root = VELMORA_SOURCE_DIR;
  std::vector<std::string> wrong;
  size_t seen = 0;
  for (const char* folder : {"host", "plugins", "imaging", "app"}) {
    for (const Include& inc : IncludesUnder(root, folder)) {
      // Generated headers (the version, the site's addresses) belong to their includer.
      if (!fs::exists(root / inc.target)) continue;
      ++seen;
      const std::string from = AreaOf(inc.file);
      const std::string to = AreaOf(inc.target);
      if (from == to) continue;
      const auto row = Allowed().find(from);
      if (row == Allowed().end()) {
        wrong.push_back(inc.file + ": area " + from + " has no row in the table");
      } else if (row->second.count(to) == 0) {
        wrong.push_back(inc.file + ":" + std::to_string(inc.line) + " (" + from + ") includes " +
                        inc.target + " (" + to + ")");
      }
    }
  }
  EXPECT_GT(seen, 0u) << "no includes found under " << root;
  for (const auto& line : wrong) ADD_FAILURE() << line;
}

TEST(IncludeRules, AreasFollowTheFolders) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"host/abi/dib_image.h", "host/abi"},
      {"host/drawing_services.cpp", "host"},
      {"plugins/formats/tga/tga_reader.cpp", "plugins/formats"},
      {"app/render_pipeline.cpp", "app"},
      {"app/job/output_formats.h", "app/job"},
      {"app/gui/main_window.cpp", "app/gui"},
      {"app/gui/controls/spin_control.h", "app/gui/controls"},
      {"imaging/watermark/logo.h", "imaging"},
  };
  for (const auto& [path, area] : cases) EXPECT_EQ(AreaOf(path), area) << path;
}

}  // namespace
