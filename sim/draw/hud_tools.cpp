/*
 * Keeps the fonts, pens and brushes a vessel draws with, the mode of each multifunction display,
 * and a list of reported misuses. A tool's record moves between three lists of its kind: creating
 * takes it from spare (or allocates it) into live, releasing moves it to spare, or to retired if a
 * sketchpad still has it selected, and the end of the last draw moves retired to spare. Records
 * are deleted only with the whole object, so a released address can come back as a new tool.
 */
#include "sim/draw/hud_tools.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace sim {
namespace {

constexpr size_t kMaxFaceLength = 64;

template <typename T>
void DeleteAll(std::vector<T*>& tools) {
  for (T* t : tools) delete t;
  tools.clear();
}

// A tool made before and released since, or a new one. Tools are made and released in
// every frame: their records are kept for the next, so that a frame allocates nothing.
// A stale pointer is no more dangerous for it: it is still only compared.
template <typename T>
T* Reused(std::vector<T*>& spare) {
  // The record keeps its old values: a field added to a tool must also be set where that tool is
  // created.
  if (spare.empty()) return new T;
  T* t = spare.back();
  spare.pop_back();
  return t;
}

// The tools stay live without a keeper, and CountUnkept then counts them.
template <typename T>
void Forget(const std::vector<T*>& tools, const void* keeper) {
  for (T* t : tools) {
    if (t->keeper == keeper) t->keeper = nullptr;
  }
}

template <typename T>
int CountUnkept(const std::vector<T*>& tools) {
  return static_cast<int>(
      std::count_if(tools.begin(), tools.end(), [](const T* t) { return t->keeper == nullptr; }));
}

void MoveAll(auto& from, auto& to) {
  if (from.empty()) return;  // as a rule: a draw releases nothing it selects
  to.insert(to.end(), from.begin(), from.end());
  from.clear();
}

}  // namespace

// A record is in exactly one of these lists at a time, so each is deleted once.
HudTools::~HudTools() {
  DeleteAll(fonts_);
  DeleteAll(retiredFonts_);
  DeleteAll(retiredPens_);
  DeleteAll(retiredBrushes_);
  DeleteAll(pens_);
  DeleteAll(brushes_);
  DeleteAll(spareFonts_);
  DeleteAll(sparePens_);
  DeleteAll(spareBrushes_);
}

// ---- multifunction displays ---------------------------------------------------------

int HudTools::MfdMode(int mfd) const {
  if (mfd < 0 || mfd >= kMfdCount) return MFD_NONE;
  return mfdModes_[mfd];
}

int HudTools::OpenMfd(int mode, int mfd) {
  if (mfd < 0 || mfd >= kMfdCount) return MFD_NONE;
  // The stored mode is returned, which differs from the one asked for when that lies below
  // MFD_NONE.
  mfdModes_[mfd] = mode <= MFD_NONE ? MFD_NONE : mode;
  return mfdModes_[mfd];
}

// ---- tools ------------------------------------------------------------------------

oapi::Font* HudTools::CreateFont(int height, bool prop, const char* face, int style,
                                 int orientation) {
  HudFont* f = Reused(spareFonts_);
  f->height = height;
  f->proportional = prop;
  f->face.clear();
  // A longer face is cut: of 70 characters the first 64 are kept. A null face leaves it empty,
  // which the sketchpad draws in its default face.
  if (face) f->face.assign(face, strnlen(face, kMaxFaceLength));
  f->style = style;
  f->orientation = orientation;
  f->keeper = keeper_;
  fonts_.push_back(f);
  ++created_.fonts;
  // A sketchpad may hold this very address from a tool released earlier, which drew as the
  // default; now that it is live again, settings worked out from it are stale.
  TellUsersOf(static_cast<oapi::Font*>(f));
  return f;
}

oapi::Pen* HudTools::CreatePen(int style, int width, DWORD colour) {
  HudPen* p = Reused(sparePens_);
  p->style = style;
  p->width = width;
  p->colour = colour;
  p->keeper = keeper_;
  pens_.push_back(p);
  ++created_.pens;
  TellUsersOf(static_cast<oapi::Pen*>(p));
  return p;
}

oapi::Brush* HudTools::CreateBrush(DWORD colour) {
  HudBrush* b = Reused(spareBrushes_);
  b->colour = colour;
  b->keeper = keeper_;
  brushes_.push_back(b);
  ++created_.brushes;
  TellUsersOf(static_cast<oapi::Brush*>(b));
  return b;
}

template <typename T>
bool HudTools::ReleaseFrom(std::vector<T*>& live, std::vector<T*>& retired, std::vector<T*>& spare,
                           const void* tool, const char* kind, const char* creator) {
  // From the back: a frame's tools are released soon after they are made (a dot's brush
  // straight after its dot), and each record is in the list once.
  const auto back = std::find_if(live.rbegin(), live.rend(), [tool](const T* t) {
    // Compared as the base pointer the caller was given, since the record's own address may
    // differ; the tool passed in is never followed.
    return static_cast<const void*>(static_cast<const typename T::Base*>(t)) == tool;
  });
  if (tool == nullptr || back == live.rend()) {
    ReportMisuse("released a ", kind, " that is not live (released twice, or not made by ", creator,
                 ")");
    return false;
  }
  T* found = *back;
  // A reverse iterator's base is one past its element: for the last of three, base is the end and
  // the step back gives index 2.
  live.erase(std::prev(back.base()));
  if (TellUsersOf(tool)) {
    ReportMisuse("released a ", kind, " while it was selected in the sketchpad");
    // Were it spare, the next tool created in this draw could take its address and pass for the
    // one still selected.
    retired.push_back(found);
  } else {
    spare.push_back(found);
  }
  return true;
}

bool HudTools::Release(oapi::Font* font) {
  return ReleaseFrom(fonts_, retiredFonts_, spareFonts_, font, "font", "oapiCreateFont");
}
bool HudTools::Release(oapi::Pen* pen) {
  return ReleaseFrom(pens_, retiredPens_, sparePens_, pen, "pen", "oapiCreatePen");
}
bool HudTools::Release(oapi::Brush* brush) {
  return ReleaseFrom(brushes_, retiredBrushes_, spareBrushes_, brush, "brush", "oapiCreateBrush");
}

void HudTools::EndDraw(const ToolUser& user) {
  if (users_.size() == 1 && users_.front() == &user) {
    users_.pop_back();  // as a rule, the one drawing: no search
  } else {
    std::erase(users_, &user);
  }
  // With draws nested, retired tools wait for the outermost to end.
  if (!users_.empty()) return;
  MoveAll(retiredFonts_, spareFonts_);
  MoveAll(retiredPens_, sparePens_);
  MoveAll(retiredBrushes_, spareBrushes_);
}

void HudTools::ReportMisuse(const char* a, const char* b, const char* c, const char* d,
                            const char* e) {
  Report(std::string(a) + b + c + d + e);
}

HudTools::Counts HudTools::Live() const {
  // Retired tools are not counted: they have been released.
  return {static_cast<int>(fonts_.size()), static_cast<int>(pens_.size()),
          static_cast<int>(brushes_.size())};
}

void HudTools::KeeperGone(const void* vessel) {
  // Null marks a tool without a keeper, so it names no vessel.
  if (vessel == nullptr) return;
  // Tools created from here on must not be stamped with the vessel that is gone.
  if (keeper_ == vessel) keeper_ = nullptr;
  Forget(fonts_, vessel);
  Forget(pens_, vessel);
  Forget(brushes_, vessel);
}

HudTools::Counts HudTools::Unkept() const {
  return {CountUnkept(fonts_), CountUnkept(pens_), CountUnkept(brushes_)};
}

std::vector<std::string> HudTools::TakeProblems() {
  std::vector<std::string> out;
  // The swap empties the stored list, so each problem is handed out once.
  out.swap(problems_);
  return out;
}

}  // namespace sim
