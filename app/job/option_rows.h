// How the option rows are declared: a row names the value's type (value_types.h), the
// field of the parsed options it fills, and the job setting it stands for; its parse,
// its application to the settings and its job-file key all follow from those. Rows
// whose value does something else give their own small functions.
//
// Adding an option of the job: one row in the group's *_rows.cpp, for instance
//   Keeps(Row{"--mask-turn", nullptr, kValue, "N", "quarter turns of the mask, 0-3", "0",
//             kForRenderJobs, kStyles},
//         IntRange(0, 3), &RenderOptions::maskTurn, InMask(&imaging::MaskSettings::turn))
// and its field in RenderOptions (or FormatOptions); the help, the parsers, ApplyJobSettings
// and JobFromSettings take it from the table.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/contact_sheet.h"
#include "app/job/batch_options.h"
#include "app/job/option_table.h"
#include "app/job/render_options.h"
#include "app/job/value_types.h"
#include "app/job_settings.h"
#include "imaging/styles/style_settings.h"
#include "imaging/watermark/watermark_settings.h"

namespace velmora::job::rows {

using Row = OptionSpec;
inline constexpr ValueKind kSwitch = ValueKind::kNone;
inline constexpr ValueKind kValue = ValueKind::kRequired;
inline constexpr ValueKind kOptional = ValueKind::kOptional;

// The help's headings, in the order the table gives them.
inline constexpr const char* kOutput = "Output";
inline constexpr const char* kFormats = "Output formats";
inline constexpr const char* kReading = "Reading";
inline constexpr const char* kSize = "Size";
inline constexpr const char* kCrop = "Crop, turns and sharpening";
inline constexpr const char* kStyles = "Style or mask";
inline constexpr const char* kLogo = "Logo watermark";
inline constexpr const char* kText = "Text watermark";
inline constexpr const char* kJob = "Job file";
inline constexpr const char* kBatch = "Batch: inputs, names and lists";
inline constexpr const char* kSheet = "Contact sheet";

// The groups' rows, in the help's order (option_table.cpp joins them).
std::vector<OptionSpec> OutputRows();     // output, formats' settings, reading
std::vector<OptionSpec> SizeCropRows();   // size, crop, turns, sharpening
std::vector<OptionSpec> StyleRows();      // style or mask
std::vector<OptionSpec> WatermarkRows();  // logo and text
std::vector<OptionSpec> BatchRows();      // contact sheet, job file, batch

// Which target a record is, and where it is among the parse targets and in the parsed
// render options.
template <class Owner>
struct Record;
template <>
struct Record<RenderOptions> {
  static constexpr Target kTarget = Target::kRender;
  static RenderOptions& In(const ParseTargets& t) { return *t.render; }
  static const RenderOptions& In(const RenderOptions& o) { return o; }
};
template <>
struct Record<FormatOptions> {
  static constexpr Target kTarget = Target::kFormat;
  static FormatOptions& In(const ParseTargets& t) { return *t.format; }
  static const FormatOptions& In(const RenderOptions& o) { return o.format; }
};
template <>
struct Record<imaging::watermark::WatermarkSettings> {
  static constexpr Target kTarget = Target::kWatermark;
  static imaging::watermark::WatermarkSettings& In(const ParseTargets& t) { return *t.watermark; }
  static const imaging::watermark::WatermarkSettings& In(const RenderOptions& o) {
    return o.watermark;
  }
};
template <>
struct Record<app::SheetSettings> {
  static constexpr Target kTarget = Target::kSheet;
  static app::SheetSettings& In(const ParseTargets& t) { return *t.sheet; }
};
template <>
struct Record<BatchArguments> {
  static constexpr Target kTarget = Target::kBatch;
  static BatchArguments& In(const ParseTargets& t) { return *t.batch; }
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The value read by `type` and handed to `take(record, value)`; "--x takes ..." when it
// is no such value.
template <class Owner, class T, class Take>
Row Parses(Row row, ValueType<T> type, Take take) {
  row.target = Record<Owner>::kTarget;
  const std::string name = row.name;
  row.parse = [name, type, take](const std::string* text, const ParseTargets& targets) {
    const std::optional<T> value = type.parse(text != nullptr ? *text : std::string());
    if (!value) return name + " takes " + type.takes;
    take(Record<Owner>::In(targets), *value);
    return std::string();
  };
  return row;
}

// The value read by `type` into `field` of the parsed options.
template <class Owner, class Field, class T>
Row Into(Row row, ValueType<T> type, Field Owner::*field) {
  return Parses<Owner>(std::move(row), std::move(type),
                       [field](Owner& record, const T& value) { record.*field = value; });
}

// A switch: `field` of the parsed options set to `on`.
template <class Owner, class Field>
Row SwitchInto(Row row, Field Owner::*field, Field on) {
  row.target = Record<Owner>::kTarget;
  row.parse = [field, on](const std::string*, const ParseTargets& targets) {
    Record<Owner>::In(targets).*field = on;
    return std::string();
  };
  return row;
}

// A parse of its own: `take(record, text)` gives the error text or empty.
template <class Owner, class Take>
Row ParsesText(Row row, Take take) {
  row.target = Record<Owner>::kTarget;
  row.parse = [take](const std::string* text, const ParseTargets& targets) {
    return take(Record<Owner>::In(targets), text);
  };
  return row;
}

// A value that is a job setting: read by `type` into `field`, laid onto the setting
// `setting()` points at (an optional field only when given; a plain one always, its
// default included), and written from that setting.
template <class Owner, class Field, class T, class Setting>
Row Keeps(Row row, ValueType<T> type, Field Owner::*field, Setting setting) {
  row = Into(std::move(row), type, field);
  row.apply = [field, setting](const RenderOptions& options) {
    const Field& parsed = Record<Owner>::In(options).*field;
    if constexpr (IsOptional<Field>::value) {
      if (parsed) *setting() = *parsed;
    } else {
      *setting() = parsed;
    }
  };
  row.write = [type, setting]() -> std::optional<JobValue> { return type.write(*setting()); };
  return row;
}

// Whether a switch's setting is on: the value it takes when on, or any other that is
// as much (not) zero.
template <class V>
std::optional<JobValue> SwitchValue(V setting, V on) {
  if ((setting != 0) != (on != 0)) return std::nullopt;
  return JobValue{JobValue::Kind::kSwitch, "true"};
}

// A switch of the render options (a bool) that sets `setting()` to `on` when given.
template <class Setting, class V>
Row Flag(Row row, bool RenderOptions::*field, Setting setting, V on) {
  row = SwitchInto(std::move(row), field, true);
  row.apply = [field, setting, on](const RenderOptions& options) {
    if (options.*field) *setting() = on;
  };
  row.write = [setting, on] { return SwitchValue<V>(*setting(), on); };
  return row;
}

// A switch whose field is the setting's twin: set to `on` when given, and laid onto the
// setting always (off included).
template <class Owner, class Field, class Setting>
Row SwitchKeeps(Row row, Field Owner::*field, Field on, Setting setting) {
  row = SwitchInto(std::move(row), field, on);
  row.apply = [field, setting](const RenderOptions& options) {
    *setting() = Record<Owner>::In(options).*field;
  };
  row.write = [setting, on] { return SwitchValue<Field>(*setting(), on); };
  return row;
}

// Where the settings are: accessors to one field of a settings record.
template <class Field>
auto InOutput(Field app::OutputFormatSettings::*field) {
  return [field] { return &(app::GetOutputFormatSettings()->*field); };
}
template <class Field>
auto InMask(Field imaging::MaskSettings::*field) {
  return [field] { return &(imaging::GetMaskSettings()->*field); };
}
template <class Field>
auto InMarks(Field imaging::watermark::WatermarkSettings::*field) {
  return [field] { return &(imaging::watermark::GetWatermarkSettings()->*field); };
}

// A watermark field: parsed into the options' own record, which is the setting's twin.
template <class Field>
Row Mark(Row row, ValueType<Field> type, Field imaging::watermark::WatermarkSettings::*field) {
  return Keeps(std::move(row), std::move(type), field, InMarks(field));
}
template <class Field>
Row MarkSwitch(Row row, Field imaging::watermark::WatermarkSettings::*field, Field on) {
  return SwitchKeeps(std::move(row), field, on, InMarks(field));
}

}  // namespace velmora::job::rows
