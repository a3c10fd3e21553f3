/*
 * Joins the groups' rows into one table and reads arguments and help from it. ParseOption finds a
 * row by long name among the targets the caller holds, collects its value and calls the row's
 * parse. ReadCommandLine checks a whole argument list against one command's rows and rewrites it
 * under long names, with the files apart. OptionsHelp prints those rows under their headings.
 */
#include "app/job/option_table.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "app/job/option_rows.h"

namespace velmora::job {

const std::vector<OptionSpec>& OptionTable() {
  // Built on the first call and shared afterwards; the groups' order is the help's order.
  static const std::vector<OptionSpec> table = [] {
    std::vector<OptionSpec> rows;
    for (std::vector<OptionSpec> group :
         {rows::OutputRows(), rows::SizeCropRows(), rows::StyleRows(), rows::WatermarkRows(),
          rows::BatchRows()}) {
      rows.insert(rows.end(), group.begin(), group.end());
    }
    return rows;
  }();
  return table;
}

bool ParseTargets::Has(Target target) const {
  switch (target) {
    case Target::kNone:
      return false;
    case Target::kRender:
      return render != nullptr;
    case Target::kFormat:
      return format != nullptr;
    case Target::kWatermark:
      return watermark != nullptr;
    case Target::kReading:
      return reading;
    case Target::kSheet:
      return sheet != nullptr;
    case Target::kBatch:
      return batch != nullptr;
  }
  return false;
}

OptionResult ParseOption(const std::vector<std::string>& args, size_t& index,
                         const ParseTargets& targets, std::string& error) {
  std::string name = args[index];
  std::optional<std::string> value;
  // Only a long option splits, at its first '=', so "--a=b=c" gives --a with the value "b=c".
  if (const size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != name.npos) {
    value = name.substr(equals + 1);
    name.erase(equals);
  }
  const auto row = std::find_if(
      OptionTable().begin(), OptionTable().end(),
      [&](const OptionSpec& r) { return r.parse && targets.Has(r.target) && name == r.name; });
  if (row == OptionTable().end()) return OptionResult::kNotMine;
  switch (row->value) {
    case ValueKind::kNone:
      if (value) {
        error = name + " takes no value";
        return OptionResult::kError;
      }
      break;
    case ValueKind::kOptional:
      break;
    case ValueKind::kRequired:
      if (!value) {
        if (index + 1 >= args.size()) {
          error = name + " needs a value";
          return OptionResult::kError;
        }
        // The next argument is the value, and index moves onto it so the caller resumes after it.
        value = args[++index];
      }
      break;
  }
  // A row's parse returns empty on success; an optional value not given reaches it as nullptr.
  error = row->parse(value ? &*value : nullptr, targets);
  return error.empty() ? OptionResult::kConsumed : OptionResult::kError;
}

namespace {

// The first row in table order whose command bits include the command and whose long or short name
// matches.
const OptionSpec* Find(const std::string& name, uint32_t command) {
  for (const OptionSpec& spec : OptionTable()) {
    if ((spec.commands & command) == 0) continue;
    if (name == spec.name || (spec.shortName != nullptr && name == spec.shortName)) return &spec;
  }
  return nullptr;
}

// With every command bit set, any row matches, which tells an option of another command from an
// unknown one.
bool KnownElsewhere(const std::string& name) { return Find(name, ~uint32_t{0}) != nullptr; }

}  // namespace

bool ReadCommandLine(const std::vector<std::string>& args, uint32_t command, CommandLine& line,
                     std::string& error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-", an empty argument, anything without a leading dash, and everything after "--"
    // are files.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      line.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      line.help = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool hasValue = false;
    if (const size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != arg.npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      hasValue = true;
    } else if (arg.rfind("--", 0) != 0 && arg.size() > 2) {
      // "-oFILE": a short name with its value attached.
      name = arg.substr(0, 2);
      value = arg.substr(2);
      hasValue = true;
    }
    const OptionSpec* spec = Find(name, command);
    if (spec == nullptr) {
      error = KnownElsewhere(name) ? name + " does not apply to this command"
                                   : "unknown option " + name;
      return false;
    }
    switch (spec->value) {
      case ValueKind::kNone:
        if (hasValue) {
          error = std::string(spec->name) + " takes no value";
          return false;
        }
        // Options are recorded under their long name whatever name was typed: a switch alone, an
        // optional value joined as "name=value", a required value as a second element.
        line.options.push_back(spec->name);
        break;
      case ValueKind::kOptional:
        line.options.push_back(hasValue ? std::string(spec->name) + "=" + value : spec->name);
        break;
      case ValueKind::kRequired:
        if (!hasValue) {
          if (i + 1 >= args.size()) {
            error = std::string(spec->name) + " needs a value";
            return false;
          }
          value = args[++i];
        }
        line.options.push_back(spec->name);
        line.options.push_back(value);
        break;
    }
  }
  return true;
}

std::string OptionsHelp(uint32_t command) {
  std::ostringstream out;
  const char* group = nullptr;
  for (const OptionSpec& spec : OptionTable()) {
    if ((spec.commands & command) == 0) continue;
    // A heading is printed whenever a row's group differs from the row printed before it.
    if (group == nullptr || std::string(group) != spec.group) {
      group = spec.group;
      out << "\n" << group << ":\n";
    }
    std::string left = "  ";
    left += spec.shortName != nullptr ? std::string(spec.shortName) + ", " : "    ";
    left += spec.name;
    if (spec.value == ValueKind::kRequired) left += std::string(" ") + spec.valueName;
    if (spec.value == ValueKind::kOptional) left += std::string("[=") + spec.valueName + "]";
    std::string text = spec.help;
    if (spec.defaultText != nullptr) text += std::string(" (default ") + spec.defaultText + ")";
    constexpr size_t kColumn = 30;
    out << left;
    // A left part of 19 characters is padded to column 30; one of 29 or more moves the help to the
    // next line, indented 30.
    if (left.size() + 2 > kColumn) {
      out << "\n" << std::string(kColumn, ' ');
    } else {
      out << std::string(kColumn - left.size(), ' ');
    }
    // Wrapped at word ends to stay within 79 columns.
    size_t column = kColumn;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(' ', start);
      if (end == std::string::npos) end = text.size();
      const size_t length = end - start;
      // A word that would pass column 79 starts a new indented line: at column 75 a five-letter
      // word needs 81 and wraps. The first word on a line never wraps, however long.
      if (column > kColumn && column + 1 + length > 79) {
        out << "\n" << std::string(kColumn, ' ');
        column = kColumn;
      } else if (column > kColumn) {
        out << ' ';
        ++column;
      }
      out << text.substr(start, length);
      column += length;
      start = end + 1;
    }
    out << "\n";
  }
  return out.str();
}

}  // namespace velmora::job
