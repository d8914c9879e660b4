#include "hud/hud_painter.h"

#include <cstdio>

namespace {

constexpr int kTextBuffer = 64;  // characters of one text, with its terminator
constexpr int kSolidPen = 1;

// A joint dial: its box, its outline (a full circle or a sector from a0 to a1 degrees),
// the angle of its reference line and the angle its pointer shows, degrees clockwise from
// straight up.
struct Dial {
  int left, top;
  bool fullCircle;
  double a0, a1;
  double reference;
  double pointer;
};

const char* MainStatusText(int status) {
  switch (status) {
    case 0:
      return "stowed";
    case 1:
      return "stowing...";
    default:
      return "on-line";
  }
}

const char* CameraText(int mode) {
  switch (mode) {
    case 0:
      return "root";
    case 1:
      return "elbow";
    default:
      return "wrist";
  }
}

const char* ControlText(int mode, int subMode) {
  switch (mode) {
    case 0:
      return subMode == 2 ? "grapple closest object" : "target point + wrist rotation";
    case 1:
      return "shoulder";
    case 2:
      return "elbow";
    default:
      return "wrist";
  }
}

const char* PlatformText(int parkState) {
  switch (parkState) {
    case 0:
      return "parked";
    case 1:
      return "parking...";
    default:
      return "on-line";
  }
}

class HudPainter {
 public:
  HudPainter(const HudView& view, const HudLayout& layout, oapi::Sketchpad& skp)
      : v_(view), L_(layout), skp_(skp) {}

  void Paint() {
    BeginTools();
    StatusValues();
    Titles();
    RailSchematic();
    Dials();
    Markers();
    PayloadBlock();
    KeyHelp();
    Hint();
    EndTools();
  }

 private:
  // ---- colours, fonts, and the two primitives every block uses
  DWORD ReadHudColour() {
    const DWORD colour = skp_.SetTextColor(0);
    skp_.SetTextColor(colour);
    return colour;
  }

  void BeginTools() {
    hudColour_ = ReadHudColour();
    half_ = HalfColour(hudColour_);
    dim_ = DimColour(hudColour_);
    normal_ = oapiCreateFont(L_.h, true, "Sans", FONT_NORMAL);
    bold_ = oapiCreateFont(L_.h, true, "Sans", FONT_BOLD);
    Select(bold_);
  }

  void EndTools() {
    if (entryFontKnown_) skp_.SetFont(entryFont_);
    if (normal_) oapiReleaseFont(normal_);
    if (bold_) oapiReleaseFont(bold_);
  }

  void Select(oapi::Font* font) {
    if (font == nullptr) return;
    oapi::Font* previous = skp_.SetFont(font);
    if (!entryFontKnown_) {
      entryFont_ = previous;
      entryFontKnown_ = true;
    }
  }

  // Texts are cut to the buffer and never used as a format.
  void Text(int x, int y, const char* text) {
    char buffer[kTextBuffer];
    const int n = std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");
    const int len = n < 0 ? 0 : (n < kTextBuffer ? n : kTextBuffer - 1);
    skp_.Text(x, y, buffer, len);
  }

  void Distance(int x, int y, double metres) {
    char buffer[kTextBuffer];
    std::snprintf(buffer, sizeof buffer, "%5.2f m", metres);
    Text(x, y, buffer);
  }

  void Line(int x0, int y0, int x1, int y1) {
    skp_.MoveTo(x0, y0);
    skp_.LineTo(x1, y1);
  }

  // A filled circle in the half of the surface's present HUD colour.
  void Dot(int x, int y, int radius) {
    oapi::Brush* brush = oapiCreateBrush(HalfColour(ReadHudColour()));
    oapi::Brush* previous = brush ? skp_.SetBrush(brush) : nullptr;
    skp_.Ellipse(x - radius, y - radius, x + radius, y + radius);
    if (brush) {
      skp_.SetBrush(previous);
      oapiReleaseBrush(brush);
    }
  }

  int DotRadius() const { return TruncPixel(0.5 * L_.h); }

  // ---- the blocks, in the order they are drawn
  void StatusValues() {
    const int x = 15 * L_.h;
    Text(x, L_.b, MainStatusText(v_.mainStatus));
    Text(x, L_.b + L_.h, CameraText(v_.cameraMode));
    Text(x, L_.b + 2 * L_.h, ControlText(v_.controlMode, v_.targetSubMode));
    if (v_.railEnabled) Text(x, L_.b + 3 * L_.h, PlatformText(v_.parkState));
  }

  void Titles() {
    Select(normal_);
    const int x = L_.h + L_.M;
    Text(x, L_.b, "MANIPULATOR STATUS");
    Text(x, L_.b + L_.h, "SELECTED CAMERA");
    Text(x, L_.b + 2 * L_.h, "CONTROL MODE");
    if (v_.railEnabled) Text(x, L_.b + 3 * L_.h, "PLATFORM STATUS");
  }

  // Fraction 1 of the rail at the top, 0 at the bottom.
  void RailSchematic() {
    if (!v_.railEnabled) return;
    const int xr = 3 * L_.h;
    const int yt = L_.b + 10 * L_.h;
    const int len = 21 * L_.h;
    Line(xr, yt, xr, yt + len);
    const int yp = yt + len - TruncPixel(len * v_.parkingFraction);
    Line(2 * L_.h, yp, 4 * L_.h, yp);
    Dot(xr, yt + len - TruncPixel(len * v_.platformFraction), DotRadius());
  }

  HudPoint Centre(const Dial& d) const { return {d.left + L_.r, d.top + L_.r}; }
  HudPoint Rim(const Dial& d, double thetaDeg) const {
    return DialRimPoint(d.left, d.top, L_.r, thetaDeg);
  }

  void LineFromCentre(const Dial& d, double thetaDeg) {
    const HudPoint c = Centre(d), p = Rim(d, thetaDeg);
    Line(c.x, c.y, p.x, p.y);
  }

  void Outline(const Dial& d) {
    if (d.fullCircle) {
      skp_.Ellipse(d.left, d.top, d.left + L_.D, d.top + L_.D);
      return;
    }
    const HudPoint c = Centre(d), first = Rim(d, d.a0);
    Line(c.x, c.y, first.x, first.y);
    for (int i = 1; i <= L_.D; ++i) {
      const HudPoint p = Rim(d, d.a0 + i * (d.a1 - d.a0) / L_.D);
      skp_.LineTo(p.x, p.y);
    }
    LineFromCentre(d, d.a1);
  }

  // The pointers sweep exactly their sectors over the joints' ranges: the shoulder's 0 to
  // 208 degrees map onto 104 to -104, the elbow's 0 to 195 onto 180 to -15.
  void Dials() {
    const int X0 = L_.X0, Y0 = L_.Y0, D = L_.D, h = L_.h;
    const HudJointAngles& a = v_.joints;
    const Dial dials[] = {
        {X0, Y0, true, 0, 0, 0, a.root},
        {X0, Y0 - D, false, -104, 104, 90, 104 - a.shoulder},
        {X0, Y0 - 2 * D - h, false, -15, 180, 180, 180 - a.elbow},
        {X0, Y0 - 3 * D - 2 * h, true, 0, 0, 0, 360 - a.wristR},
        {X0, Y0 - 4 * D - 2 * h, false, -104, 104, 0, 104 - a.wristV},
        {X0 + D, Y0 - 3 * D - 2 * h, false, -14, 194, 90, 194 - a.wristH},
    };
    for (const Dial& d : dials) {
      Outline(d);
      LineFromCentre(d, d.reference);
    }
    for (const Dial& d : dials) {
      LineFromCentre(d, d.pointer);
      const HudPoint tip = Rim(d, d.pointer);
      Dot(tip.x, tip.y, DotRadius());
    }
  }

  bool ShowsMarkers() const {
    return v_.controlMode == 0 && v_.cameraMode == 0 && v_.viewAngleDeg < kHudMarkerViewLimitDeg;
  }

  // Cross hairs through the target point, its distance from the vessel's origin, and a
  // line to the end effector with the distance still to go.
  void Markers() {
    if (!ShowsMarkers()) return;
    HudPoint target;
    if (!ProjectToSurface(v_.targetPoint - v_.rootCamera, L_.f, L_.W, L_.H, target)) return;
    oapi::Pen* pen = oapiCreatePen(kSolidPen, 1, half_);
    oapi::Pen* previous = pen ? skp_.SetPen(pen) : nullptr;
    Line(0, target.y, L_.W, target.y);
    Line(target.x, 0, target.x, L_.H);
    skp_.SetTextColor(hudColour_);
    Select(normal_);
    Distance(target.x + L_.M, target.y - L_.h, length(v_.targetPoint));
    HudPoint effector;
    if (ProjectToSurface(v_.endEffector - v_.rootCamera, L_.f, L_.W, L_.H, effector)) {
      Line(target.x, target.y, effector.x, effector.y);
      Distance(effector.x + L_.M, effector.y, length(v_.targetPoint - v_.endEffector));
    }
    if (pen) {
      skp_.SetPen(previous);
      oapiReleasePen(pen);
    }
  }

  void PayloadBlock() {
    if (v_.mainStatus != 2) return;
    const int x = L_.R + 2 * L_.M, xIndent = L_.R + 5 * L_.M;
    Select(bold_);
    Text(x, L_.b + L_.h, v_.hasPayload ? "PAYLOAD" : "CLOSEST OBJECT");
    Select(normal_);
    Text(x, L_.b + 3 * L_.h, v_.statusLines[0]);
    Text(x, L_.b + 4 * L_.h, v_.statusLines[1]);
    Text(x, L_.b + 5 * L_.h, v_.statusLines[2]);
    Text(xIndent, L_.b + 7 * L_.h, v_.statusLines[3]);
    if (v_.grappleNotAllowed) {
      skp_.SetTextColor(kHudRed);
      Text(xIndent, L_.b + 8 * L_.h, v_.statusLines[4]);
    }
  }

  void KeyHelp() {
    static const char* const kAlways[] = {
        "[G] - grapple closest object", "[Space] - grapple/purge payload",
        "[S] - manipulator stowing",    "[C] - switch camera",
        "[J] - switch control mode",    "[D] - highlight payload on/off",
    };
    static const char* const kRail[] = {
        "[numpad + ] - move platform forward",
        "[numpad - ] - move platform backward",
        "[P] - platform parking",
    };
    skp_.SetTextColor(dim_);
    Select(normal_);
    const int x = L_.R + 5 * L_.M;
    int row = 21;
    for (const char* line : kAlways) Text(x, L_.b + row++ * L_.h, line);
    if (!v_.railEnabled) return;
    for (const char* line : kRail) Text(x, L_.b + row++ * L_.h, line);
  }

  void Hint() {
    if (v_.dialogOpen) return;
    Select(normal_);
    skp_.SetTextColor(dim_);
    skp_.SetTextAlign(oapi::Sketchpad::CENTER, oapi::Sketchpad::TOP);
    Text(L_.W / 2, L_.H - 4 * L_.h, "[Ctrl+space] - open control dialog");
  }

  const HudView& v_;
  const HudLayout& L_;
  oapi::Sketchpad& skp_;
  DWORD hudColour_ = 0, half_ = 0, dim_ = 0;
  oapi::Font* normal_ = nullptr;
  oapi::Font* bold_ = nullptr;
  oapi::Font* entryFont_ = nullptr;
  bool entryFontKnown_ = false;
};

}  // namespace

void PaintHud(const HudView& view, const HudLayout& layout, oapi::Sketchpad& skp) {
  HudPainter(view, layout, skp).Paint();
}
