// What a vessel looks like, for a player of the trace (the 3-D viewer): its meshes by file
// name with their offsets and visibility modes, its animations as defined (so the player
// moves the mesh groups from the per-frame animation states instead of reading vertices),
// and its beacons' fixed parameters. The trace carries it as "scene" on the first frame a
// vessel appears in and again whenever it changes, never on every frame.
//
//   "scene": {"meshes": [{"file": "VEXA\\VEXA", "offset": [x, y, z], "visibility": 3}],
//             "animations": {"initial": [s, ...], "components": [{"animation": 1,
//               "range": [0, 1], "type": "rotate", "mesh": 0, "groups": [40, ...],
//               "pivot": [..], "axis": [..], "angle": -6.28, "parent": 0}, ...]},
//             "beacons": [{"shape": 2, "size": 0.15, "falloff": 0, "period": 1,
//                          "duration": 0.7, "tofs": 0.15}],
//             "thrusters": [{"pos": [x, y, z], "dir": [..], "max": 20000}]}
// ("thrusters" only for a vessel that has some; the frames carry their levels.)
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace sim {
class Vessel;
}

namespace app {

struct SceneMesh {
  std::string file;                // name relative to the mesh folder; empty: no mesh
  std::array<double, 3> offset{};  // vessel frame, m
  int visibility = 0;              // MESHVIS_* bits
  bool operator==(const SceneMesh&) const = default;
};

// One animation component; the rule that moves it is the stand-in's animation engine's.
struct SceneComponent {
  int animation = 0;
  std::array<double, 2> range{0, 1};  // states where it starts and ends moving
  std::string type;                   // "rotate", "translate", "scale" or "none"
  int mesh = -1;                      // -1: a point list of the vessel's own
  std::vector<unsigned> groups;
  std::vector<std::array<double, 3>> points;  // a point list as modelled, mesh frame
  std::array<double, 3> pivot{}, axis{0, 0, 1}, shift{}, scale{1, 1, 1};  // mesh frame
  double angle = 0;                                                       // rad
  int parent = -1;
  bool operator==(const SceneComponent&) const = default;
};

struct SceneBeacon {
  int shape = 0;
  double size = 0, falloff = 0;               // m
  double period = 0, duration = 0, tofs = 0;  // s; period 0: always on
  bool operator==(const SceneBeacon&) const = default;
};

struct SceneThruster {
  std::array<double, 3> pos{}, dir{0, 0, 1};  // vessel frame: where it pushes, and which way
  double maxThrust = 0;                       // N
  bool operator==(const SceneThruster&) const = default;
};

struct TraceScene {
  std::vector<SceneMesh> meshes;  // in the vessel's mesh order
  std::vector<double> initialStates;
  std::vector<SceneComponent> components;  // creation order: parents first
  std::vector<SceneBeacon> beacons;
  std::vector<SceneThruster> thrusters;  // creation order
  bool operator==(const TraceScene&) const = default;
};

TraceScene SceneOf(sim::Vessel& v);
// The same into a scene of an earlier frame of the same vessel, whose lists keep their
// storage; true when its animation definitions (initial states and components) were kept as
// they were, not read again.
bool FillScene(TraceScene& into, sim::Vessel& v);

nlohmann::ordered_json SceneJson(const TraceScene& scene);

// Remembers which scene each vessel's lines last carried, so that a scene goes into the
// trace only when a reader would not know it yet: the vessel is new, was absent from the
// frame written before (deleted and created again), or looks different now.
class SceneTracker {
 public:
  // definitionsAsBefore: the scene's initial states and components are those of the
  // scene given for this vessel at the call before (they are then not compared again).
  bool NeedsWriting(const std::string& vessel, const TraceScene& scene,
                    bool definitionsAsBefore = false);
  // Ends a written frame: vessels that were not in it are forgotten.
  void EndFrame();

 private:
  struct Written {
    TraceScene scene;
    uint64_t frame = 0;  // the last frame whose vessels included it
  };
  std::map<std::string, Written, std::less<>> written_;
  uint64_t frame_ = 0;  // the frame being written
};

}  // namespace app
