/*
 * Draws the skin's button pictures and sheet parts entirely in code, for each Look and at any
 * whole-number density. Art wraps a pictures::Canvas so that every picture is described in logical
 * pixels and scaled on the way in, giving the same drawing at scale 1 or 2. A button function
 * first lays down a face (PlainFace, RoundFace or the banner in VisitSiteButton) and then a glyph;
 * several draw the glyph into a Layer so that a disabled icon fades as one piece. SkinnedButtons
 * and SheetParts hand out fixed tables of names, sizes and drawing functions, while LookState,
 * LookSuffix and FaceFor turn a Look into selector text, file-name text and face colours.
 */
#include "tools/skin/skin_artwork.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace velmora::tools::skin {
namespace {

using pictures::Field;
using pictures::Lighter;
using pictures::Paint;
using pictures::Point;
using pictures::Rgb;

constexpr double kPi = 3.14159265358979323846;

const Colour kInk = Rgb(24, 52, 80);  // outlines and shadows, as in the built-in pictures
const Colour kWhite = Rgb(255, 255, 255);
const Colour kAccent = Rgb(255, 214, 102);  // the logo's crop-mark yellow marks focus
const Colour kGreyedGlyph = Rgb(176, 196, 214);

// A canvas drawn in logical pixels: every shape and paint is scaled on the way in.
class Art {
 public:
  // The canvas is built at the scaled size, and scale_ is kept so that every later shape, paint
  // and softness can be multiplied by the same factor.
  Art(int width, int height, int scale) : canvas_(width * scale, height * scale), scale_(scale) {}

  void Fill(const Field& shape, const Paint& paint, double opacity = 1.0) {
    // Shape and paint are both scaled about the origin, so a gradient stays lined up with the
    // shape it fills at every density.
    canvas_.Fill(pictures::Scale(shape, scale_), pictures::Scale(paint, scale_), opacity);
  }
  void Fill(const Field& shape, const Colour& colour, double opacity = 1.0) {
    canvas_.Fill(pictures::Scale(shape, scale_), colour, opacity);
  }
  void Shadow(const Field& shape, const Colour& colour, double softness) {
    // Softness is given in logical pixels, so it is scaled like the shapes; otherwise a
    // double-density shadow would look half as soft.
    canvas_.Shadow(pictures::Scale(shape, scale_), colour, softness * scale_);
  }
  // An empty canvas of the same size and scale, to draw a part that is then laid over
  // this one as a whole (so that a faded part does not show its own overlaps).
  Art Layer() const { return Art(canvas_.width() / scale_, canvas_.height() / scale_, scale_); }
  // The layer is laid over at (0, 0) because it always has the same size as this canvas.
  void Put(const Art& layer, double opacity) { canvas_.Draw(layer.canvas_, 0, 0, opacity); }
  // Moves the canvas out, so Take must be the last call on an Art; the drawing functions here
  // return straight after it.
  Canvas Take() { return std::move(canvas_); }

 private:
  Canvas canvas_;
  int scale_;
};

// A zero-radius circle far off every canvas drawn here (the widest is 246 units, 492 pixels at
// scale 2), so its field is positive everywhere and it acts as the empty start for a Union.
Field Nothing() { return pictures::Circle(-1000, -1000, 0); }

Field MirrorX(Field f, double axis) {
  // Samples the field at the reflected point: with axis 20, x = 25 reads f at 15. A reflection
  // keeps distances, so the result is still a true distance field.
  return [f = std::move(f), axis](double x, double y) { return f(2 * axis - x, y); };
}

// An ellipse's edge, close enough to a distance for thin lines.
Field Ellipse(double cx, double cy, double rx, double ry) {
  // k is the point's radius measured in ellipse units (1 on the edge), and dividing k - 1 by the
  // length of k's gradient turns it into an approximate pixel distance. For a circle (rx = ry = r)
  // this gives exactly the distance from the centre minus r.
  return [=](double x, double y) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    const double k = std::sqrt(dx * dx + dy * dy);
    // At the very centre the gradient has no direction, so the depth is taken as the smaller
    // half-axis instead of dividing by zero.
    if (k == 0) return -std::min(rx, ry);
    const double gx = dx / (rx * k), gy = dy / (ry * k);
    return (k - 1) / std::sqrt(gx * gx + gy * gy);
  };
}

// A glyph in white over the dark shadow the labels have, greyed when disabled.
void Glyph(Art& art, const Field& shape, Look look) {
  // Disabled glyphs get no shadow and are drawn in the pale grey at 85% only.
  if (look == Look::kDisabled) {
    art.Fill(shape, kGreyedGlyph, 0.85);
    return;
  }
  // The shadow is the same shape moved half a pixel right and 0.8 down, drawn before the white so
  // the white covers it except along the lower right.
  art.Fill(pictures::Move(shape, 0.5, 0.8), kInk, 0.55);
  art.Fill(shape, kWhite);
}

// --- Plain faces: the same gradient and border the window sheet gives push buttons ----

void PlainFace(Art& art, double x0, double y0, double x1, double y1, double radius, Look look) {
  const FaceColours face = FaceFor(look);
  const Field outer = pictures::Box(x0, y0, x1, y1, radius);
  art.Fill(outer, pictures::Vertical(y0, face.top, y1, face.bottom));
  // A lit (or, pressed, shaded) line along the top inside edge.
  const Field inner = pictures::Grow(outer, -1);
  // Subtracting the inner shape moved down one pixel leaves a band about one pixel thick along the
  // inner top edge and the tops of the rounded corners.
  const Field crescent = pictures::Subtract(inner, pictures::Move(inner, 0, 1));
  if (look == Look::kPressed) {
    art.Fill(crescent, kInk, 0.3);
  } else {
    art.Fill(crescent, kWhite, look == Look::kDisabled ? 0.15 : 0.35);
  }
  art.Fill(pictures::Outline(pictures::Grow(outer, -0.5), 0.5), face.border);
}

// --- Round faces: the open and save buttons and the help button -----------------------

struct RoundColours {
  Colour top, bottom;
};

RoundColours RoundFor(Look look) {
  // Normal and focus share the default colours; the pressed gradient runs darker at the top, which
  // reads as sunken.
  switch (look) {
    case Look::kHover:
      return {Rgb(120, 176, 226), Rgb(48, 100, 150)};
    case Look::kPressed:
      return {Rgb(26, 62, 98), Rgb(64, 112, 160)};
    case Look::kDisabled:
      return {Rgb(122, 142, 162), Rgb(92, 110, 128)};
    case Look::kNormal:
    case Look::kFocus:
      break;
  }
  return {Rgb(84, 138, 190), Rgb(30, 70, 112)};
}

// A raised disc with a light ring inside its edge (the focus turns the ring yellow).
void RoundFace(Art& art, double cx, double cy, double radius, double ring, Look look) {
  const RoundColours colours = RoundFor(look);
  const Field disc = pictures::Circle(cx, cy, radius);
  // Pressed and disabled discs get no drop shadow, so they sit flat.
  if (look != Look::kPressed && look != Look::kDisabled) {
    art.Shadow(pictures::Move(disc, 0.5, 0.9), pictures::WithAlpha(kInk, 0.55), 1.0);
  }
  art.Fill(disc, pictures::Vertical(cy - radius, colours.top, cy + radius, colours.bottom));
  // A soft gloss over the upper half.
  if (look != Look::kPressed) {
    // The gloss is the disc, shrunk by one pixel, cut by a slightly larger circle centred 0.9
    // radius above the centre, which leaves a cap over the upper part.
    art.Fill(pictures::Intersect(pictures::Grow(disc, -1),
                                 pictures::Circle(cx, cy - radius * 0.9, radius * 1.05)),
             kWhite, look == Look::kDisabled ? 0.05 : 0.12);
  }
  // The ring is centred `ring` pixels inside the edge and is 1.1 times `ring` wide: with ring 1.6
  // it covers 0.72 to 2.48 pixels in.
  const Field ringShape = pictures::Outline(pictures::Grow(disc, -ring), ring * 0.55);
  if (look == Look::kFocus) {
    art.Fill(ringShape, kAccent);
  } else {
    art.Fill(ringShape, kWhite, look == Look::kDisabled ? 0.35 : 0.8);
  }
  // The dark rim spans from 0.1 pixels outside the edge to 0.6 inside and is drawn last, over the
  // ring and the gloss.
  art.Fill(pictures::Outline(pictures::Grow(disc, -0.25), 0.35), kInk, 0.7);
}

// How far the picture on a pressed button sinks.
double Sink(Look look) { return look == Look::kPressed ? 1.0 : 0.0; }

// --- "Open Image...": an open folder with a sheet in it ------------------------------

Canvas OpenButton(Look look, int scale) {
  Art art(43, 43, scale);
  RoundFace(art, 21.5, 21, 19, 1.6, look);
  const double dy = Sink(look);
  const bool off = look == Look::kDisabled;
  // `at` only moves fields, so each gradient below adds dy to its own ends to stay on its shape.
  auto at = [dy](Field f) { return pictures::Move(std::move(f), 0, dy); };
  const Field back =
      at(pictures::Union(pictures::Box(11, 14, 31, 30, 1.5), pictures::Box(11, 12, 19.5, 16, 1.5)));
  const Field sheet = at(pictures::Box(14, 15.5, 29.5, 27, 0.6));
  const Field front = at(pictures::Grow(
      pictures::Polygon({{14.8, 19.8}, {33.7, 19.8}, {30.2, 29.7}, {11.3, 29.7}}), 0.3));
  Colour backTop = Rgb(232, 168, 60), backBottom = Rgb(204, 136, 40);
  Colour frontTop = Rgb(255, 228, 136), frontBottom = Rgb(248, 186, 72);
  const Colour edge = Rgb(120, 72, 10);
  if (off) {
    // Each colour is changed in place through its pointer, so the desaturated values feed the
    // fills below.
    for (Colour* c : {&backTop, &backBottom, &frontTop, &frontBottom}) {
      *c = pictures::Desaturate(*c, 0.85);
    }
  }
  Art icon = art.Layer();
  // The icon's drop shadow is drawn first inside the layer, and left out when disabled.
  if (!off) icon.Fill(pictures::Move(pictures::Union(back, front), 0.6, 1.0), kInk, 0.5);
  // The order matters: back, then the sheet inside it, then the front flap over the sheet's lower
  // part, then the outlines and highlight on top.
  icon.Fill(back, pictures::Vertical(12 + dy, backTop, 30 + dy, backBottom));
  icon.Fill(pictures::Outline(pictures::Grow(back, -0.4), 0.4), edge, 0.6);
  icon.Fill(sheet, Rgb(252, 253, 255));
  for (double y : {18.0, 20.0}) {
    icon.Fill(pictures::Segment({17, y + dy}, {26.5, y + dy}, 0.45), Rgb(65, 124, 173), 0.7);
  }
  icon.Fill(front, pictures::Vertical(19.8 + dy, frontTop, 29.7 + dy, frontBottom));
  icon.Fill(pictures::Outline(pictures::Grow(front, -0.4), 0.4), edge, 0.65);
  // The front flap's lit upper edge.
  icon.Fill(pictures::Segment({15.6, 20.6 + dy}, {32.6, 20.6 + dy}, 0.4), kWhite, 0.6);
  // The whole layer is faded to 60% when disabled, so overlapping parts of the icon do not show
  // through each other.
  art.Put(icon, off ? 0.6 : 1.0);
  return art.Take();
}

// --- "Save Image...": a diskette ------------------------------------------------------

Canvas SaveButton(Look look, int scale) {
  Art art(43, 43, scale);
  RoundFace(art, 21.5, 21, 19, 1.6, look);
  const double dy = Sink(look);
  const bool off = look == Look::kDisabled;
  auto at = [dy](Field f) { return pictures::Move(std::move(f), 0, dy); };
  const Field body = at(pictures::Grow(
      pictures::Polygon({{12, 11.5}, {28, 11.5}, {31.5, 15}, {31.5, 30.5}, {12, 30.5}}), 0.5));
  const Field shutter = at(pictures::Box(16, 11, 27.5, 18.5, 0.8));
  const Field slot = at(pictures::Box(23.5, 12.5, 26, 17, 0.5));
  const Field label = at(pictures::Box(15, 21.5, 28.5, 31, 1));
  Colour bodyTop = Rgb(226, 236, 246), bodyBottom = Rgb(170, 190, 210);
  if (off) {
    // Fully desaturated, unlike the folder, which keeps 15% of its colour.
    bodyTop = pictures::Desaturate(bodyTop, 1), bodyBottom = pictures::Desaturate(bodyBottom, 1);
  }
  Art icon = art.Layer();
  if (!off) icon.Fill(pictures::Move(body, 0.6, 1.0), kInk, 0.5);
  icon.Fill(body, pictures::Vertical(11 + dy, bodyTop, 31 + dy, bodyBottom));
  icon.Fill(shutter, pictures::Vertical(11 + dy, Rgb(128, 150, 174), 18.5 + dy, Rgb(88, 110, 136)));
  icon.Fill(slot, Rgb(228, 236, 244));
  icon.Fill(label, kWhite);
  for (double y : {24.5, 27.5}) {
    icon.Fill(pictures::Segment({17.5, y + dy}, {26, y + dy}, 0.5), Rgb(65, 124, 173));
  }
  // The outline is filled last so it sits over the shutter and label where they touch the body's
  // edge.
  icon.Fill(pictures::Outline(pictures::Grow(body, -0.45), 0.45), kInk, 0.9);
  art.Put(icon, off ? 0.6 : 1.0);
  return art.Take();
}

// --- "Help": a question mark ----------------------------------------------------------

Canvas HelpButton(Look look, int scale) {
  Art art(19, 18, scale);
  RoundFace(art, 9.5, 8.6, 7.9, 1.1, look);
  // The small help button sinks only 0.6 of the usual amount.
  const double dy = Sink(look) * 0.6;
  const double cx = 9.5, cy = 6.6 + dy, r = 2.4, hw = 0.95;
  // Angles run clockwise on screen because y points down; the arc starts 0.35 rad past the left
  // point, runs over the top and ends 1.25 rad below the right point.
  const double endAngle = 1.25;
  // The hook's end is the arc's end point, so the stroke down to the stem joins the arc without a
  // gap.
  const Point hookEnd{cx + r * std::cos(endAngle), cy + r * std::sin(endAngle)};
  const Field mark =
      pictures::Union(pictures::Union(pictures::Arc(cx, cy, r, -kPi - 0.35, endAngle, hw),
                                      pictures::Segment(hookEnd, {cx, cy + r + 1.0}, hw)),
                      pictures::Union(pictures::Segment({cx, cy + r + 1.0}, {cx, cy + r + 1.7}, hw),
                                      pictures::Circle(cx, 13.0 + dy, 1.15)));
  Glyph(art, mark, look);
  return art.Take();
}

// --- "RL" and "RR": a curved arrow turning left or right ------------------------------

Canvas TurnButton(Look look, int scale, bool right) {
  Art art(40, 24, scale);
  PlainFace(art, 0.5, 0.5, 39.5, 23.5, 3, look);
  // cy adds the full sink, so the whole arrow drops one pixel when pressed.
  const double cx = 20, cy = 12.5 + Sink(look), r = 5.5, hw = 1.15;
  // Drawn turning left (a short gap upper left, the head at the top pointing left), then
  // mirrored for the right turn.
  const Field arc = pictures::Arc(cx, cy, r, -kPi / 2 + 0.45, kPi + 0.55, hw);
  const Field head = pictures::Grow(
      pictures::Polygon({{cx - 4.6, cy - r}, {cx + 0.6, cy - r - 3.9}, {cx + 0.6, cy - r + 3.9}}),
      0.2);
  Field arrow = pictures::Union(arc, head);
  // Mirroring about cx flips the arrow in place, since cx is also the button's centre.
  if (right) arrow = MirrorX(arrow, cx);
  Glyph(art, arrow, look);
  return art.Take();
}

Canvas TurnLeftButton(Look look, int scale) { return TurnButton(look, scale, false); }
Canvas TurnRightButton(Look look, int scale) { return TurnButton(look, scale, true); }

// --- "Visit Site": a banner with a globe, the words and an arrow ----------------------

// Capital letters drawn with strokes of half-width `hw`, cap height `h`, top-left at
// (x, top). Returns the letter's shape; `width` receives its drawn width.
Field Letter(char c, double x, double top, double h, double hw, double& width) {
  using pictures::Arc;
  using pictures::Segment;
  using pictures::Union;
  const double bottom = top + h, middle = top + h / 2;
  switch (c) {
    case 'V':
      width = 8;
      return Union(Segment({x, top}, {x + 4, bottom}, hw),
                   Segment({x + 4, bottom}, {x + 8, top}, hw));
    case 'I':
      width = 0;
      return Segment({x, top}, {x, bottom}, hw);
    case 'T':
      width = 8;
      return Union(Segment({x, top}, {x + 8, top}, hw), Segment({x + 4, top}, {x + 4, bottom}, hw));
    case 'E':
      width = 6.5;
      return Union(Union(Segment({x, top}, {x, bottom}, hw), Segment({x, top}, {x + 6.5, top}, hw)),
                   Union(Segment({x, middle}, {x + 5.5, middle}, hw),
                         Segment({x, bottom}, {x + 6.5, bottom}, hw)));
    case 'O':
      width = 9;
      // A box with corner radius equal to half its width is a rounded-end ring 9 wide and h tall.
      return pictures::Outline(pictures::Box(x, top, x + 9, bottom, 4.5), hw);
    case 'U': {
      width = 8;
      const double r = 4;
      return Union(Union(Segment({x, top}, {x, bottom - r}, hw),
                         Segment({x + 8, top}, {x + 8, bottom - r}, hw)),
                   Arc(x + r, bottom - r, r, 0, kPi, hw));
    }
    case 'R': {
      width = 7.5;
      // The bowl is a right half-circle of radius 3.25 whose centre sits at `join`, so it spans
      // 6.5 down from the top.
      const double r = 3.25, join = x + 7.5 - r;
      return Union(Union(Segment({x, top}, {x, bottom}, hw),
                         Union(Segment({x, top}, {join, top}, hw),
                               Segment({x, top + 2 * r}, {join, top + 2 * r}, hw))),
                   Union(Arc(join, top + r, r, -kPi / 2, kPi / 2, hw),
                         Segment({x + 3.5, top + 2 * r}, {x + 7.5, bottom}, hw)));
    }
    case 'S': {
      width = 6.5;
      // The upper circle's bottom and the lower circle's top both fall at top + 0.48 h, so the two
      // arcs meet there.
      const double upper = h * 0.48 / 2, lower = h * 0.52 / 2, cx = x + 3.25;
      return Union(Arc(cx, top + upper, upper, kPi / 2, 2 * kPi - 0.6, hw),
                   Arc(cx, bottom - lower, lower, -kPi / 2, kPi - 0.6, hw));
    }
    default:
      // Any character without a case, including the space, draws nothing and advances 5.
      width = 5;  // a space
      return Nothing();
  }
}

// The gap is added only between letters, never after the last.
constexpr double kLetterGap = 4.5;  // from one letter's last stroke centre to the next

// Sums the letter widths plus one gap between each pair. For "VISIT OUR SITE" that is 78 of
// letters and spaces plus 13 gaps of 4.5, which is 136.5.
double TextWidth(std::string_view text, double h, double hw) {
  double total = 0, width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Letter is called only for its `width`; the shape it returns is discarded.
    Letter(text[i], 0, 0, h, hw, width);
    total += width + (i + 1 < text.size() ? kLetterGap : 0);
  }
  return total;
}

Field Text(std::string_view text, double x, double top, double h, double hw) {
  Field all = Nothing();
  for (const char c : text) {
    double width = 0;
    // Each letter is placed at the running x and then x moves past it and one gap, matching
    // TextWidth.
    all = pictures::Union(all, Letter(c, x, top, h, hw, width));
    x += width + kLetterGap;
  }
  return all;
}

// A globe drawn as a grid of meridians and parallels.
void Globe(Art& art, double cx, double cy, double r, Look look, double fade) {
  const Field disc = pictures::Circle(cx, cy, r);
  Colour top = Rgb(150, 206, 246), bottom = Rgb(40, 112, 178);
  if (look == Look::kDisabled)
    top = pictures::Desaturate(top, 1), bottom = pictures::Desaturate(bottom, 1);
  // Disabled globes get no drop shadow and are fully desaturated.
  if (look != Look::kDisabled) art.Fill(pictures::Move(disc, 0.5, 0.9), kInk, 0.45);
  art.Fill(disc, pictures::Linear({cx - r, cy - r}, top, {cx + r, cy + r}, bottom), fade);
  const double line = 0.55;
  Field grid = pictures::Union(pictures::Segment({cx - r, cy}, {cx + r, cy}, line),
                               pictures::Segment({cx, cy - r}, {cx, cy + r}, line));
  for (double dy : {-r * 0.5, r * 0.5}) {
    grid = pictures::Union(grid, pictures::Segment({cx - r, cy + dy}, {cx + r, cy + dy}, line));
  }
  // The ellipse outline, 0.48 of the radius wide, stands for a pair of curved meridians.
  grid = pictures::Union(grid, pictures::Outline(Ellipse(cx, cy, r * 0.48, r), line));
  // The grid is cut 0.3 pixels inside the disc so its lines stop short of the rim.
  art.Fill(pictures::Intersect(grid, pictures::Grow(disc, -0.3)), kWhite, 0.75 * fade);
  art.Fill(pictures::Outline(pictures::Grow(disc, -0.6), 0.6), kWhite, fade);
  // Light falls from the top left.
  art.Fill(pictures::Intersect(disc, pictures::Circle(cx - r * 0.35, cy - r * 0.45, r * 0.55)),
           kWhite, 0.18 * fade);
}

Canvas VisitSiteButton(Look look, int scale) {
  constexpr int kWidth = 246, kHeight = 40;
  Art art(kWidth, kHeight, scale);
  const bool off = look == Look::kDisabled;
  const bool pressed = look == Look::kPressed;
  const double fade = off ? 0.55 : 1.0;
  Colour top = Rgb(104, 160, 210), bottom = Rgb(34, 80, 126);
  if (look == Look::kHover) top = Rgb(130, 186, 234), bottom = Rgb(46, 98, 148);
  if (pressed) top = Rgb(30, 68, 106), bottom = Rgb(66, 116, 164);
  if (off) top = Rgb(120, 142, 164), bottom = Rgb(86, 106, 126);

  // The box stops 1.5 and 2.5 units short of the right and bottom, leaving room for the shadow
  // moved 0.6 right and 1.2 down.
  const Field banner = pictures::Box(1, 1, kWidth - 1.5, kHeight - 2.5, 7);
  if (!pressed && !off) {
    art.Shadow(pictures::Move(banner, 0.6, 1.2), pictures::WithAlpha(kInk, 0.55), 1.2);
  }
  art.Fill(banner, pictures::Vertical(1, top, kHeight - 2.5, bottom));
  if (!pressed) {
    // The gloss covers the inner banner above y = 19, about its upper half.
    art.Fill(pictures::Intersect(pictures::Grow(banner, -1), pictures::Box(0, 0, kWidth, 19)),
             kWhite, off ? 0.04 : 0.1);
    const Field inner = pictures::Grow(banner, -1);
    art.Fill(pictures::Subtract(inner, pictures::Move(inner, 0, 1)), kWhite, off ? 0.15 : 0.4);
  }
  const Field border = pictures::Outline(pictures::Grow(banner, -0.5), 0.5);
  art.Fill(border, kInk, off ? 0.5 : 0.9);
  // Focus adds a yellow band centred 1.8 pixels inside the edge, over the border.
  if (look == Look::kFocus) {
    art.Fill(pictures::Outline(pictures::Grow(banner, -1.8), 0.7), kAccent);
  }

  const double dy = Sink(look);
  // 19.25 is the banner's vertical centre, (1 + 37.5) / 2, so the globe, words and arrow share it.
  const double middle = 19.25 + dy;
  Globe(art, 22, middle, 11.5, look, fade);

  // The words, centred between the globe and the arrow, on whole pixels.
  constexpr std::string_view kWords = "VISIT OUR SITE";
  const double capHeight = 12, hw = 1.0;
  const double left = 40, right = 208;
  // With the text 136.5 wide this gives 40 + 15.75 = 55.75, rounded to 56.
  const double x = std::round(left + (right - left - TextWidth(kWords, capHeight, hw)) / 2);
  // A cap height of 12 from y = 13 puts the words between 13 and 25, centred about the middle
  // line.
  const Field words = Text(kWords, x, 13 + dy, capHeight, hw);
  Glyph(art, words, look);

  // The arrow in a light disc.
  const double ax = 224;
  const Field disc = pictures::Circle(ax, middle, 10.5);
  // The disc behind the arrow is brightest on hover and faintest when disabled.
  art.Fill(disc, kWhite, off ? 0.08 : (look == Look::kHover ? 0.28 : 0.18));
  art.Fill(pictures::Outline(pictures::Grow(disc, -0.5), 0.5), kWhite, off ? 0.2 : 0.45);
  const Field arrow = pictures::Union(
      pictures::Segment({ax - 6, middle}, {ax + 3, middle}, 1.2),
      pictures::Grow(
          pictures::Polygon({{ax + 6.5, middle}, {ax + 1, middle - 5.2}, {ax + 1, middle + 5.2}}),
          0.3));
  // On hover the arrow turns yellow with the same shadow Glyph would draw; otherwise Glyph gives
  // it white or grey.
  if (look == Look::kHover) {
    art.Fill(pictures::Move(arrow, 0.5, 0.8), kInk, 0.55);
    art.Fill(arrow, kAccent);
  } else {
    Glyph(art, arrow, look);
  }
  return art.Take();
}

// --- Sheet parts ----------------------------------------------------------------------

Canvas ComboArrow(int scale, const Colour& colour) {
  Art art(9, 5, scale);
  // A downward triangle grown by 0.2 so its corners come out rounded.
  art.Fill(pictures::Grow(pictures::Polygon({{1, 0.8}, {8, 0.8}, {4.5, 4.3}}), 0.2), colour);
  return art.Take();
}

// Check box and radio button indicators (13 x 13): a light well with a dark edge, and a
// panel-blue tick or dot.
Canvas Indicator(int scale, bool radio, bool on, Look look) {
  Art art(13, 13, scale);
  const Field well = radio ? pictures::Circle(6.5, 6.5, 6) : pictures::Box(0.5, 0.5, 12.5, 12.5, 2);
  Colour top = Rgb(255, 255, 255), bottom = Rgb(218, 228, 240), edge = Rgb(30, 62, 96);
  Colour mark = Rgb(28, 82, 136);
  // Focus has no case of its own and looks like normal.
  switch (look) {
    case Look::kHover:
      bottom = Rgb(236, 244, 252), edge = Rgb(20, 48, 80);
      break;
    case Look::kPressed:
      top = Rgb(196, 212, 230), bottom = Rgb(226, 234, 244);
      break;
    case Look::kDisabled:
      top = Rgb(214, 224, 234), bottom = Rgb(200, 212, 224), edge = Rgb(104, 128, 152);
      mark = Rgb(124, 142, 162);
      break;
    case Look::kNormal:
    case Look::kFocus:
      break;
  }
  art.Fill(well, pictures::Vertical(0.5, top, 12.5, bottom));
  art.Fill(pictures::Outline(pictures::Grow(well, -0.5), 0.5), edge);
  // Hover adds a yellow band just inside the dark edge.
  if (look == Look::kHover) {
    art.Fill(pictures::Outline(pictures::Grow(well, -1.5), 0.5), kAccent, 0.9);
  }
  // An unchecked indicator is just the well, so the mark is skipped.
  if (!on) return art.Take();
  if (radio) {
    // The dot's gradient runs from 3.7 to 9.3, exactly its top and bottom (6.5 ± 2.8).
    art.Fill(pictures::Circle(6.5, 6.5, 2.8),
             pictures::Vertical(3.7, Lighter(mark, 0.25), 9.3, mark));
  } else {
    const Field tick = pictures::Union(pictures::Segment({3.3, 6.6}, {5.5, 9.0}, 1.1),
                                       pictures::Segment({5.5, 9.0}, {9.8, 3.8}, 1.1));
    art.Fill(tick, mark);
  }
  return art.Take();
}

std::vector<PartArt> DrawnParts() {
  // Two combo arrows followed by 2 × 2 × 4 indicators, eighteen parts in all; indicators are made
  // for four looks, without focus.
  std::vector<PartArt> parts = {
      {"combo_arrow.png", 9, 5, [](int scale) { return ComboArrow(scale, Rgb(34, 62, 92)); }},
      {"combo_arrow-disabled.png", 9, 5,
       [](int scale) { return ComboArrow(scale, Rgb(132, 148, 164)); }},
  };
  for (const bool radio : {false, true}) {
    for (const bool on : {false, true}) {
      for (const Look look : {Look::kNormal, Look::kHover, Look::kPressed, Look::kDisabled}) {
        // The lambda copies radio, on and look, so each stored drawing function keeps its own
        // values after the loop moves on.
        parts.push_back({IndicatorPicture(radio, on, look), 13, 13,
                         [=](int scale) { return Indicator(scale, radio, on, look); }});
      }
    }
  }
  return parts;
}

}  // namespace

// Maps a look to a pseudo-state suffix; the normal look gets an empty string.
const char* LookState(Look look) {
  switch (look) {
    case Look::kFocus:
      return ":focus";
    case Look::kHover:
      return ":hover";
    case Look::kPressed:
      return ":pressed";
    case Look::kDisabled:
      return ":disabled";
    case Look::kNormal:
      break;
  }
  return "";
}

// The file-name counterpart of LookState: normal adds nothing, so the plain name is the normal
// picture.
const char* LookSuffix(Look look) {
  switch (look) {
    case Look::kFocus:
      return "-focus";
    case Look::kHover:
      return "-hover";
    case Look::kPressed:
      return "-pressed";
    case Look::kDisabled:
      return "-disabled";
    case Look::kNormal:
      break;
  }
  return "";
}

FaceColours FaceFor(Look look) {
  switch (look) {
    case Look::kHover:
      return {Rgb(130, 182, 226), Rgb(62, 114, 162), Rgb(22, 50, 80), kWhite};
    case Look::kPressed:
      return {Rgb(38, 80, 122), Rgb(70, 120, 166), Rgb(14, 36, 60), kWhite};
    case Look::kDisabled:
      return {Rgb(112, 140, 166), Rgb(90, 118, 144), Rgb(66, 94, 120), Rgb(180, 198, 214)};
    case Look::kFocus:
      // Focus matches normal except for the third colour, which is light instead of dark.
      return {Rgb(106, 158, 204), Rgb(46, 94, 140), Rgb(236, 244, 252), kWhite};
    case Look::kNormal:
      break;
  }
  return {Rgb(106, 158, 204), Rgb(46, 94, 140), Rgb(22, 50, 80), kWhite};
}

const std::vector<ButtonArt>& SkinnedButtons() {
  // Built once on first call; each entry's two numbers equal the logical size its drawing function
  // gives Art, and must be changed with it.
  static const std::vector<ButtonArt> buttons = {
      {"load_image_button", "load_image_button", 43, 43, OpenButton},
      {"save_image_button", "save_image_button", 43, 43, SaveButton},
      {"Help Button", "help_button", 19, 18, HelpButton},
      {"visit_site_button", "visit_site_button", 246, 40, VisitSiteButton},
      {"rotate_left_button", "rotate_left_button", 40, 24, TurnLeftButton},
      {"rotate_right_button", "rotate_right_button", 40, 24, TurnRightButton},
  };
  return buttons;
}

std::string IndicatorPicture(bool radio, bool on, Look look) {
  // For example a radio that is on, hovered, gives "radio_on-hover.png", and an unchecked normal
  // box gives "check_off.png".
  return std::string(radio ? "radio" : "check") + (on ? "_on" : "_off") + LookSuffix(look) + ".png";
}

const std::vector<PartArt>& SheetParts() {
  // A function-local static, so DrawnParts runs only once and later calls return the same vector.
  static const std::vector<PartArt> parts = DrawnParts();
  return parts;
}

}  // namespace velmora::tools::skin
