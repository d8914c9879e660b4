// What a live page is sent: a snapshot of the world after each frame, taken on the
// simulation's thread, and the text that brings a page from the snapshot it has to a newer
// one. Values are kept as integers of their display resolution, so that "changed" means a
// change a page could show, and a page that missed frames gets one message that brings it
// up to date.
//
//   {"type":"frame","n":120,"t":2.0,"speed":1,"paused":false,
//    "vessels":[{"name","class"}...]          when the list of vessels changed
//    "scene":{...}                            the 3-D scene's header (live_scene_feed.h),
//                                             when a page has none or it changed
//    "row":[column, value, ...]               the columns of the scene's frame that changed
//                                             (all of them after a header)
//    "changes":{"NAME":{"held",...}}          vessels' discrete values that changed
//    "pose":[[i, x, y, z, qx, qy, qz, qw]...] poses relative to the reference vessel, m,
//    "anim":[[i, [state...]]...]              and animation states: without a scene only
//    "arm":[[i, {...}]...]                    the arm's state
//    "hud":[[...]...] | null                  the display list, when it changed
//    "dialogs":[...]                          the open dialogs whole, when they changed...
//    "dialogEdit":[[d, c, {field: value}]...] ...or the fields of controls that changed
//    "timeline":[{"t","vessel","text"}...]    lines the page has not had yet
//    "ghost":{...} | null}                    where the arm will come to rest
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/trace/timeline.h"

namespace sim {
class World;
}

namespace app {

struct LiveVessel {
  std::string name, className;
  std::array<std::int64_t, 7> pose{};  // position in 0.1 mm, quaternion in 1e-6
  std::vector<std::int32_t> anim;      // animation states in 1e-5
  std::string arm;                     // the arm's state as JSON; empty: not an arm
};

// The timeline as pages read it: lines are only added, from the simulation's thread; the
// network's thread reads those a page has not had yet.
class LiveTimeline {
 public:
  void Add(const TimelineEntry& e);
  size_t Size() const;
  // The lines from first on as a JSON array text, and the new end.
  std::string JsonFrom(size_t first, size_t end) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;  // JSON objects
};

// The open dialogs as a page is sent them: whole (the text of DialogsJson), and in the parts
// a change is told by. Their layout (the dialogs, captions, sizes and the controls' ids,
// kinds and places) changes when one opens or closes, and then goes whole; otherwise each
// control's fields (kLiveControlFields, their JSON text, empty where a control has none)
// that changed go alone.
constexpr std::array<const char*, 8> kLiveControlFields{
    "text", "enabled", "visible", "check", "pushed", "image", "items", "selection"};
struct LiveDialogs {
  std::string whole;   // JSON array
  std::string layout;  // compared only
  std::vector<std::vector<std::array<std::string, kLiveControlFields.size()>>> controls;
};

struct LiveSnapshot {
  long frame = 0;
  double t = 0;
  double speed = 1;
  bool paused = false;
  std::string reference;
  std::vector<LiveVessel> vessels;
  // Shared with the snapshot before while they are the same, so that a comparison of
  // pointers tells a change.
  std::shared_ptr<const std::string> hud;  // JSON object or "null"
  // The same display list a drawing a text (JSON arrays), with what surrounds it: a page
  // that has the list before is sent only the drawings between the unchanged ends.
  std::shared_ptr<const std::vector<std::string>> hudItems;
  std::string hudHead;                         // the list's size and vessel; empty: no HUD
  std::shared_ptr<const LiveDialogs> dialogs;  // JSON array, and in parts
  std::shared_ptr<const std::string> ghost;    // JSON object or "null"
  size_t timelineEnd = 0;
  // The 3-D scene (none without a scene feed): the page's header, the frame's row in its
  // layout in steps of rowSteps per column (0: not sent), and each vessel's discrete values
  // (a JSON object), shared with the snapshot before while the same.
  std::shared_ptr<const std::string> scene;
  std::vector<std::int64_t> row;
  std::shared_ptr<const std::vector<double>> rowSteps;
  std::vector<std::shared_ptr<const std::string>> discrete;
};

class LiveSceneFeed;

// The snapshot of the world after a frame; prev (may be null) lends its unchanged parts.
// reference: the vessel poses are taken relative to (none there: global poses).
// With a feed, the snapshot carries the 3-D scene too.
std::shared_ptr<const LiveSnapshot> TakeSnapshot(sim::World& world, const LiveSnapshot* prev,
                                                 const std::string& reference,
                                                 std::uint64_t& dialogChanges,
                                                 LiveSceneFeed* feed = nullptr);

// The message that brings a page from prev (null: nothing yet) to cur.
std::string EncodeFrame(const LiveSnapshot* prev, const LiveSnapshot& cur,
                        const LiveTimeline& timeline, size_t timelineFrom);

// The display list of the focus vessel's head-up display as a JSON array, one array per
// drawing: ["T", x, y, colour, text, height, face, style, alignH, alignV],
// ["L", x0, y0, x1, y1, colour, penStyle, penWidth], ["R"|"E", x0, y0, x1, y1, colour,
// penStyle, penWidth, fill or -1], ["P", x, y, colour]; colours 0x00BBGGRR. "null": no HUD.
std::string HudJson(sim::World& world);
// The same in parts: the size and vessel (empty: no HUD), and each drawing's JSON array.
std::string HudParts(sim::World& world, std::vector<std::string>& items);

// The open control dialogs and editor pages, their controls laid out in dialog units with
// their present text, check, enable and visibility, and the image a button shows by the
// file name of the resource script's icon or bitmap ("camera.ico").
std::string DialogsJson(sim::World& world);
LiveDialogs DialogParts(sim::World& world);
// What brings a page's dialogs from prev (null: none yet) to cur: ',"dialogs":[...]' or
// ',"dialogEdit":[...]', or nothing when no field a page shows differs.
std::string EncodeDialogs(const LiveDialogs* prev, const LiveDialogs& cur);

}  // namespace app
