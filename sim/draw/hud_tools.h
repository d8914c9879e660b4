// Head-up display tools as the stand-in gives them to modules: fonts, pens and brushes
// as small records, counted, and the modes of the multifunction displays.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/orbiter_types.h"
#include "host/sketchpad.h"

namespace sim {

// Each tool knows the vessel that made it while drawing its HUD (null for one made outside
// a draw), until that vessel is gone: a vessel may keep its tools from frame to frame.
struct HudFont : oapi::Font {
  using Base = oapi::Font;
  const void* keeper = nullptr;
  int height = 0;  // pixels, of a character cell
  bool proportional = false;
  std::string face;
  int style = FONT_NORMAL;
  int orientation = 0;  // tenths of a degree
};

struct HudPen : oapi::Pen {
  using Base = oapi::Pen;
  const void* keeper = nullptr;
  int style = 1;  // 0 invisible, 1 solid, 2 dashed
  int width = 1;  // pixels
  DWORD colour = 0;
};

struct HudBrush : oapi::Brush {
  using Base = oapi::Brush;
  const void* keeper = nullptr;
  DWORD colour = 0;
};

// Whatever selects tools while it draws (a sketchpad): looked at, when a tool is made or
// released, for whether it selects the tool's place, and then told that what it selects
// may stand for something else now.
class ToolUser {
 public:
  virtual ~ToolUser() = default;
  // The places are compared, never followed.
  bool Selects(const void* tool) const {
    return tool != nullptr &&
           (tool == selected_[0] || tool == selected_[1] || tool == selected_[2]);
  }
  virtual void ToolsChanged() = 0;

 protected:
  enum Slot { kFont, kPen, kBrush };
  void Selected(Slot slot, const void* tool) { selected_[slot] = tool; }

 private:
  const void* selected_[3] = {};
};

class HudTools {
 public:
  static constexpr int kMfdCount = 3;  // left, right, and one more panel display

  HudTools() = default;
  ~HudTools();
  HudTools(const HudTools&) = delete;
  HudTools& operator=(const HudTools&) = delete;

  // ---- multifunction displays
  // The mode shown, MFD_NONE for a closed display or one that does not exist.
  int MfdMode(int mfd) const;
  // Opens display mfd in mode; MFD_NONE (or a negative mode) closes it. Returns the mode
  // now shown, MFD_NONE for a display that does not exist.
  int OpenMfd(int mode, int mfd);

  // ---- tools
  oapi::Font* CreateFont(int height, bool prop, const char* face, int style, int orientation);
  oapi::Pen* CreatePen(int style, int width, DWORD colour);
  oapi::Brush* CreateBrush(DWORD colour);
  // Each releases a tool created here. False, and a problem, for anything else (a tool
  // released twice, or one not made here).
  bool Release(oapi::Font* font);
  bool Release(oapi::Pen* pen);
  bool Release(oapi::Brush* brush);
  // The tool behind a pointer, or null for one released or not made here. Foreign
  // pointers are compared, never followed.
  // Here, in line: a sketchpad looks up each tool it selects, a few times a dot.
  const HudFont* FindFont(const oapi::Font* font) const {
    if (const HudFont* f = FindIn(fonts_, font)) return f;
    return FindIn(retiredFonts_, font);
  }
  const HudPen* FindPen(const oapi::Pen* pen) const {
    if (const HudPen* p = FindIn(pens_, pen)) return p;
    return FindIn(retiredPens_, pen);
  }
  const HudBrush* FindBrush(const oapi::Brush* brush) const {
    if (const HudBrush* b = FindIn(brushes_, brush)) return b;
    return FindIn(retiredBrushes_, brush);
  }

  // ---- a draw: while a user draws, a tool it selects that is released is a problem,
  // and is kept (still usable, as a platform keeps a selected object) until the last draw
  // ends. A user that draws is told whenever a tool is made in the place of a pointer it
  // selects (one released before) or a tool it selects is released; nothing else changes
  // what its pointers stand for while it draws.
  void BeginDraw(ToolUser& user) { users_.push_back(&user); }
  void EndDraw(const ToolUser& user);

  struct Counts {
    int fonts = 0, pens = 0, brushes = 0;
    int Total() const { return fonts + pens + brushes; }
  };
  Counts Created() const { return created_; }
  Counts Live() const;
  int LiveTools() const { return Live().Total(); }

  // ---- keepers: the tools made from now on are kept by this vessel (null: by none),
  // as while it draws its HUD; a vessel that is gone keeps nothing.
  void SetKeeper(const void* vessel) { keeper_ = vessel; }
  void KeeperGone(const void* vessel);
  // The live tools no vessel keeps: made outside a draw, or left by a vessel that is gone.
  Counts Unkept() const;

  // Misuse seen since the last call, in order: "released a pen while it was selected".
  void Report(std::string problem) { problems_.push_back(std::move(problem)); }
  // The same, out of line and out of the way: misuse is rare, and a call made every dot
  // should not set up a string it never makes.
  [[gnu::cold, gnu::noinline]] void ReportMisuse(const char* a, const char* b, const char* c,
                                                 const char* d = "", const char* e = "");
  std::vector<std::string> TakeProblems();
  bool HasProblems() const { return !problems_.empty(); }

 private:
  // The tool in a list whose address is p; the pointer is compared, never followed.
  template <typename T>
  static T* FindIn(const std::vector<T*>& tools, const void* p) {
    if (p == nullptr) return nullptr;
    for (T* t : tools) {
      if (static_cast<const void*>(static_cast<const typename T::Base*>(t)) == p) return t;
    }
    return nullptr;
  }
  // Tells each user that selects the tool's place; whether there was one.
  bool TellUsersOf(const void* tool) {
    bool told = false;
    for (ToolUser* user : users_) {
      if (!user->Selects(tool)) continue;
      user->ToolsChanged();
      told = true;
    }
    return told;
  }
  template <typename T>
  bool ReleaseFrom(std::vector<T*>& live, std::vector<T*>& retired, std::vector<T*>& spare,
                   const void* tool, const char* kind, const char* creator);

  std::array<int, kMfdCount> mfdModes_{1, 1, MFD_NONE};  // both main displays on at start
  std::vector<HudFont*> fonts_;
  std::vector<HudPen*> pens_;
  std::vector<HudBrush*> brushes_;
  // Released while selected: freed when the draw ends.
  std::vector<HudFont*> retiredFonts_;
  std::vector<HudPen*> retiredPens_;
  std::vector<HudBrush*> retiredBrushes_;
  // Released and no longer selected: the records the next tools are made in.
  std::vector<HudFont*> spareFonts_;
  std::vector<HudPen*> sparePens_;
  std::vector<HudBrush*> spareBrushes_;
  std::vector<ToolUser*> users_;  // drawing now: one, as a rule
  const void* keeper_ = nullptr;
  Counts created_;
  std::vector<std::string> problems_;
};

}  // namespace sim
