// The rows of the style or mask around the picture.
#include "app/job/option_rows.h"

namespace velmora::job::rows {

// Builds the rows for the frame style or mask around the picture. Most rows tie a RenderOptions
// field to a shared imaging setting through Keeps or Flag, and the mask rows reach their settings
// through InMask with a MaskSettings member.
std::vector<OptionSpec> StyleRows() {
  using imaging::MaskSettings;
  // Both indexes are checked against the loaded lists before ApplyJobSettings lays them on.
  const ValueType<int32_t> listIndex = IntRange(0, 1000, "an index from the list");
  // A kind outside these two is written as "styles", the otherwise value.
  const ValueType<int32_t> stylesKind =
      Words<int32_t>({{"styles", imaging::kStyleKindStyles}, {"masks", imaging::kStyleKindMasks}},
                     imaging::kStyleKindStyles);

  // Applied after --plain (ApplyJobSettings), which chooses the styles.
  Row kind = Into(Row{"--styles-kind", nullptr, kValue, "styles|masks",
                      "frame with a style or cut with a mask", "styles", kForRenderJobs, kStyles},
                  stylesKind, &RenderOptions::stylesKind);
  // Writes the style kind in effect from imaging::GetStyleKind, so a job file records it even when
  // --styles-kind was not given.
  kind.write = [stylesKind]() -> std::optional<JobValue> {
    return stylesKind.write(*imaging::GetStyleKind());
  };

  // --style and --effect give Keeps a lambda returning a pointer into the shared style selection,
  // while --mask passes imaging::GetMaskIndex directly. --mask-turn uses IntRange(0, 3), so its
  // error says "0 to 3". --background reads none as transparent and writes it back as none.
  // --plain's SwitchInto stores true in RenderOptions::plain.
  return {
      // No key of its own: a saved job holds the style and effect it stands for.
      SwitchInto(Row{"--plain", nullptr, kSwitch, nullptr,
                     "no style and no mask: the plain picture", nullptr, kForRenderJobs, kStyles},
                 &RenderOptions::plain, true),
      Keeps(Row{"--style", nullptr, kValue, "N", "style template (velmora-cli styles lists them)",
                "2", kForRenderJobs, kStyles},
            listIndex, &RenderOptions::style,
            [] { return &imaging::GetStyleSelection()->styleIndex; }),
      Keeps(Row{"--effect", nullptr, kValue, "NAME",
                "original, soft-border, bevel, shadow or bevel-shadow; or parts joined by + "
                "(corners, soft-border, bevel, shadow), or none",
                "bevel-shadow", kForRenderJobs, kStyles},
            Effect(), &RenderOptions::effect,
            [] { return &imaging::GetStyleSelection()->effectFlags; }),
      kind,
      Keeps(Row{"--mask", nullptr, kValue, "N", "mask picture (velmora-cli masks lists them)",
                "0 (none)", kForRenderJobs, kStyles},
            listIndex, &RenderOptions::mask, imaging::GetMaskIndex),
      Flag(Row{"--mask-fit", nullptr, kSwitch, nullptr, "fit the mask instead of stretching it",
               nullptr, kForRenderJobs, kStyles},
           &RenderOptions::maskFit, InMask(&MaskSettings::fill), 0),
      Flag(Row{"--mask-invert", nullptr, kSwitch, nullptr, "invert the mask", nullptr,
               kForRenderJobs, kStyles},
           &RenderOptions::maskInvert, InMask(&MaskSettings::invert), 1),
      Flag(Row{"--mask-flip-h", nullptr, kSwitch, nullptr, "flip the mask left to right", nullptr,
               kForRenderJobs, kStyles},
           &RenderOptions::maskFlipH, InMask(&MaskSettings::flipHorizontal), 1),
      Flag(Row{"--mask-flip-v", nullptr, kSwitch, nullptr, "flip the mask top to bottom", nullptr,
               kForRenderJobs, kStyles},
           &RenderOptions::maskFlipV, InMask(&MaskSettings::flipVertical), 1),
      Keeps(Row{"--mask-turn", nullptr, kValue, "N", "quarter turns of the mask, 0-3", "0",
                kForRenderJobs, kStyles},
            IntRange(0, 3), &RenderOptions::maskTurn, InMask(&MaskSettings::turn)),
      Keeps(Row{"--background", nullptr, kValue, "RRGGBB|none",
                "colour around the frame or mask; none leaves it transparent", "DCDCDC",
                kForRenderJobs, kStyles},
            Background(), &RenderOptions::background, InMask(&MaskSettings::background)),
  };
}

}  // namespace velmora::job::rows
