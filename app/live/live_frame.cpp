/*
 * Turns the world after a frame into a snapshot of integers and JSON texts, and writes the message
 * that brings a page from the snapshot it has to a newer one. TakeSnapshot gathers vessels,
 * head-up display and dialogs, and lends the pointers of the snapshot before where the content is
 * equal; EncodeFrame then tells a change in those by comparing pointers, and in vessels by
 * comparing values. Vessels, dialogs and controls are addressed by their index in a message, so
 * each edit is sent only against a list the page already has in the same order. The timeline alone
 * is guarded by a mutex, and a snapshot's timelineEnd marks how much of it belongs to that
 * snapshot.
 */
#include "app/live/live_frame.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/live/live_scene_feed.h"
#include "app/trace/arm_state.h"
#include "app/trace/world_view.h"
#include "app/view/relative_pose.h"
#include "sim/engine/world.h"
#include "sim/files/dialog_template.h"
#include "sim/hud/hud_display.h"
#include "sim/visual/vessel_visual.h"
#include "sim/windows/window_service.h"
#include "sim/world/vessel.h"

namespace app {
namespace {

using json = nlohmann::json;

// The scales go with the decimals EncodeFrame prints: 1e4 with four places, 1e6 with six. Change
// one and the format must follow, or the text shows steps that were never compared.
constexpr double kPosScale = 1e4;   // 0.1 mm
constexpr double kQuatScale = 1e6;  // a microradian or so
constexpr double kAnimScale = 1e5;  // of an animation's full range

// Rounds to the nearest step of 1/scale: 1.23456 at 1e4 gives 12346. The bound lies just under the
// largest 64-bit integer, so the cast never overflows, and the negated test also catches a NaN,
// for which any comparison is false.
std::int64_t Fixed(double v, double scale) {
  const double s = std::round(v * scale);
  if (!(std::fabs(s) < 9e18)) return 0;  // a NaN or a vessel at infinity shows at the origin
  return static_cast<std::int64_t>(s);
}

Pose PoseOf(const sim::Vessel& v) {
  Pose p;
  const VECTOR3 pos = v.GlobalPos();
  const MATRIX3 r = v.Rotation();
  p.pos = {pos.x, pos.y, pos.z};
  p.rot = {r.m11, r.m12, r.m13, r.m21, r.m22, r.m23, r.m31, r.m32, r.m33};
  return p;
}

// Angles are rounded to 0.01 deg and the platform to 1 mm before they become text. EncodeFrame
// compares these texts, so without the rounding the smallest tremble of a joint would send the
// whole arm state again in every frame.
std::string ArmJson(const ArmState& a) {
  json joints = json::array();
  for (size_t j = 0; j < kArmJoints.size(); ++j) {
    joints.push_back({std::round(a.joints[j].angle * 100) / 100, a.joints[j].stow});
  }
  return json{{"status", MainStatusName(a.mainStatus)},
              {"control", ControlModeName(a.controlMode)},
              {"camera", CameraModeName(a.cameraMode)},
              {"joints", joints},
              {"platform", std::round(a.platform.position * 1000) / 1000},
              {"park", a.platform.park},
              {"reached", a.target.reached},
              {"payload", a.payload.payloadName},
              {"closest", a.payload.closestName},
              {"lines", a.payload.statusLines}}
      .dump();
}

}  // namespace

// The text is built before the lock is taken, so a reader waits for the push alone. Bytes that are
// not valid UTF-8 are replaced; the dump would otherwise throw on them.
void LiveTimeline::Add(const TimelineEntry& e) {
  std::string line =
      json{{"t", std::round(e.simt * 100) / 100}, {"vessel", e.vessel}, {"text", e.text}}.dump(
          -1, ' ', false, json::error_handler_t::replace);
  const std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
}

size_t LiveTimeline::Size() const {
  const std::lock_guard lock(mutex_);
  return lines_.size();
}

std::string LiveTimeline::JsonFrom(size_t first, size_t end) const {
  const std::lock_guard lock(mutex_);
  std::string out = "[";
  for (size_t i = first; i < end && i < lines_.size(); ++i) {
    if (i > first) out += ',';
    out += lines_[i];
  }
  return out + "]";
}

// Fills items with one JSON array for each drawing and returns what stands around the list,
// without braces: "h", "vessel" and "w". An undrawn frame gives an empty head and no items, which
// HudText turns into "null".
std::string HudParts(sim::World& world, std::vector<std::string>& items) {
  items.clear();
  const sim::HudFrame& f = world.Hud().LastFrame();
  if (!f.drawn) return {};
  const auto add = [&](const json& j) {
    items.push_back(j.dump(-1, ' ', false, json::error_handler_t::replace));
  };
  for (const sim::DrawCommand& c : f.commands) {
    switch (c.kind) {
      case sim::DrawCommand::TEXT:
        add({"T", c.x0, c.y0, c.colour, c.text, c.font.height, c.font.face, c.font.style,
             static_cast<int>(c.alignH), static_cast<int>(c.alignV)});
        break;
      case sim::DrawCommand::LINE:
        add({"L", c.x0, c.y0, c.x1, c.y1, c.colour, c.penStyle, c.penWidth});
        break;
      case sim::DrawCommand::RECTANGLE:
      case sim::DrawCommand::ELLIPSE:
        // The cast makes both branches a signed 64-bit value, so the -1 of an unfilled shape stays
        // negative instead of being converted to an unsigned colour.
        add({c.kind == sim::DrawCommand::RECTANGLE ? "R" : "E", c.x0, c.y0, c.x1, c.y1, c.colour,
             c.penStyle, c.penWidth, c.filled ? static_cast<std::int64_t>(c.fill) : -1});
        break;
      case sim::DrawCommand::PIXEL:
        add({"P", c.x0, c.y0, c.colour});
        break;
    }
  }
  const HUDPAINTSPEC& spec = world.Hud().Settings().spec;
  return fmt::format(R"("h":{},"vessel":{},"w":{})", spec.H,
                     json(f.vessel).dump(-1, ' ', false, json::error_handler_t::replace), spec.W);
}

namespace {

// {"h":..,"list":[..],"vessel":..,"w":..}: the keys in the order a JSON dump sorts them.
std::string HudText(const std::string& head, const std::vector<std::string>& items) {
  if (head.empty()) return "null";
  std::string list;
  for (size_t k = 0; k < items.size(); ++k) {
    if (k) list += ',';
    list += items[k];
  }
  // The list is spliced in ahead of the vessel: "h":600,"vessel":"A","w":800 becomes
  // {"h":600,"list":[...],"vessel":"A","w":800}. Only a number precedes the key, so the first
  // match is the key itself even if the vessel's name contains the same characters.
  const size_t vessel = head.find(R"(,"vessel")");
  return "{" + head.substr(0, vessel) + R"(,"list":[)" + list + "]" + head.substr(vessel) + "}";
}

}  // namespace

std::string HudJson(sim::World& world) {
  std::vector<std::string> items;
  const std::string head = HudParts(world, items);
  return HudText(head, items);
}

namespace {

const char* KindName(sim::ControlKind k) {
  switch (k) {
    case sim::ControlKind::PushButton:
      return "button";
    case sim::ControlKind::CheckBox:
      return "check";
    case sim::ControlKind::RadioButton:
      return "radio";
    case sim::ControlKind::GroupBox:
      return "group";
    case sim::ControlKind::Static:
      return "static";
    case sim::ControlKind::Edit:
      return "edit";
    case sim::ControlKind::ComboBox:
      return "combo";
    case sim::ControlKind::UpDown:
      return "updown";
    case sim::ControlKind::Other:
      break;
  }
  return "other";
}

// A handle of 0, or one with no resource, gives an empty name; DialogParts then leaves the "image"
// key out altogether.
std::string ImageName(const sim::WindowService& w, std::uintptr_t handle) {
  const sim::ImageResource* res = handle ? w.ImageOf(handle) : nullptr;
  return res ? res->file.filename().string() : std::string();
}

}  // namespace

// Builds three forms in one pass: the whole text, the layout that decides whether an edit is
// enough, and each control's fields as text. Their indices must agree, because EncodeDialogs names
// a control by its dialog's and its own position in these lists.
LiveDialogs DialogParts(sim::World& world) {
  sim::WindowService& w = world.Windows();
  LiveDialogs parts;
  json dialogs = json::array();
  json layout = json::array();
  const auto text = [](const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
  };
  for (HWND d : w.OpenDialogs()) {
    const sim::DialogTemplate* form = w.Template(d);
    // Skipped before anything is appended, so that the dialogs array and parts.controls keep the
    // same positions. The same holds for controls without a form below.
    if (!form) continue;
    const sim::Vessel* owner = VesselOfContext(world, w.DialogContext(d));
    std::string vessel = owner ? owner->Name() : std::string();
    bool editor = false;
    // An editor page shows the vessel it edits rather than the owner of its context. It counts as
    // an editor even when that vessel is not found, and then keeps the owner's name, if any.
    if (OBJHANDLE edited = w.EditedVessel(d)) {
      if (const sim::Vessel* v = world.Find(edited)) vessel = v->Name();
      editor = true;
    }
    json controls = json::array();
    json controlLayout = json::array();
    auto& states = parts.controls.emplace_back();
    for (const sim::ControlView& c : w.Controls(d)) {
      if (!c.form) continue;
      const sim::DluRect& r = c.form->rect;
      json item = {{"id", c.form->id},
                   {"name", c.form->idName},
                   {"kind", KindName(c.form->Kind())},
                   {"rect", {r.x, r.y, r.cx, r.cy}},
                   {"text", c.text},
                   {"enabled", c.enabled},
                   {"visible", c.visible},
                   {"check", c.check},
                   {"pushed", c.pushed}};
      if (std::string image = ImageName(w, c.image); !image.empty()) item["image"] = image;
      if (!c.items.empty()) {
        item["items"] = c.items;
        item["selection"] = c.selection;
      }
      // Copies from item, so it must come before item is moved into controls; the same goes for
      // the field texts taken below.
      controlLayout.push_back({item["id"], item["name"], item["kind"], item["rect"]});
      auto& state = states.emplace_back();
      // A field the control does not have stays an empty string, which no JSON text can be, so
      // "absent" and "empty text" (a pair of quotes) remain distinct.
      for (size_t k = 0; k < kLiveControlFields.size(); ++k) {
        if (auto f = item.find(kLiveControlFields[k]); f != item.end()) state[k] = text(*f);
      }
      controls.push_back(std::move(item));
    }
    const std::optional<std::string> caption = w.Text(d);
    json dialog = {{"vessel", vessel},
                   {"resource", form->id},
                   {"editor", editor},
                   {"caption", caption.value_or(form->caption)},
                   {"size", {form->rect.cx, form->rect.cy}}};
    // The layout takes its copy of dialog before "controls" is added. Otherwise each changed text
    // or check mark would change the layout too, and the dialogs would go whole every time.
    layout.push_back({dialog, std::move(controlLayout)});
    dialog["controls"] = std::move(controls);
    dialogs.push_back(std::move(dialog));
  }
  parts.whole = text(dialogs);
  parts.layout = text(layout);
  return parts;
}

std::string DialogsJson(sim::World& world) { return DialogParts(world).whole; }

// Sends the dialogs whole unless the page has the same layout, for only then do the indices of an
// edit mean the same controls on both sides. Otherwise it gives the changed fields alone: a new
// text on control 3 of dialog 0 reads ,"dialogEdit":[[0,3,{"text":"ON"}]].
std::string EncodeDialogs(const LiveDialogs* prev, const LiveDialogs& cur) {
  if (!prev || prev->layout != cur.layout || prev->controls.size() != cur.controls.size()) {
    return R"(,"dialogs":)" + cur.whole;
  }
  fmt::memory_buffer out;
  for (size_t d = 0; d < cur.controls.size(); ++d) {
    for (size_t c = 0; c < cur.controls[d].size() && c < prev->controls[d].size(); ++c) {
      const auto& was = prev->controls[d][c];
      const auto& now = cur.controls[d][c];
      if (was == now) continue;
      fmt::format_to(std::back_inserter(out), "{}[{},{},{{", out.size() ? "," : "", d, c);
      bool firstField = true;
      for (size_t k = 0; k < now.size(); ++k) {
        if (was[k] == now[k]) continue;
        // A field a control no longer has (it never happens with the same layout) reads null.
        fmt::format_to(std::back_inserter(out), R"({}"{}":{})", firstField ? "" : ",",
                       kLiveControlFields[k], now[k].empty() ? "null" : now[k]);
        firstField = false;
      }
      fmt::format_to(std::back_inserter(out), "}}]");
    }
  }
  // A page that skipped snapshots can hold another pointer with equal content, when a control
  // changed and changed back in between; nothing is sent then.
  if (out.size() == 0) return {};
  return R"(,"dialogEdit":[)" + fmt::to_string(out) + "]";
}

// The value in dialogChanges must belong to prev: it is the window service's change count at the
// time prev's dialogs were read, and is updated here. Passing a count from elsewhere could keep
// old dialogs on the page.
std::shared_ptr<const LiveSnapshot> TakeSnapshot(sim::World& world, const LiveSnapshot* prev,
                                                 const std::string& reference,
                                                 std::uint64_t& dialogChanges,
                                                 LiveSceneFeed* feed) {
  auto s = std::make_shared<LiveSnapshot>();
  s->t = world.SimTime();
  s->reference = reference;
  const sim::Vessel* ref = world.FindByName(reference);
  const Pose refPose = ref ? PoseOf(*ref) : Pose{};
  s->vessels.reserve(world.VesselCount());
  for (size_t i = 0; i < world.VesselCount(); ++i) {
    sim::Vessel* v = world.VesselAt(i);
    // Empty slots are passed over, so a vessel's index in the snapshot, which is the one messages
    // use, can differ from its index in the world.
    if (!v) continue;
    LiveVessel lv;
    lv.name = v->Name();
    lv.className = v->ClassName();
    const Pose rel = ref ? RelativeTo(refPose, PoseOf(*v)) : PoseOf(*v);
    const std::array<double, 4> q = QuaternionOf(rel.rot);
    for (int k = 0; k < 3; ++k) lv.pose[k] = Fixed(rel.pos[k], kPosScale);
    for (int k = 0; k < 4; ++k) lv.pose[3 + k] = Fixed(q[k], kQuatScale);
    for (double a : v->Visual().AnimationStates()) {
      lv.anim.push_back(static_cast<std::int32_t>(Fixed(a, kAnimScale)));
    }
    if (IsArm(*v)) {
      if (std::optional<ArmState> arm = ReadArmState(*v)) lv.arm = ArmJson(*arm);
    }
    s->vessels.push_back(std::move(lv));
  }
  auto items = std::make_shared<std::vector<std::string>>();
  s->hudHead = HudParts(world, *items);
  // The display list is rebuilt each frame, so it is compared by content here, once. When equal,
  // the old pointers are lent and the new texts dropped, which lets EncodeFrame see "unchanged"
  // from a pointer alone.
  if (prev && prev->hud && prev->hudItems && prev->hudHead == s->hudHead &&
      *prev->hudItems == *items) {
    s->hud = prev->hud;
    s->hudItems = prev->hudItems;
  } else {
    s->hud = std::make_shared<const std::string>(HudText(s->hudHead, *items));
    s->hudItems = std::move(items);
  }
  const std::uint64_t changes = world.Windows().ChangeCount();
  // An unchanged count saves reading the dialogs at all; a changed one only means they have to be
  // read and compared.
  if (prev && prev->dialogs && changes == dialogChanges) {
    s->dialogs = prev->dialogs;
  } else {
    auto parts = std::make_shared<const LiveDialogs>(DialogParts(world));
    // Changed and changed back, or changed where a page shows nothing: the same dialogs.
    const bool same = prev && prev->dialogs && prev->dialogs->whole == parts->whole;
    s->dialogs = same ? prev->dialogs : std::move(parts);
    dialogChanges = changes;
  }
  // Comes last, when the vessels of the snapshot handed to the feed are already filled in.
  if (feed) feed->Take(world, reference, *s, prev);
  return s;
}

namespace {

// The format is checked against its arguments at compile time. Literal braces are doubled in it,
// so a closing "}}" writes a single brace.
template <class... A>
void Put(fmt::memory_buffer& out, fmt::format_string<A...> f, A&&... a) {
  fmt::format_to(std::back_inserter(out), f, std::forward<A>(a)...);
}

// A row's value in its step as the shortest decimal text of that resolution.
void PutStepped(fmt::memory_buffer& out, std::int64_t q, double step) {
  // The decimals follow from the step: 0.001 gives 3, so a q of 1500 prints as 1.500 and is cut to
  // 1.5. Steps of 1 and more give 0 decimals and return before the trimming, which would turn 100
  // into 1.
  const int decimals = std::max(0, static_cast<int>(std::lround(-std::log10(step))));
  const size_t start = out.size();
  Put(out, "{:.{}f}", static_cast<double>(q) * step, decimals);
  if (decimals == 0) return;
  size_t end = out.size();
  while (end > start && out[end - 1] == '0') --end;
  if (end > start && out[end - 1] == '.') --end;
  out.resize(end);
  if (end - start == 2 && out[start] == '-' && out[start + 1] == '0') {  // no "-0"
    out.resize(start);
    Put(out, "0");
  }
}

// The scene's header when the page has another (or none), the row's columns that differ
// from the page's, and the vessels whose discrete values differ.
void PutScene(fmt::memory_buffer& out, const LiveSnapshot* prev, const LiveSnapshot& cur) {
  if (!cur.scene || !cur.rowSteps) return;
  // The header is compared by pointer. The sizes are compared as well because prev's row and
  // discrete values are indexed below by the positions of cur.
  const bool sameScene = prev && prev->scene == cur.scene && prev->row.size() == cur.row.size() &&
                         prev->discrete.size() == cur.discrete.size();
  if (!sameScene) Put(out, R"(,"scene":{})", *cur.scene);
  const std::vector<double>& steps = *cur.rowSteps;
  bool first = true;
  for (size_t c = 0; c < cur.row.size(); ++c) {
    // A column with step 0 is left out even after a new header. The rest go as pairs in one flat
    // array: columns 4 and 7 read "row":[4,1.5,7,0.2].
    if (steps[c] == 0 || (sameScene && prev->row[c] == cur.row[c])) continue;
    Put(out, "{}{},", first ? R"(,"row":[)" : ",", c);
    PutStepped(out, cur.row[c], steps[c]);
    first = false;
  }
  if (!first) Put(out, "]");
  first = true;
  for (size_t i = 0; i < cur.discrete.size() && i < cur.vessels.size(); ++i) {
    if (sameScene && prev->discrete[i] == cur.discrete[i]) continue;
    Put(out, "{}{}:{}", first ? R"(,"changes":{)" : ",",
        json(cur.vessels[i].name).dump(-1, ' ', false, json::error_handler_t::replace),
        *cur.discrete[i]);
    first = false;
  }
  if (!first) Put(out, "}}");
}

// Names in their order are what counts, since poses, animations and arm states are sent by index
// into this list.
bool SameVesselList(const LiveSnapshot& a, const LiveSnapshot& b) {
  if (a.vessels.size() != b.vessels.size()) return false;
  for (size_t i = 0; i < a.vessels.size(); ++i) {
    if (a.vessels[i].name != b.vessels[i].name) return false;
  }
  return true;
}

}  // namespace

// The prev here is the snapshot this page last had, which may lie several frames back; the
// differences are taken straight from it to cur, so skipped frames need no message of their own.
// The frame number, time, speed and pause are sent in every message.
std::string EncodeFrame(const LiveSnapshot* prev, const LiveSnapshot& cur,
                        const LiveTimeline& timeline, size_t timelineFrom) {
  fmt::memory_buffer out;
  Put(out, R"({{"type":"frame","n":{},"t":{:.4f},"speed":{:g},"paused":{})", cur.frame, cur.t,
      cur.speed, cur.paused ? "true" : "false");
  const bool sameList = prev && SameVesselList(*prev, cur);
  if (!sameList) {
    json list = json::array();
    for (const LiveVessel& v : cur.vessels)
      list.push_back({{"name", v.name}, {"class", v.className}});
    Put(out, R"(,"reference":{},"vessels":{})", json(cur.reference).dump(),
        list.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  // With another list, index i may name another vessel, so there is nothing to compare with and
  // all the values below are sent.
  const LiveSnapshot* base = sameList ? prev : nullptr;
  // Poses and animation states: the changed ones, where the scene's row does not carry them.
  const bool scene = cur.scene != nullptr;
  PutScene(out, prev, cur);
  bool first = true;
  for (size_t i = 0; i < cur.vessels.size(); ++i) {
    const LiveVessel& v = cur.vessels[i];
    if (scene || (base && base->vessels[i].pose == v.pose)) continue;
    Put(out, "{}[{},{:.4f},{:.4f},{:.4f},{:.6f},{:.6f},{:.6f},{:.6f}]",
        first ? R"(,"pose":[)" : ",", i, v.pose[0] / kPosScale, v.pose[1] / kPosScale,
        v.pose[2] / kPosScale, v.pose[3] / kQuatScale, v.pose[4] / kQuatScale,
        v.pose[5] / kQuatScale, v.pose[6] / kQuatScale);
    first = false;
  }
  if (!first) Put(out, "]");
  first = true;
  for (size_t i = 0; i < cur.vessels.size(); ++i) {
    const LiveVessel& v = cur.vessels[i];
    if (scene || v.anim.empty() || (base && base->vessels[i].anim == v.anim)) continue;
    Put(out, "{}[{},[", first ? R"(,"anim":[)" : ",", i);
    for (size_t k = 0; k < v.anim.size(); ++k)
      Put(out, "{}{:g}", k ? "," : "", v.anim[k] / kAnimScale);
    Put(out, "]]");
    first = false;
  }
  if (!first) Put(out, "]");
  first = true;
  for (size_t i = 0; i < cur.vessels.size(); ++i) {
    const LiveVessel& v = cur.vessels[i];
    if (v.arm.empty() || (base && base->vessels[i].arm == v.arm)) continue;
    Put(out, "{}[{},{}]", first ? R"(,"arm":[)" : ",", i, v.arm);
    first = false;
  }
  if (!first) Put(out, "]");
  if (cur.hud && (!prev || prev->hud != cur.hud)) {
    // The drawings between the ends the two lists share: [kept first, kept last, [new]].
    if (prev && prev->hudItems && cur.hudItems && !cur.hudHead.empty() &&
        prev->hudHead == cur.hudHead) {
      const std::vector<std::string>& a = *prev->hudItems;
      const std::vector<std::string>& b = *cur.hudItems;
      size_t first = 0;
      while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
      size_t last = 0;
      // The tail may only use what the shared head left over, or a drawing would be kept twice.
      // For [x,x] becoming [x,x,x] the head takes 2 and the tail 0, and one new x is sent.
      while (last < a.size() - first && last < b.size() - first &&
             a[a.size() - 1 - last] == b[b.size() - 1 - last]) {
        ++last;
      }
      Put(out, R"(,"hudEdit":[{},{},[)", first, last);
      for (size_t k = first; k < b.size() - last; ++k) Put(out, "{}{}", k > first ? "," : "", b[k]);
      Put(out, "]]");
    } else {
      Put(out, R"(,"hud":{})", *cur.hud);
    }
  }
  if (cur.dialogs && (!prev || prev->dialogs != cur.dialogs)) {
    Put(out, "{}", EncodeDialogs(prev ? prev->dialogs.get() : nullptr, *cur.dialogs));
  }
  if (cur.ghost && (!prev || prev->ghost != cur.ghost)) Put(out, R"(,"ghost":{})", *cur.ghost);
  // The end comes from the snapshot and not from the timeline, which may have grown since; later
  // lines go out with a later snapshot.
  if (cur.timelineEnd > timelineFrom) {
    Put(out, R"(,"timeline":{})", timeline.JsonFrom(timelineFrom, cur.timelineEnd));
  }
  Put(out, "}}");
  return fmt::to_string(out);
}

}  // namespace app
