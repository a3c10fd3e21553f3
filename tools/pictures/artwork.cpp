/*
 * Draws every built-in picture with the signed-distance shapes and paints from paint.h: button
 * faces in several looks, spin buttons, locks, a slider, tiling textures, preview frame pieces,
 * round buttons, corner masks, a placeholder scene and the logo. Each picture starts a Canvas,
 * fills shapes onto it in back-to-front order, and returns it. ButtonFace and Glyph are shared by
 * several pictures, and each picture picks its colours, offsets and shadows from its Look. All
 * sizes are in units, and every Canvas multiplies them by the draw scale current when it is built.
 * So one call of DrawBuiltInPictures per scale gives matching sets in the same number order.
 */
#include "tools/pictures/artwork.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace velmora::tools::pictures {
namespace {

// Angles go to Arc and Turn in radians; the card turns convert degrees with kPi / 180.
constexpr double kPi = 3.14159265358979323846;

// PanelCanvas starts from this colour, so the antialiased edges of faces drawn there blend toward
// it; the lock plate's hover and pressed shades are derived from it too.
const Colour kPanel = Rgb(65, 124, 173);
const Colour kInk = Rgb(24, 52, 80);  // outlines and shadows
const Colour kWhite = Rgb(255, 255, 255);

// The state a control is drawn in. Each drawing function tests only the states it needs, and any
// other state gets that function's normal colours; for example, Lock treats kDragging like
// kNormal.
enum class Look { kNormal, kHover, kPressed, kDisabled, kDragging };

Canvas PanelCanvas(int width, int height) { return Canvas(width, height, kPanel); }

// --- Button faces ---------------------------------------------------------------------

struct FaceColours {
  Colour top, bottom, border;
};

// Gives the gradient's top and bottom colours plus the border. Pressed and dragging put the darker
// colour at the top, reversing the top-left lighting so the face reads as sunken; kNormal breaks
// out to the shared final return.
FaceColours FaceFor(Look look) {
  switch (look) {
    case Look::kHover:
      return {Rgb(158, 202, 236), Rgb(76, 134, 184), Rgb(26, 58, 90)};
    case Look::kPressed:
      return {Rgb(46, 92, 134), Rgb(84, 136, 182), Rgb(18, 42, 66)};
    case Look::kDragging:
      return {Rgb(60, 112, 158), Rgb(104, 156, 202), Rgb(18, 42, 66)};
    case Look::kDisabled:
      return {Rgb(112, 146, 176), Rgb(84, 122, 156), Rgb(60, 92, 122)};
    case Look::kNormal:
      break;
  }
  return {Rgb(132, 180, 220), Rgb(58, 110, 158), Rgb(26, 58, 90)};
}

// A raised (or, pressed, sunken) rounded face inside [x0, x1) x [y0, y1).
void ButtonFace(Canvas& c, double x0, double y0, double x1, double y1, double radius, Look look) {
  const FaceColours face = FaceFor(look);
  const Field outer = Box(x0, y0, x1, y1, radius);
  const bool sunken = look == Look::kPressed || look == Look::kDragging;
  if (!sunken && look != Look::kDisabled) {
    // The face moved down and right, minus the face itself, leaves only the sliver that sticks out
    // below and right. Nothing is darkened under the face's own soft edge, and sunken or disabled
    // faces get no drop shadow.
    c.Fill(Subtract(Move(outer, 0.6, 0.9), outer), WithAlpha(kInk, 0.35));
  }
  // The gradient spans exactly y0..y1, so the face's top edge has the top colour and its bottom
  // edge the bottom colour.
  c.Fill(outer, Vertical(y0, face.top, y1, face.bottom));
  // One-pixel light (or, sunken, shadow) crescent along the top inside edge.
  const Field inner = Grow(outer, -1);
  // The inner face minus itself moved 1.2 down leaves a band about 1.2 units tall along the top
  // inside edge, thinning down the sides.
  const Field crescent = Subtract(inner, Move(inner, 0, 1.2));
  if (sunken) {
    c.Fill(crescent, WithAlpha(kInk, 0.35));
  } else {
    c.Fill(crescent, WithAlpha(kWhite, look == Look::kDisabled ? 0.2 : 0.45));
  }
  // An outline of the face shrunk by 0.5 with half-width 0.5 covers distances -1..0: a one-unit
  // ring just inside the edge, so the border never reaches past x0..x1 or y0..y1.
  c.Fill(Outline(Grow(outer, -0.5), 0.5), face.border, look == Look::kDisabled ? 0.5 : 0.9);
}

// A glyph in white with the labels' dark shadow below it, greyed when disabled.
void Glyph(Canvas& c, const Field& shape, Look look) {
  // Disabled glyphs get no shadow, only a pale fill at 0.8 opacity.
  if (look == Look::kDisabled) {
    c.Fill(shape, Rgb(176, 196, 214), 0.8);
    return;
  }
  // The shadow is drawn first, 0.5 right and 0.8 down, so the glyph covers all of it except a
  // lower-right rim.
  c.Fill(Move(shape, 0.5, 0.8), kInk, 0.6);
  const Colour ink = look == Look::kDragging ? Rgb(255, 232, 150) : kWhite;
  c.Fill(shape, ink);
}

Field Triangle(Point a, Point b, Point c) { return Polygon({a, b, c}); }

// --- Spin buttons (15 x 22; the drag picture is wider, its face at the left) ----------

Canvas Spin(int width, Look upper, Look lower) {
  // The canvas is `width` wide, but both faces stay within x 0.5..14.5. On the 60-wide drag
  // picture, the rest is plain panel.
  Canvas c = PanelCanvas(width, 22);
  // The halves meet at y 11 and each takes its own look, so a picture can show one half pressed
  // and the other normal.
  ButtonFace(c, 0.5, 0.5, 14.5, 11.0, 2.5, upper);
  ButtonFace(c, 0.5, 11.0, 14.5, 21.5, 2.5, lower);
  // Only pressed moves a triangle 0.6 down, to sit in the sunken face; dragging sinks the face but
  // leaves the glyph where it was.
  const double up = upper == Look::kPressed ? 0.6 : 0;
  const double down = lower == Look::kPressed ? 0.6 : 0;
  // The upper triangle has its apex at y 3.9 above a base at 7.4, so it points up; the lower one
  // mirrors it about y 10.75 (base 14.1, apex 17.6). Growing each by 0.15 rounds their corners.
  Glyph(c, Grow(Triangle({4.6, 7.4 + up}, {10.4, 7.4 + up}, {7.5, 3.9 + up}), 0.15), upper);
  Glyph(c, Grow(Triangle({4.6, 14.1 + down}, {10.4, 14.1 + down}, {7.5, 17.6 + down}), 0.15),
        lower);
  return c;
}

// --- Lock (23 x 23) -------------------------------------------------------------------

Canvas Lock(bool closed, Look look) {
  Canvas c = PanelCanvas(23, 23);
  const Field plate = Box(1, 1, 22, 22, 4);
  // The rounded plate is drawn only for hover and pressed; other looks leave the panel bare around
  // the lock.
  if (look == Look::kHover) {
    c.Fill(plate, Lighter(kPanel, 0.16));
    c.Fill(Outline(Grow(plate, -0.5), 0.5), Lighter(kPanel, 0.45), 0.8);
  } else if (look == Look::kPressed) {
    c.Fill(plate, Darker(kPanel, 0.18));
    const Field inner = Grow(plate, -1);
    // The inner plate minus itself moved (0.8, 1.2) leaves a shadow band along the top and left
    // inside edges, so the plate reads as pushed in.
    c.Fill(Subtract(inner, Move(inner, 0.8, 1.2)), WithAlpha(kInk, 0.4));
    c.Fill(Outline(Grow(plate, -0.5), 0.5), kInk, 0.6);
  }
  // When pressed, every part of the lock below is shifted one unit down.
  const double dy = look == Look::kPressed ? 1 : 0;
  const Field body = Box(6, 10.5 + dy, 17, 19.5 + dy, 2);
  // `top` is the centre height of the bow. Opening raises it from 7.5 to 4.5, lifting the whole
  // shackle by 3 units.
  const double top = closed ? 7.5 : 4.5;
  // With y growing downward, angles pi..2pi trace the upper half of the circle. The bow is
  // therefore an arch of radius 3.6 whose ends, at x 7.9 and 15.1, meet the legs.
  const Field bow = Arc(11.5, top + dy, 3.6, kPi, 2 * kPi, 1.05);
  const Field left = Segment({7.9, top + dy}, {7.9, 11.5 + dy}, 1.05);
  // Closed, the right leg runs down to 11.5, into the body that starts at 10.5. Open, it stops at
  // 7.0 and leaves a gap above the body, while the left leg still enters it.
  const Field right = Segment({15.1, top + dy}, {15.1, (closed ? 11.5 : 7.0) + dy}, 1.05);
  const Field shackle = Union(bow, Union(left, right));
  // A round hole of radius 1.3 at y 14 joined to a narrow slot that runs down to 17.3.
  const Field keyhole = Union(Circle(11.5, 14 + dy, 1.3), Box(11.0, 14 + dy, 12.0, 17.3 + dy, 0.4));

  const bool disabled = look == Look::kDisabled;
  const double fade = disabled ? 0.45 : 1.0;
  // The soft shadow of body and shackle together, moved (0.8, 1.2) with softness 1; it is skipped
  // when disabled.
  if (!disabled) c.Shadow(Move(Union(body, shackle), 0.8, 1.2), WithAlpha(kInk, 0.35), 1.0);
  Colour metalTop = Rgb(236, 240, 246), metalBottom = Rgb(168, 182, 198);
  Colour bodyTop = Rgb(255, 255, 255), bodyBottom = Rgb(198, 210, 224);
  if (look == Look::kHover) bodyTop = Rgb(255, 250, 232), bodyBottom = Rgb(226, 218, 190);
  if (disabled) {
    // Desaturate at 1 turns each colour fully grey; `fade` below also lowers the opacity.
    metalTop = Desaturate(metalTop, 1), metalBottom = Desaturate(metalBottom, 1);
    bodyTop = Desaturate(bodyTop, 1), bodyBottom = Desaturate(bodyBottom, 1);
  }
  // Each part is first filled 0.6 larger in ink and then at its true size, leaving a 0.6-unit dark
  // outline. The body comes after the shackle, so it hides the lower ends of the legs.
  c.Fill(Grow(shackle, 0.6), kInk, 0.85 * fade);
  // The gradient starts 4 above the bow's centre, near the arch's top at top - 4.65 (radius 3.6
  // plus half-width 1.05).
  c.Fill(shackle, Vertical(top - 4 + dy, metalTop, 11 + dy, metalBottom), fade);
  c.Fill(Grow(body, 0.6), kInk, 0.9 * fade);
  c.Fill(body, Vertical(10.5 + dy, bodyTop, 19.5 + dy, bodyBottom), fade);
  // The body minus itself moved one unit down is a one-unit highlight along its top edge.
  c.Fill(Subtract(body, Move(body, 0, 1)), WithAlpha(kWhite, 0.8), fade);
  c.Fill(keyhole, Rgb(44, 66, 92), fade);
  return c;
}

// --- Slider (track 65 x 9, grey so that tinting turns it into panel shades) -----------

Canvas SliderTrack() {
  // Grey 192 becomes the panel colour when tinted; everything here varies only down the
  // columns between the rounded ends, so the middle columns can be repeated.
  Canvas c(65, 9, Grey(192));
  // A radius of 3.5 is half the groove's height of 7, so both ends are full semicircles.
  const Field groove = Box(1, 1, 64, 8, 3.5);
  // The lip is drawn first and then mostly covered by the groove, so only a 0.8-unit light strip
  // shows below the groove's lower edge.
  c.Fill(Move(groove, 0, 0.8), Grey(236));  // lit lower lip
  c.Fill(groove, Vertical(1, Grey(104), 8, Grey(150)));
  const Field inner = Grow(groove, -1);
  // The inner groove minus itself moved 1.5 down is a darker band along the groove's top inside
  // edge.
  c.Fill(Subtract(inner, Move(inner, 0, 1.5)), Grey(76), 0.6);
  c.Fill(Outline(Grow(groove, -0.5), 0.5), Grey(58), 0.8);
  return c;
}

// Unlike the panel pictures, the canvas here gets no fill argument. The looks exclude each other,
// so at most one of the `if`s below replaces the default colours.
Canvas SliderThumb(Look look) {
  Canvas c(9, 14);
  // A pentagon whose lowest point, at (4.5, 12.8), points down at the track; growing it by 0.45
  // rounds its corners.
  const Field shape = Grow(Polygon({{1, 1}, {8, 1}, {8, 9.3}, {4.5, 12.8}, {1, 9.3}}), 0.45);
  Colour top = Rgb(246, 249, 252), bottom = Rgb(182, 198, 216), border = kInk;
  if (look == Look::kHover) top = Rgb(255, 255, 255), bottom = Rgb(206, 226, 244);
  if (look == Look::kPressed) top = Rgb(196, 212, 228), bottom = Rgb(142, 164, 190);
  if (look == Look::kDisabled) {
    top = Grey(214), bottom = Grey(176), border = Grey(110);
  }
  c.Fill(shape, Vertical(1, top, 13, bottom));
  const Field inner = Grow(shape, -1);
  c.Fill(Subtract(inner, Move(inner, 0, 1)), WithAlpha(kWhite, 0.7));
  c.Fill(Outline(Grow(shape, -0.5), 0.5), border, 0.9);
  // Two grip lines, one unit wide, at x 3..4 and 5..6, running from y 3.5 to 8.5; they are fainter
  // when disabled.
  for (double x : {3.5, 5.5}) {
    c.Fill(Box(x - 0.5, 3.5, x + 0.5, 8.5), kInk, look == Look::kDisabled ? 0.15 : 0.3);
  }
  return c;
}

// --- Background texture (100 x 100, tiles without seams) -------------------------------

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// Hashes a coordinate pair with a seed and maps the unsigned result onto -1..1: 0 gives -1 and
// 4294967295 gives 1. Different seeds keep the noise layers and the grain independent of each
// other.
double HashUnit(uint32_t a, uint32_t b, uint32_t seed) {  // -1..1
  return Hash(a * 0x9e3779b9u ^ Hash(b + seed * 0x85ebca6bu)) / 2147483647.5 - 1.0;
}

// Value noise on a lattice of `cells` x `cells` that wraps every `period` pixels.
double PeriodicNoise(double x, double y, int cells, int period, uint32_t seed) {
  // `scale` converts pixels to lattice cells. With 4 cells over 100 pixels, there is a lattice
  // point every 25 pixels.
  const double scale = static_cast<double>(cells) / period;
  const double fx = x * scale, fy = y * scale;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  // Smoothstep weights flatten the blend near each lattice point, so the noise shows no creases
  // along the lattice lines.
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  auto at = [&](int i, int j) {
    // Indices wrap modulo `cells`, negative ones included. At x 99.5 with 4 cells, ix is 3 and its
    // right neighbour 4 wraps to 0, the value also used at x 0, so the tile's edges match.
    return HashUnit(static_cast<uint32_t>(((i % cells) + cells) % cells),
                    static_cast<uint32_t>(((j % cells) + cells) % cells), seed);
  };
  // Bilinear blend of the four corner values, first along x for the upper and lower pair, then
  // along y.
  const double top = at(ix, iy) * (1 - sx) + at(ix + 1, iy) * sx;
  const double bottom = at(ix, iy + 1) * (1 - sx) + at(ix + 1, iy + 1) * sx;
  return top * (1 - sy) + bottom * sy;
}

Canvas BackgroundTexture() {
  constexpr int kSize = 100;
  Canvas c(kSize, kSize);
  // Map passes coordinates in units, so at a larger draw scale each value fills a block of pixels
  // and the 100-unit pattern is kept.
  c.Map([](int x, int y, const Colour&) {
    const double cx = x + 0.5, cy = y + 0.5;
    // Three octaves whose weights add up to 1 keep `cloud` within -1..1. All three lattices wrap
    // at 100, so the sum wraps too.
    const double cloud = 0.5 * PeriodicNoise(cx, cy, 4, kSize, 1) +
                         0.3 * PeriodicNoise(cx, cy, 10, kSize, 2) +
                         0.2 * PeriodicNoise(cx, cy, 25, kSize, 3);
    // The grain hashes each unit on its own, with no neighbours involved, so it has no seam to
    // hide.
    const double grain = HashUnit(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 4);
    // The level ranges over 226 ± 8.2, about 217.8..234.2. Red one lower and blue 1.5 higher give
    // the cool tint; the components are written directly as 0..1 fractions.
    const double level = 226 + 6.0 * cloud + 2.2 * grain;
    return Colour{(level - 1) / 255, level / 255, (level + 1.5) / 255, 1};  // a cool grey
  });
  return c;
}

// --- Checkerboard (96 x 96) -----------------------------------------------------------

Canvas Checkerboard() {
  Canvas c(96, 96);
  c.Map([](int x, int y, const Colour&) {
    // Squares are 8 units wide. 96 holds 12 of them, an even count, so the pattern continues
    // across the tile's edges. Example: (9, 2) gives 1 + 0, which is odd, so the pixel is 204.
    return ((x / 8 + y / 8) % 2 == 0) ? Grey(255) : Grey(204);
  });
  return c;
}

// --- Corner pieces (10 x 10): the red byte is 255 inside the rounded band -------------

Canvas CornerPiece(bool left, bool top) {
  Canvas c(10, 10, Grey(0));
  // The radius-10 disc is centred on the corner that faces inward, (10, 10) for the top-left
  // piece. It covers the quarter disc reaching out from there; the outer corner beyond the curve
  // stays 0, with an antialiased edge between.
  c.Fill(Circle(left ? 10 : 0, top ? 10 : 0, 10), Grey(255));
  return c;
}

// --- Format preview frame: borders and corners cut from one drawn frame ---------------

constexpr int kFrameWidth = 80, kFrameHeight = 80;
constexpr double kLeft = 5, kTop = 5, kRight = 4, kBottom = 3;  // border thicknesses

// The frame is drawn once at 80 x 80 and cut into strips and corners; its middle is never used.
// The rim has corner radius 4.
Canvas FormatFrame() {
  const Colour inside = Rgb(215, 215, 221);
  Canvas c = PanelCanvas(kFrameWidth, kFrameHeight);
  const Field rim = Box(0, 0, kFrameWidth, kFrameHeight, 4);
  c.Fill(rim, inside);
  // Shading depends only on the distance to each side, so the strips repeat cleanly and
  // fade out to the preview's own colour within each border's thickness.
  auto fade = [](double d, double thickness) {
    // Full strength at the side, falling to 0 at the border's thickness along t^1.5. Example: d
    // 0.5 with thickness 5 gives t 0.9 and about 0.854, which becomes about 0.51 after the 0.6
    // factor.
    const double t = std::clamp(1 - d / thickness, 0.0, 1.0);
    return t * std::sqrt(t);
  };
  Canvas shade(kFrameWidth, kFrameHeight);
  shade.Map([&](int x, int y, const Colour&) {
    // Map gives integer unit coordinates, so adding 0.5 samples each unit's centre; l, t, r and b
    // are the distances to the four sides.
    const double l = x + 0.5, t = y + 0.5, r = kFrameWidth - l, b = kFrameHeight - t;
    const double dark = std::max(fade(l, kLeft), fade(t, kTop)) * 0.6;
    const double light = std::max(fade(r, kRight), fade(b, kBottom)) * 0.6;
    // Each pixel takes whichever shade is stronger rather than mixing both, and ties go dark.
    if (dark >= light) return WithAlpha(Rgb(38, 70, 102), dark);
    return WithAlpha(kWhite, light);
  });
  // Shading goes through a separate canvas so the rim mask can scale its alpha before it is drawn
  // over `c`.
  Canvas clipped(kFrameWidth, kFrameHeight);
  clipped.Draw(shade, 0, 0);
  clipped.Map([&](int x, int y, const Colour& p) {
    // Keep the shading inside the rounded rim only.
    const double d = rim(x + 0.5, y + 0.5);
    // clamp(0.5 - d) keeps full alpha where a unit's centre lies 0.5 or more inside the rim and
    // fades to none 0.5 outside it, so the corners outside the rounded rim stay panel-coloured.
    return WithAlpha(p, p.a * std::clamp(0.5 - d, 0.0, 1.0));
  });
  c.Draw(clipped, 0, 0);
  // The rim line: dark where it faces up or left, light where it faces down or right.
  const Paint rimColour = [&](double x, double y) {
    const double l = x, t = y, r = kFrameWidth - x, b = kFrameHeight - y;
    const double upLeft = std::min(l, t), downRight = std::min(r, b);
    // s runs from dark at sides facing up or left to light at sides facing down or right. At (1,
    // 40), upLeft is 1 and downRight is 40, giving s 0, dark. At (79, 1), both are 1, giving 0.5,
    // a mid blend.
    const double s = std::clamp(0.5 + (upLeft - downRight) / 3, 0.0, 1.0);
    return Mix(Rgb(30, 58, 88), Rgb(150, 188, 220), s);
  };
  // A one-unit ring just inside the rim's edge, each pixel coloured by rimColour at its centre.
  c.Fill(Outline(Grow(rim, -0.5), 0.5), rimColour);
  return c;
}

// --- Colour panel frame (60 x 28): a face with a well where the colour is painted -----

Canvas ColourPanelFrame() {
  Canvas c = PanelCanvas(60, 28);
  ButtonFace(c, 0.5, 0.5, 59.5, 27.5, 3, Look::kNormal);
  const Field well = Box(6, 5, 54, 25, 1.5);
  // The light lip moved 0.8 down is drawn first, so after the white well covers it, only a strip
  // below the well's lower edge shows.
  c.Fill(Move(well, 0, 0.8), WithAlpha(kWhite, 0.5));
  c.Fill(well, kWhite);
  c.Fill(Outline(Grow(well, -0.5), 0.5), kInk, 0.9);
  return c;
}

// --- Main preview button (view full size): a round face with four outward arrows ------

Canvas FullSizeButton(int size, Look look) {
  Canvas c(size, size);
  // Positions are designed on a 48-unit grid and multiplied by s. Size 47 gives s ≈ 0.979, the
  // same drawing slightly smaller.
  const double s = size / 48.0;
  // The 2.5·s margin leaves room for the shadow; at 48 the radius is 24 - 2.5 = 21.5.
  const double cx = size / 2.0, cy = size / 2.0, radius = size / 2.0 - 2.5 * s;
  const Field disc = Circle(cx, cy, radius);
  Colour top = Rgb(84, 138, 190), bottom = Rgb(30, 70, 112);
  if (look == Look::kHover) top = Rgb(120, 176, 226), bottom = Rgb(48, 100, 150);
  if (look == Look::kPressed) top = Rgb(26, 62, 98), bottom = Rgb(64, 112, 160);
  // Pressed buttons drop their shadow and move the arrows 0.8·s down instead.
  if (look != Look::kPressed) c.Shadow(Move(disc, 0.8 * s, 1.4 * s), WithAlpha(kInk, 0.5), 1.5 * s);
  c.Fill(disc, Vertical(cy - radius, top, cy + radius, bottom));
  c.Fill(Outline(Grow(disc, -1.0 * s), 0.8 * s), kWhite, 0.85);
  const double press = look == Look::kPressed ? 0.8 * s : 0;
  // A zero-radius disc far off the canvas serves as an empty starting shape for the unions below.
  Field arrows = Circle(-100, -100, 0);
  // The four sign pairs pick the four diagonals. Each arrow has a shaft from 4·s to 7.5·s out on
  // each axis, and a right-angled head whose tip sits 11.5·s out, with legs 6.5·s back along x and
  // along y.
  for (int sx : {-1, 1}) {
    for (int sy : {-1, 1}) {
      const Point tip{cx + sx * 11.5 * s, cy + sy * 11.5 * s + press};
      const Point from{cx + sx * 4.0 * s, cy + sy * 4.0 * s + press};
      const Point neck{cx + sx * 7.5 * s, cy + sy * 7.5 * s + press};
      const Field head =
          Polygon({tip, {tip.x - sx * 6.5 * s, tip.y}, {tip.x, tip.y - sy * 6.5 * s}});
      arrows = Union(arrows, Union(Segment(from, neck, 1.3 * s), head));
    }
  }
  c.Fill(Move(arrows, 0.6 * s, 0.9 * s), kInk, 0.5);
  c.Fill(arrows, kWhite);
  return c;
}

// --- The no-picture picture (364 x 267) -----------------------------------------------

Canvas NoPicture() {
  const Colour ground = Rgb(220, 220, 220);
  Canvas c(364, 267, ground);
  // A dashed, rounded "drop here" border.
  const double x0 = 18, y0 = 16, x1 = 346, y1 = 251, r = 18;
  // A ring 2.2 units wide centred on the rounded box's edge; the dash field below cuts it into
  // dashes.
  const Field border = Outline(Box(x0, y0, x1, y1, r), 1.1);
  const Field dashes = [=](double x, double y) {
    const bool nearCorner = (x < x0 + r || x > x1 - r) && (y < y0 + r || y > y1 - r);
    // Within r of two sides at once, in a corner square, the field is far inside. The intersection
    // then keeps the ring there, so the rounded corners are unbroken arcs.
    if (nearCorner) return -10.0;
    // A point belongs to a horizontal side when it lies nearer the top or bottom edge than the
    // left or right one.
    const bool horizontal =
        std::min(std::abs(y - y0), std::abs(y - y1)) < std::min(std::abs(x - x0), std::abs(x - x1));
    // Dashes 8 long with 6-unit gaps (period 14), phased so each side's first dash starts 3 units
    // past the corner square: at x = x0 + r + 3 = 39 the local position is 0.
    return horizontal ? Dashes(true, 14, 8, x0 + r + 3)(x, y)
                      : Dashes(false, 14, 8, y0 + r + 3)(x, y);
  };
  c.Fill(Intersect(border, dashes), Rgb(168, 176, 188));

  // Two photo cards, the front one slightly turned, and an "open" badge.
  const Point centre{182, 128};
  // The back card is 140 x 104, turned 7 degrees about the scene centre; its shadow is drawn
  // first, offset (2, 4), with softness 5.
  const Field backCard = Turn(Box(centre.x - 70, centre.y - 52, centre.x + 70, centre.y + 52, 5),
                              centre, 7 * kPi / 180);
  c.Shadow(Move(backCard, 2, 4), WithAlpha(kInk, 0.18), 5);
  c.Fill(backCard, Rgb(238, 240, 243));
  c.Fill(Outline(Grow(backCard, -0.5), 0.6), Rgb(178, 186, 198));

  // The front card turns -5 degrees, the opposite way from the back card's 7, so the two fan
  // apart.
  const double turn = -5 * kPi / 180;
  const Field card =
      Turn(Box(centre.x - 76, centre.y - 56, centre.x + 76, centre.y + 56, 5), centre, turn);
  c.Shadow(Move(card, 3, 5), WithAlpha(kInk, 0.25), 6);
  c.Fill(card, kWhite);
  c.Fill(Outline(Grow(card, -0.5), 0.6), Rgb(170, 178, 190));
  const double px0 = centre.x - 66, py0 = centre.y - 46, px1 = centre.x + 66, py1 = centre.y + 46;
  const Field photo = Turn(Box(px0, py0, px1, py1, 2), centre, turn);
  // The gradient is turned by the same angle as the photo, so its bands stay parallel to the
  // photo's edges.
  c.Fill(photo, Turn(Vertical(py0, Rgb(166, 198, 228), py1, Rgb(222, 234, 246)), centre, turn));
  const Field sun = Turn(Circle(px1 - 30, py0 + 24, 11), centre, turn);
  // A pale halo 5 units wider than the sun, at half opacity, drawn beneath it.
  c.Fill(Grow(sun, 5), Rgb(255, 236, 180), 0.5);
  c.Fill(sun, Rgb(255, 206, 104));
  // Hill outlines are laid out in the unturned photo frame, turned with the card, and intersected
  // with the photo so nothing spills past its rounded corners.
  const Field far = Intersect(photo, Turn(Polygon({{px0, py1},
                                                   {px0, py1 - 38},
                                                   {px0 + 40, py0 + 38},
                                                   {px0 + 70, py1 - 30},
                                                   {px0 + 92, py1 - 46},
                                                   {px1, py1 - 22},
                                                   {px1, py1}}),
                                          centre, turn));
  c.Fill(far, Rgb(120, 160, 198));
  const Field near = Intersect(photo, Turn(Polygon({{px0, py1},
                                                    {px0, py1 - 20},
                                                    {px0 + 56, py1 - 48},
                                                    {px0 + 96, py1 - 18},
                                                    {px0 + 112, py1 - 26},
                                                    {px1, py1 - 8},
                                                    {px1, py1}}),
                                           centre, turn));
  c.Fill(near, Vertical(py1 - 48, Rgb(78, 128, 174), py1, Rgb(52, 96, 140)));
  c.Fill(Outline(Grow(photo, -0.5), 0.5), Rgb(60, 90, 120), 0.35);

  // The badge centre, at (+74, +50), lies close to the front card's unturned lower right corner at
  // (+76, +56), so the badge overlaps that corner.
  const Point badge{centre.x + 74, centre.y + 50};
  const Field disc = Circle(badge.x, badge.y, 20);
  c.Shadow(Move(disc, 1.5, 2.5), WithAlpha(kInk, 0.35), 3);
  c.Fill(disc, Vertical(badge.y - 20, Rgb(120, 172, 216), badge.y + 20, Rgb(52, 104, 152)));
  c.Fill(Outline(Grow(disc, -1), 1.2), kWhite, 0.9);
  // Two crossing bars 18 units long with half-width 2.6, given a shadow offset by (0.6, 1) at half
  // opacity, then white.
  const Field plus = Union(Segment({badge.x - 9, badge.y}, {badge.x + 9, badge.y}, 2.6),
                           Segment({badge.x, badge.y - 9}, {badge.x, badge.y + 9}, 2.6));
  c.Fill(Move(plus, 0.6, 1), kInk, 0.5);
  c.Fill(plus, kWhite);
  return c;
}

}  // namespace

// Draws the square logo on a 48-unit grid scaled by s. From 32 upward, it gets a shadow, gloss and
// crop marks inside a margin. Smaller sizes drop these and enlarge the tile and card so they stay
// readable. Example: size 16 gives s = 1/3, and the tile spans about 0.17..15.83.
Canvas DrawLogo(int size) {
  Canvas c(size, size);
  const double s = size / 48.0;
  const bool detailed = size >= 32;
  // Scales all four edges and the radius by s, so shapes keep their proportions at every size.
  auto box = [s](double x0, double y0, double x1, double y1, double r) {
    return Box(x0 * s, y0 * s, x1 * s, y1 * s, r * s);
  };
  const Field tile = detailed ? box(2, 2, 46, 46, 10) : box(0.5, 0.5, 47.5, 47.5, 9);
  if (detailed) c.Shadow(Move(tile, 0.6 * s, 1.2 * s), WithAlpha(kInk, 0.45), 1.4 * s);
  c.Fill(tile, Linear({4 * s, 4 * s}, Rgb(126, 184, 230), {44 * s, 44 * s}, Rgb(34, 84, 134)));
  // The tile shrunk by 1.2·s, intersected with a radius-52 circle centred above the canvas at (10,
  // -30). The circle's lower edge reaches y 22 at x 10, so the gloss covers the tile's upper part.
  const Field gloss = Intersect(Grow(tile, -1.2 * s), Circle(10 * s, -30 * s, 52 * s));
  if (detailed) c.Fill(gloss, WithAlpha(kWhite, 0.14));

  // The photo card.
  const Field card = detailed ? box(10, 12, 38, 36, 2.5) : box(7, 9, 41, 39, 3);
  c.Fill(Move(card, 0.6 * s, 1.2 * s), kInk, 0.45);
  c.Fill(card, Rgb(250, 252, 255));
  // The photo sits 3 units inside the card when detailed and 5 otherwise, computed in unscaled
  // units before box applies s.
  const double inset = detailed ? 3 : 5;
  const double px0 = (detailed ? 10 : 7) + inset, py0 = (detailed ? 12 : 9) + inset;
  const double px1 = (detailed ? 38 : 41) - inset, py1 = (detailed ? 36 : 39) - inset;
  const Field photo = box(px0, py0, px1, py1, 0.8);
  c.Fill(photo, Vertical(py0 * s, Rgb(168, 204, 236), py1 * s, Rgb(214, 232, 248)));
  const double w = px1 - px0, h = py1 - py0;
  // Maps fractions of the photo's width and height to scaled points. at(0, 1) is the photo's
  // bottom-left corner, and at(0.76, 0.24) lies near its top right.
  auto at = [&](double u, double v) { return Point{(px0 + u * w) * s, (py0 + v * h) * s}; };
  // The mountain polygon starts and ends on the photo's bottom corners and is intersected with the
  // photo to clip its rounded corners.
  c.Fill(Intersect(photo, Polygon({at(0, 1), at(0, 0.75), at(0.35, 0.35), at(0.62, 0.7),
                                   at(0.78, 0.52), at(1, 0.8), at(1, 1)})),
         Rgb(58, 112, 164));
  const Point sun = at(0.76, 0.24);
  // The sun is larger when not detailed (3.6 against 2.6 units) so it stays visible at small
  // sizes.
  c.Fill(Circle(sun.x, sun.y, (detailed ? 2.6 : 3.6) * s), Rgb(255, 196, 80));

  // Crop corners: the thumbnail being cut from the picture.
  if (detailed) {
    const Colour accent = Rgb(255, 214, 102);
    const double hw = 1.25 * s;
    // Two L-shaped marks with 7-unit legs, cornered at (6, 8) and (42, 40), both outside the
    // card's 10..38 x 12..36. They get an ink shadow first, then the accent colour.
    const Field marks = Union(Union(Segment({6 * s, 8 * s}, {6 * s, 15 * s}, hw),
                                    Segment({6 * s, 8 * s}, {13 * s, 8 * s}, hw)),
                              Union(Segment({42 * s, 40 * s}, {42 * s, 33 * s}, hw),
                                    Segment({42 * s, 40 * s}, {35 * s, 40 * s}, hw)));
    c.Fill(Move(marks, 0.5 * s, 0.8 * s), kInk, 0.5);
    c.Fill(marks, accent);
  }
  return c;
}

// Adds the pictures in ascending number order, which the returned vector keeps. Each canvas takes
// the draw scale current when it is made, so calling this again after SetDrawScale gives the dense
// set in the same order.
std::vector<Picture> DrawBuiltInPictures() {
  std::vector<Picture> all;
  auto add = [&all](int number, Canvas canvas) { all.push_back({number, std::move(canvas)}); };
  // A plain button face covering the whole panel canvas, less half a unit on each side.
  auto face = [](int width, int height, Look look, double radius) {
    Canvas c = PanelCanvas(width, height);
    ButtonFace(c, 0.5, 0.5, width - 0.5, height - 0.5, radius, look);
    return c;
  };

  add(137, BackgroundTexture());
  add(150, Spin(60, Look::kDragging, Look::kDragging));
  add(152, Spin(15, Look::kNormal, Look::kPressed));
  add(153, Spin(15, Look::kNormal, Look::kNormal));
  add(154, Spin(15, Look::kNormal, Look::kHover));
  add(155, Spin(15, Look::kHover, Look::kNormal));
  add(156, Spin(15, Look::kPressed, Look::kNormal));
  add(157, face(40, 41, Look::kNormal, 5));
  add(158, face(40, 41, Look::kHover, 5));
  add(159, face(40, 41, Look::kPressed, 5));
  add(168, SliderTrack());
  add(169, SliderThumb(Look::kPressed));
  add(170, SliderThumb(Look::kNormal));
  add(171, SliderThumb(Look::kDisabled));
  add(172, SliderThumb(Look::kHover));
  add(175, Lock(true, Look::kDisabled));
  add(176, Lock(true, Look::kPressed));
  add(177, Lock(true, Look::kNormal));
  add(178, Lock(true, Look::kHover));
  add(179, Lock(false, Look::kDisabled));
  add(180, Lock(false, Look::kHover));
  add(181, Lock(false, Look::kNormal));
  add(182, Lock(false, Look::kPressed));
  add(183, Spin(15, Look::kDisabled, Look::kDisabled));
  add(185, face(159, 22, Look::kNormal, 4));
  add(186, face(149, 22, Look::kNormal, 4));
  add(187, face(14, 20, Look::kNormal, 3));
  add(188, face(14, 20, Look::kPressed, 3));
  add(192, Checkerboard());
  add(220, DrawLogo(48));
  add(222, DrawLogo(32));
  add(223, DrawLogo(16));
  add(236, face(113, 168, Look::kNormal, 6));
  add(237, face(113, 168, Look::kHover, 6));
  add(244, face(66, 12, Look::kNormal, 3));
  add(246, ColourPanelFrame());

  // The frame is drawn once. Strips are cut at 30 units in, away from the corners, where shading
  // depends on one distance only and so repeats. Their thicknesses 5, 4, 5 and 3 match kLeft,
  // kRight, kTop and kBottom.
  const Canvas frame = FormatFrame();
  add(248, frame.Crop(0, 30, 5, 28));                                 // left
  add(249, frame.Crop(kFrameWidth - 4, 30, 4, 27));                   // right
  add(250, frame.Crop(0, 0, 12, 11));                                 // top left
  add(253, frame.Crop(kFrameWidth - 12, 0, 12, 11));                  // top right
  add(254, frame.Crop(30, 0, 25, 5));                                 // top
  add(255, frame.Crop(30, kFrameHeight - 3, 28, 3));                  // bottom
  add(260, frame.Crop(0, kFrameHeight - 13, 22, 13));                 // bottom left
  add(261, frame.Crop(kFrameWidth - 22, kFrameHeight - 13, 22, 13));  // bottom right

  add(300, FullSizeButton(47, Look::kNormal));
  add(301, FullSizeButton(48, Look::kHover));
  add(302, FullSizeButton(48, Look::kNormal));
  add(303, FullSizeButton(48, Look::kPressed));
  add(333, CornerPiece(true, true));
  add(338, CornerPiece(false, true));
  add(339, CornerPiece(true, false));
  add(340, CornerPiece(false, false));
  add(351, NoPicture());
  return all;
}

}  // namespace velmora::tools::pictures
