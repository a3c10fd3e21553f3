// The rows of the logo and text watermarks. They parse into the options' watermark
// record, the twin of the one the watermark dialogs edit.
#include "app/job/option_rows.h"

namespace velmora::job::rows {
namespace {

using imaging::watermark::WatermarkSettings;

// X,Y into two fields.
Row Offset(Row row, int32_t WatermarkSettings::*x, int32_t WatermarkSettings::*y) {
  // The offsets value type both parses the X,Y text and formats the pair back, so reading and
  // writing a job use the same form.
  const ValueType<std::pair<int32_t, int32_t>> offsets = Offsets();
  row = Parses<WatermarkSettings>(std::move(row), offsets,
                                  [x, y](WatermarkSettings& marks, const auto& xy) {
                                    // With --logo-offset 5,12 the pair's first value, 5, goes to
                                    // the field x points at, and 12 goes to the field y points at.
                                    marks.*x = xy.first;
                                    marks.*y = xy.second;
                                  });
  // Apply copies the parsed pair from the options' record into the record GetWatermarkSettings
  // returns; write below reads that process-wide record, not the options.
  row.apply = [x, y](const RenderOptions& options) {
    WatermarkSettings* marks = imaging::watermark::GetWatermarkSettings();
    marks->*x = options.watermark.*x;
    marks->*y = options.watermark.*y;
  };
  row.write = [offsets, x, y]() -> std::optional<JobValue> {
    // This is read when the job is written, so the job reflects whatever was last set in the
    // process-wide record.
    const WatermarkSettings& marks = *imaging::watermark::GetWatermarkSettings();
    return offsets.write({marks.*x, marks.*y});
  };
  return row;
}

// Text that a job leaves out when there is none.
Row OmittedWhenEmpty(Row row) {
  // Wraps the row's existing writer, so the row given must already carry one; an empty text
  // becomes no value, and a writer that already gave none passes through.
  row.write = [write = row.write]() -> std::optional<JobValue> {
    std::optional<JobValue> value = write();
    if (value && value->text.empty()) return std::nullopt;
    return value;
  };
  return row;
}

}  // namespace

// Most rows come from Mark with a value type and one member pointer; the logo and margins rows are
// built ahead so their parse, apply and write can be set by hand before they join the list.
std::vector<OptionSpec> WatermarkRows() {
  namespace wm = imaging::watermark;

  // The logo passes through OmittedWhenEmpty, so a job with no logo carries no --logo entry at
  // all.
  Row logo = OmittedWhenEmpty(
      Mark(Row{"--logo", nullptr, kValue, "FILE", "stamp this picture or icon (.ico)", nullptr,
               kForRenderJobs, kLogo},
           AnyText(), &WatermarkSettings::logoPath));
  // Replaces the row's parse: the text is stored even when it is empty, and only then is an empty
  // name refused with a message; a non-empty name gives an empty result.
  logo.parse = [](const std::string* text, const ParseTargets& targets) -> std::string {
    targets.watermark->logoPath = *text;
    return text->empty() ? "--logo needs a file name" : "";
  };

  // Margins parse four numbers in the L,R,T,B order the help shows; the default 6,6,3,2 gives left
  // 6, right 6, top 3 and bottom 2.
  const ValueType<std::array<int32_t, 4>> margins = Margins();
  Row marginsRow = Parses<WatermarkSettings>(
      Row{"--margins", nullptr, kValue, "L,R,T,B", "box margins, L and R 0-100, T and B 0-30",
          "6,6,3,2", kForRenderJobs, kText},
      margins, [](WatermarkSettings& marks, const std::array<int32_t, 4>& m) {
        // The comma operator makes each line two plain assignments, taken in array order.
        marks.marginLeft = m[0], marks.marginRight = m[1];
        marks.marginTop = m[2], marks.marginBottom = m[3];
      });
  marginsRow.apply = [](const RenderOptions& options) {
    // Only the four margins are copied, and the rest of the process-wide record stays as it was.
    WatermarkSettings* marks = wm::GetWatermarkSettings();
    const WatermarkSettings& given = options.watermark;
    marks->marginLeft = given.marginLeft, marks->marginRight = given.marginRight;
    marks->marginTop = given.marginTop, marks->marginBottom = given.marginBottom;
  };
  // Write reads the four margins in the same order the parser fills them, so a written job parses
  // back to the same record.
  marginsRow.write = [margins]() -> std::optional<JobValue> {
    const WatermarkSettings& marks = *wm::GetWatermarkSettings();
    return margins.write(
        {marks.marginLeft, marks.marginRight, marks.marginTop, marks.marginBottom});
  };

  // The list runs through the logo rows, then the text rows. Each switch is paired with a value: 1
  // for --logo-emboss and --fit-width, and 0 for --no-text-box and --square-ends, which target
  // backgroundEnabled and roundCorners.
  return {
      logo,
      Mark(Row{"--logo-anchor", nullptr, kValue, "A",
               "Center, Left-Top, Right-Top, Left-Bottom, Right-Bottom, Bottom-Center, "
               "Top-Center or 0-6",
               "Right-Bottom", kForRenderJobs, kLogo},
           Anchor(), &WatermarkSettings::logoAnchor),
      Offset(Row{"--logo-offset", nullptr, kValue, "X,Y", "pixels inwards from the anchor", "10,10",
                 kForRenderJobs, kLogo},
             &WatermarkSettings::logoOffsetX, &WatermarkSettings::logoOffsetY),
      Mark(Row{"--logo-opacity", nullptr, kValue, "P", "opacity 0-100 percent", "80",
               kForRenderJobs, kLogo},
           IntRange(0, 100), &WatermarkSettings::logoOpacity),
      MarkSwitch(Row{"--logo-emboss", nullptr, kSwitch, nullptr, "press the logo in as a relief",
                     nullptr, kForRenderJobs, kLogo},
                 &WatermarkSettings::logoEmboss, 1),
      Mark(Row{"--logo-icon", nullptr, kValue, "N", "entry of an icon logo", "0", kForRenderJobs,
               kLogo},
           IntRange(0, 65535, "an entry number from 0"), &WatermarkSettings::logoIconIndex),

      OmittedWhenEmpty(
          Mark(Row{"--text", nullptr, kValue, "TEXT",
                   "stamp this line; #yyyy #yy #y #MMMM #MMM #MM #M #dddd #ddd #dd #d are parts "
                   "of the date",
                   nullptr, kForRenderJobs, kText},
               AnyText(), &WatermarkSettings::watermarkText)),
      Mark(Row{"--font", nullptr, kValue,
               "\"FAMILY SIZE [bold] [italic] [underline] [strikeout] [charset=N]\"",
               "the font, SIZE in points, or NNpx for a cell NN pixels high", "\"Verdana 10\"",
               kForRenderJobs, kText},
           Font(), &WatermarkSettings::textFont),
      Mark(Row{"--text-color", nullptr, kValue, "RRGGBB", "text colour", "000000", kForRenderJobs,
               kText},
           HexColour(), &WatermarkSettings::textColor),
      Mark(Row{"--text-opacity", nullptr, kValue, "P", "opacity 0-100 percent", "80",
               kForRenderJobs, kText},
           IntRange(0, 100), &WatermarkSettings::textOpacity),
      Mark(Row{"--text-anchor", nullptr, kValue, "A", "as --logo-anchor", "Right-Bottom",
               kForRenderJobs, kText},
           Anchor(), &WatermarkSettings::textAnchor),
      Offset(Row{"--text-offset", nullptr, kValue, "X,Y", "as --logo-offset", "10,10",
                 kForRenderJobs, kText},
             &WatermarkSettings::textOffsetX, &WatermarkSettings::textOffsetY),
      MarkSwitch(Row{"--no-text-box", nullptr, kSwitch, nullptr, "no box behind the text", nullptr,
                     kForRenderJobs, kText},
                 &WatermarkSettings::backgroundEnabled, 0),
      Mark(Row{"--box-color", nullptr, kValue, "RRGGBB", "box colour", "FFFFFF", kForRenderJobs,
               kText},
           HexColour(), &WatermarkSettings::backgroundColor),
      Mark(Row{"--box-opacity", nullptr, kValue, "F", "box opacity 0-1", "0.5", kForRenderJobs,
               kText},
           Decimal(0, 1), &WatermarkSettings::backgroundOpacity),
      marginsRow,
      MarkSwitch(Row{"--square-ends", nullptr, kSwitch, nullptr,
                     "square box ends instead of rounded ones", nullptr, kForRenderJobs, kText},
                 &WatermarkSettings::roundCorners, 0),
      MarkSwitch(Row{"--fit-width", nullptr, kSwitch, nullptr, "the box spans the whole width",
                     nullptr, kForRenderJobs, kText},
                 &WatermarkSettings::fitToWidth, 1),
      Mark(Row{"--date-source", nullptr, kValue, "file|now",
               "date of the source file's creation or today", "file", kForRenderJobs, kText},
           Words<int32_t>({{"file", wm::kDateOfFile}, {"now", wm::kDateNow}}, wm::kDateOfFile),
           &WatermarkSettings::dateSource),
  };
}

}  // namespace velmora::job::rows
