// The trace: one JSON object per frame (JSON Lines), for plots and for tests.
//
//   {"t":1.0167,"vessels":[{"name":"VEXA1","class":"VEXA","pos":[x,y,z],
//     "rot":[[..],[..],[..]],"vel":[..],"avel":[..],"mass":500,"empty_mass":500,
//     "parent":"ISS","animations":[..],"materials":[..],"beacons":[..],
//     "camera":{..},"arm":{..},"thrusters":[level,..]}],
//    "dialog":[{"vessel":"VEXA1","msg":"WM_APP+6",..}],
//    "hud":{"vessel":"VEXA1","mode":1,"texts":[..],"draw":[[..],..]},"mfd":[0,0]}
//
// "thrusters" only for a vessel that has some. The HUD's "draw" is its display list, one
// list a command: ["text",x,y,text,colour,height,face,style,alignH,alignV],
// ["line",x0,y0,x1,y1,colour,penStyle,penWidth], ["rect"|"ellipse",x0,y0,x1,y1,colour,
// penStyle,penWidth,fill or null], ["pixel",x,y,colour] (colours 0x00BBGGRR). Most frames
// redraw what the one written before drew, or change a few commands in it, so after a
// "draw" the frames say only what changed: nothing when nothing did, else
// "draw_edit":{"at":a,"keep_end":b,"put":[..]}: the first a commands of the list before and
// its last b stay, "put" replaces what lay between them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/trace/arm_state.h"
#include "app/trace/timeline.h"
#include "app/trace/trace_beacon.h"
#include "app/trace/trace_scene.h"
#include "sim/base/file_io.h"
#include "sim/draw/hud_display_list.h"

namespace app {

struct TraceCamera {
  std::array<double, 3> offset{};  // vessel frame, m
  std::array<double, 3> dir{};     // vessel frame, unit
  double tilt = 0;                 // rad
};

struct TracePoint {
  std::string id;
  bool toParent = false;
  std::array<double, 3> pos{}, dir{}, rot{};  // vessel frame
  std::string attached;                       // the vessel at the other end; empty: free
};

// The emissive colours of one of a vessel's meshes, one per material: what a glow shows on.
struct TraceMeshMaterials {
  int mesh = 0;                                 // index in the vessel's visual
  std::vector<std::array<double, 4>> emissive;  // r, g, b, a
};

struct TraceVessel {
  std::string name, className;
  std::array<double, 3> pos{};   // global frame, m
  std::array<double, 9> rot{};   // vessel -> global, rows
  std::array<double, 3> vel{};   // global frame, m/s
  std::array<double, 3> avel{};  // vessel frame, rad/s
  double mass = 0;               // kg, empty mass and propellant
  double emptyMass = 0;          // kg
  std::vector<TraceMeshMaterials> materials;
  std::string parent;  // empty: not attached
  std::vector<double> animations;
  std::vector<TracePoint> points;  // attachment points, to-parent first
  std::vector<TraceBeacon> beacons;
  std::optional<TraceCamera> camera;
  std::optional<ArmState> arm;
  std::vector<double> thrusters;  // levels in creation order (-1..1); none: no thrusters
  // What it looks like; the writer puts it in only when a reader does not know it yet.
  std::optional<TraceScene> scene;
  // The vessel (its handle) the scene was last filled from, and whether this fill kept the
  // scene's animation definitions from that fill (the same vessel, its lists not grown):
  // they are then the ones the scene tracker already holds for it.
  const void* sceneSource = nullptr;
  bool sceneDefinitionsKept = false;
};

struct TraceMessage {
  std::string vessel;  // whose dialog; empty if it is not known
  int resourceId = 0;
  int controlId = 0;
  unsigned msg = 0;
  unsigned long long wParam = 0;
};

// The head-up display as the focus vessel drew it in the frame.
struct TraceHud {
  std::string vessel;
  int mode = 0;                    // HUD_ORBIT, HUD_SURFACE, HUD_DOCKING
  std::vector<std::string> texts;  // in the order drawn
  // Everything drawn, for a player to draw it again: the list as whoever drew it keeps it
  // (it is read while the frame is written, never copied per frame); null: an empty list.
  const sim::DisplayList* commands = nullptr;
};

// The HUD's display list as last written, to write only what changed. Its commands are
// kept as copies with their texts held here (the command's own views are left empty), so
// that a frame that changes a few commands replaces those alone, not the whole list.
struct HudDrawingState {
  struct Command {
    sim::DrawCommand settings;  // text and face empty: they are the strings beside it
    std::string text, face;
  };
  bool known = false;  // a list was written and no frame without a HUD came since
  std::vector<Command> commands;
  // The same commands as a list held them, byte for byte (their views are not read: they
  // may point where that list's texts were): a run of them with no text draws what the
  // list's next run draws where the bytes are the same, compared in one go.
  std::vector<sim::DrawCommand> bytes;
  std::vector<size_t> withText;  // where the commands with a text or a face stand, in order
};

struct TraceFrame {
  double t = 0;  // s, simulation time after the frame
  std::vector<TraceVessel> vessels;
  std::vector<TraceMessage> dialog;
  std::array<int, 2> mfd{};     // modes of the left and right MFD; 0 is closed
  std::optional<TraceHud> hud;  // none: no HUD drawn in the frame
};

// The text of the numbers of the frame written before, by their place in the frame, and
// of the parts of it that are written from inputs that seldom change (a vessel's
// materials, points, thrusters): such a part whose inputs are the same bytes as before is
// the same text as before.
class NumberCache {
 public:
  struct Entry {
    uint64_t bits = 0;   // the double's bits
    char text[32];       // the first `length` bytes count
    uint8_t length = 0;  // 0: nothing yet
  };
  Entry& At(size_t place) {
    if (place >= entries_.size()) entries_.resize(place + 1);
    return entries_[place];
  }
  // Of the numbers converted lately, wherever they stood, the one these bits would be kept
  // as: a number often comes again elsewhere in the same frame (a point's place is also the
  // arm's), where its own place last held another.
  Entry& Recent(uint64_t bits) { return recent_[(bits * 0x9E3779B97F4A7C15ULL) >> 58]; }
  struct Part {
    bool known = false;
    std::string inputs;  // the bytes of everything the text was written from
    std::string text;
    size_t numbers = 0;  // how many numbers (places) the text holds
  };
  Part& PartAt(size_t place) {
    if (place >= parts_.size()) parts_.resize(place + 1);
    return parts_[place];
  }
  // Room for the inputs of the part being written, kept from part to part.
  std::string& Inputs() { return inputs_; }

 private:
  std::vector<Entry> entries_;
  std::array<Entry, 64> recent_{};
  std::vector<Part> parts_;
  std::string inputs_;
};

// Frames go to a temporary file that Finish renames over the target (a FIFO or a device is
// written as the frames come): a run that fails leaves an old trace as it was. Each frame's
// JSON text is written straight into the output buffer, field by field: nothing is built
// and freed per frame, and the numbers and strings come out as nlohmann's dump writes them.
class TraceWriter {
 public:
  // Throws sim::InputError when the file cannot be made.
  explicit TraceWriter(const std::filesystem::path& file);
  // With a timeline, the frame also carries its lines that no written frame carried yet
  // ("timeline": [{"t": 1.0, "vessel": "VEXA1", "text": "key J"}]).
  void Write(const TraceFrame& frame, const Timeline* timeline = nullptr);
  // Writes what is buffered and puts the trace in place. Throws sim::InputError.
  void Finish();
  // The JSON text of one frame, without the newline. With a tracker, a vessel's scene goes
  // in only when the tracker says so; without one, never. With a drawing state the HUD's
  // list goes in as what changed since the state's (which then takes it); without, whole.
  static std::string Format(const TraceFrame& frame, SceneTracker* scenes = nullptr,
                            const std::vector<TimelineEntry>& lines = {},
                            HudDrawingState* drawing = nullptr);
  // The same, appended to out; lines are the timeline's entries [first, end). With a cache,
  // numbers as they were in the frame it saw last are copied from there.
  static void AppendFrame(std::string& out, const TraceFrame& frame, SceneTracker* scenes,
                          const TimelineEntry* first = nullptr, const TimelineEntry* end = nullptr,
                          NumberCache* numbers = nullptr, HudDrawingState* drawing = nullptr);

 private:
  // The frame and its newline into storage from `used` on; used becomes the end.
  static void WriteFrame(std::string& storage, size_t& used, const TraceFrame& frame,
                         SceneTracker* scenes, const TimelineEntry* first, const TimelineEntry* end,
                         NumberCache* numbers, HudDrawingState* drawing);
  void Flush();

  sim::AtomicFile file_;
  std::string buffer_;  // its first used_ bytes are frames not yet written out
  size_t used_ = 0;
  SceneTracker scenes_;
  NumberCache numbers_;
  size_t timelineWritten_ = 0;
  HudDrawingState hudDrawing_;
};

// "WM_APP+6", "WM_TIMER", or "0x1234".
std::string MessageName(unsigned msg);

}  // namespace app
