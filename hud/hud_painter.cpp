#include "hud/hud_painter.h"

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

namespace {

constexpr int kTextBuffer = 64;  // characters of one text, with its terminator

std::string_view MainStatusText(int status) {
  switch (status) {
    case 0:
      return "stowed";
    case 1:
      return "stowing...";
    default:
      return "on-line";
  }
}

std::string_view CameraText(int mode) {
  switch (mode) {
    case 0:
      return "root";
    case 1:
      return "elbow";
    default:
      return "wrist";
  }
}

std::string_view ControlText(int mode, int subMode) {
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

std::string_view PlatformText(int parkState) {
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
  HudPainter(const HudView& view, const HudLayout& layout, HudCache& cache, oapi::Sketchpad& skp)
      : v_(view), L_(layout), cache_(cache), skp_(skp) {}

  // The marker lines go first, under everything: the texts stay legible over them.
  void Paint() {
    BeginTools();
    MarkerLines();
    StatusValues();
    Titles();
    RailSchematic();
    Dials();
    MarkerLabels();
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
    const HudFonts& fonts = cache_.Fonts(L_.h);
    normal_ = fonts.normal;
    bold_ = fonts.bold;
    dotRadius_ = TruncPixel(0.5 * L_.h);
    Select(bold_);
  }

  // The tools stay with the cache; the sketchpad gets its own font back.
  void EndTools() {
    if (entryFontKnown_) skp_.SetFont(entryFont_);
  }

  // A font already selected here is not selected again: the sketchpad would keep it as it
  // is, and a frame's blocks mostly go on in the font of the block before.
  void Select(oapi::Font* font) {
    if (font == nullptr || font == selected_) return;
    selected_ = font;
    oapi::Font* previous = skp_.SetFont(font);
    if (!entryFontKnown_) {
      entryFont_ = previous;
      entryFontKnown_ = true;
    }
  }

  // Texts are cut to the buffer and never used as a format. The display's own texts come
  // with their lengths (known when built), so that only a text from outside is measured.
  void Text(int x, int y, std::string_view text) {
    constexpr size_t kMax = kTextBuffer - 1;
    skp_.Text(x, y, text.data(), static_cast<int>(text.size() < kMax ? text.size() : kMax));
  }
  void Text(int x, int y, const char* text) {
    if (text == nullptr) text = "";
    Text(x, y, std::string_view(text, strnlen(text, kTextBuffer - 1)));
  }

  // "%5.2f m". to_chars gives the same digits as the format, at a fraction of its cost
  // (the frame's budget is a few microseconds); what it cannot hold goes to the format.
  void Distance(int x, int y, double metres) {
    constexpr int kWidth = 5;
    char buffer[kTextBuffer];
    char* const last = buffer + kTextBuffer - 3;  // room for " m" and the terminator
    const std::to_chars_result r =
        std::to_chars(buffer + kWidth, last, metres, std::chars_format::fixed, 2);
    if (r.ec != std::errc{}) {
      std::snprintf(buffer, sizeof buffer, "%5.2f m", metres);
      Text(x, y, buffer);
      return;
    }
    // The digits were written after room for the padding: move them up to the width.
    const int digits = static_cast<int>(r.ptr - (buffer + kWidth));
    const int pad = digits < kWidth ? kWidth - digits : 0;
    std::memmove(buffer + pad, buffer + kWidth, static_cast<size_t>(digits));
    std::memset(buffer, ' ', static_cast<size_t>(pad));
    std::memcpy(buffer + pad + digits, " m", 3);
    Text(x, y, std::string_view(buffer, static_cast<size_t>(pad + digits + 2)));
  }

  void Line(int x0, int y0, int x1, int y1) {
    skp_.MoveTo(x0, y0);
    skp_.LineTo(x1, y1);
  }

  // A filled circle in the half of the surface's HUD colour: the dots are drawn before
  // anything here sets the text colour, so the colour read on entry is the present one.
  // The brush is asked of the cache at the first dot of the frame, where it was always
  // first made, and kept for the others (the colour stays through the frame); one that
  // could not be made is asked for again at the next dot, as before.
  void Dot(int x, int y, int radius) {
    if (dotBrush_ == nullptr) dotBrush_ = cache_.Brush(half_);
    oapi::Brush* brush = dotBrush_;
    oapi::Brush* previous = brush ? skp_.SetBrush(brush) : nullptr;
    skp_.Ellipse(x - radius, y - radius, x + radius, y + radius);
    if (brush) skp_.SetBrush(previous);
  }

  int DotRadius() const { return dotRadius_; }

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
    Text(x, L_.b, std::string_view("MANIPULATOR STATUS"));
    Text(x, L_.b + L_.h, std::string_view("SELECTED CAMERA"));
    Text(x, L_.b + 2 * L_.h, std::string_view("CONTROL MODE"));
    if (v_.railEnabled) Text(x, L_.b + 3 * L_.h, std::string_view("PLATFORM STATUS"));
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

  void Line(HudPoint a, HudPoint b) { Line(a.x, a.y, b.x, b.y); }

  // A LineTo to each point from first up to last, in order. The outlines are a few hundred
  // points a frame, and a plain loop's own steps were a good part of each point's cost: eight
  // points go per step, the rest one by one.
  void RimLines(const HudPoint* first, const HudPoint* last) {
    constexpr std::ptrdiff_t kStep = 8;
    oapi::Sketchpad& skp = skp_;
    const HudPoint* p = first;
    const HudPoint* const steps = first + (last - first) / kStep * kStep;
    for (; p != steps; p += kStep) {
      skp.LineTo(p[0].x, p[0].y);
      skp.LineTo(p[1].x, p[1].y);
      skp.LineTo(p[2].x, p[2].y);
      skp.LineTo(p[3].x, p[3].y);
      skp.LineTo(p[4].x, p[4].y);
      skp.LineTo(p[5].x, p[5].y);
      skp.LineTo(p[6].x, p[6].y);
      skp.LineTo(p[7].x, p[7].y);
    }
    for (; p < last; ++p) skp.LineTo(p->x, p->y);
  }

  // Outlines and reference lines, then the pointers with their dots.
  void Dials() {
    const HudDials& dials = cache_.Dials(L_);
    for (const HudDial& d : dials.dial) {
      if (d.fullCircle) {
        skp_.Ellipse(d.left, d.top, d.left + L_.D, d.top + L_.D);
      } else {
        const HudPoint* rim = dials.rim.data() + d.firstRimPoint;
        Line(d.centre, rim[0]);
        RimLines(rim + 1, rim + d.rimPoints);
        Line(d.centre, d.end);
      }
      Line(d.centre, d.reference);
    }
    for (int i = 0; i < HudDials::kCount; ++i) {
      const HudDial& d = dials.dial[i];
      const HudPoint tip = cache_.PointerTip(i, HudPointerAngle(i, v_.joints));
      Line(d.centre, tip);
      Dot(tip.x, tip.y, DotRadius());
    }
  }

  bool ShowsMarkers() const {
    return v_.controlMode == 0 && v_.cameraMode == 0 &&
           v_.viewAngleDeg < kHudMarkerViewLimitDeg - kHudViewAngleSnapDeg;
  }

  // Cross hairs through the target point and a line on to the end effector, in the marker
  // pen; nothing while the target is out of sight.
  void MarkerLines() {
    if (!ShowsMarkers()) return;
    targetSeen_ = ProjectToSurface(v_.targetPoint - v_.rootCamera, L_.f, L_.W, L_.H, target_);
    if (!targetSeen_) return;
    effectorSeen_ = ProjectToSurface(v_.endEffector - v_.rootCamera, L_.f, L_.W, L_.H, effector_);
    oapi::Pen* pen = cache_.Pen(half_);
    oapi::Pen* previous = pen ? skp_.SetPen(pen) : nullptr;
    Line(0, target_.y, L_.W, target_.y);
    Line(target_.x, 0, target_.x, L_.H);
    if (effectorSeen_) Line(target_, effector_);
    if (pen) skp_.SetPen(previous);
  }

  // The target's distance from the vessel's origin beside the cross hairs, and the
  // distance still to go beside the end effector.
  void MarkerLabels() {
    if (!targetSeen_) return;
    skp_.SetTextColor(hudColour_);
    Select(normal_);
    Distance(target_.x + L_.M, target_.y - L_.h, length(v_.targetPoint));
    if (effectorSeen_) {
      Distance(effector_.x + L_.M, effector_.y, length(v_.targetPoint - v_.endEffector));
    }
  }

  void PayloadBlock() {
    if (v_.mainStatus != 2) return;
    const int x = L_.R + 2 * L_.M, xIndent = L_.R + 5 * L_.M;
    Select(bold_);
    Text(x, L_.b + L_.h,
         v_.hasPayload ? std::string_view("PAYLOAD") : std::string_view("CLOSEST OBJECT"));
    Select(normal_);
    // The name comes from outside and may be long: it is cut to the surface's edge.
    const int nameWidth = L_.W - L_.h - x;
    Text(x, L_.b + 3 * L_.h, cache_.FittedText(v_.statusLines[0], nameWidth, L_.h, skp_));
    Text(x, L_.b + 4 * L_.h, v_.statusLines[1]);
    Text(x, L_.b + 5 * L_.h, v_.statusLines[2]);
    Text(xIndent, L_.b + 7 * L_.h, v_.statusLines[3]);
    if (v_.grappleNotAllowed) {
      skp_.SetTextColor(kHudRed);
      Text(xIndent, L_.b + 8 * L_.h, v_.statusLines[4]);
    }
  }

  void KeyHelp() {
    static constexpr std::string_view kAlways[] = {
        "[G] - grapple closest object", "[Space] - grapple/purge payload",
        "[S] - manipulator stowing",    "[C] - switch camera",
        "[J] - switch control mode",    "[D] - highlight payload on/off",
    };
    static constexpr std::string_view kRail[] = {
        "[numpad + ] - move platform forward",
        "[numpad - ] - move platform backward",
        "[P] - platform parking",
    };
    skp_.SetTextColor(dim_);
    Select(normal_);
    const int x = L_.R + 5 * L_.M;
    int row = 21;
    for (std::string_view line : kAlways) Text(x, L_.b + row++ * L_.h, line);
    if (!v_.railEnabled) return;
    for (std::string_view line : kRail) Text(x, L_.b + row++ * L_.h, line);
  }

  void Hint() {
    if (v_.dialogOpen) return;
    Select(normal_);
    skp_.SetTextColor(dim_);
    skp_.SetTextAlign(oapi::Sketchpad::CENTER, oapi::Sketchpad::TOP);
    Text(L_.W / 2, L_.H - 4 * L_.h, std::string_view("[Ctrl+space] - open control dialog"));
  }

  const HudView& v_;
  const HudLayout& L_;
  HudCache& cache_;
  oapi::Sketchpad& skp_;
  bool targetSeen_ = false, effectorSeen_ = false;
  HudPoint target_, effector_;
  DWORD hudColour_ = 0, half_ = 0, dim_ = 0;
  oapi::Font* normal_ = nullptr;
  oapi::Font* bold_ = nullptr;
  oapi::Font* entryFont_ = nullptr;
  bool entryFontKnown_ = false;
  oapi::Font* selected_ = nullptr;  // the font this frame last selected, if any
  int dotRadius_ = 0;
  oapi::Brush* dotBrush_ = nullptr;
};

}  // namespace

void PaintHud(const HudView& view, const HudLayout& layout, HudCache& cache, oapi::Sketchpad& skp) {
  HudPainter(view, layout, cache, skp).Paint();
}

void PaintHud(const HudView& view, const HudLayout& layout, oapi::Sketchpad& skp) {
  HudCache cache;
  PaintHud(view, layout, cache, skp);
}
