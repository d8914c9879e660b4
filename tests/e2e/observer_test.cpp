// Watching a run must not change it: a scripted run through vexa-sim, which reads every
// arm after every frame and writes the trace, and the same script played on the stand-in
// alone, with nothing reading the arm, give the same saves byte for byte and the same
// motion of every vessel in every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "sim/engine/world.h"
#include "sim/input/script.h"
#include "sim/play/script_player.h"
#include "sim/world/vessel.h"
#include "tests/support/cli_test.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kDt = 1.0 / 60.0;  // vexa-sim's default step, s

// Where every vessel is after one frame: name, global position, rotation (rows).
struct VesselPose {
  std::string name;
  std::array<double, 3> pos;
  std::array<double, 9> rot;
  bool operator==(const VesselPose&) const = default;
};
using FramePoses = std::vector<VesselPose>;

std::ostream& operator<<(std::ostream& out, const VesselPose& p) {
  return out << p.name << " at (" << p.pos[0] << ", " << p.pos[1] << ", " << p.pos[2] << ")";
}

FramePoses PosesOf(const sim::World& w) {
  FramePoses poses;
  for (size_t i = 0; i < w.VesselCount(); ++i) {
    const sim::Vessel& v = *w.VesselAt(i);
    const VECTOR3 p = v.GlobalPos();
    const MATRIX3 r = v.Rotation();
    poses.push_back({v.Name(),
                     {p.x, p.y, p.z},
                     {r.m11, r.m12, r.m13, r.m21, r.m22, r.m23, r.m31, r.m32, r.m33}});
  }
  return poses;
}

FramePoses PosesOf(const json& frame) {
  FramePoses poses;
  for (const json& v : frame.at("vessels")) {
    VesselPose p{v.at("name"), v.at("pos"), {}};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) p.rot[3 * i + j] = v.at("rot")[i][j];
    }
    poses.push_back(p);
  }
  return poses;
}

class ObserverChangesNothing : public clitest::CliTest {
 protected:
  // The script on the stand-in alone, frame for frame as vexa-sim plays it; the script's
  // saves and the final one are written as "alone-<name>".
  std::vector<FramePoses> RunAlone(const std::string& scenario, const std::string& script,
                                   double duration) const {
    sim::WorldDef def;
    def.dataRoot = VEXA_DEFAULT_DATA_ROOT;
    def.moduleDir = VEXA_DEFAULT_MODULE_DIR;  // the VEXA.so that vexa-sim loads
    sim::World world(def);
    world.LoadScenario(dir_ / scenario);
    const sim::Script s = sim::LoadScript(dir_ / script);
    std::vector<FramePoses> frames;
    size_t next = 0;
    const long count = static_cast<long>(std::ceil(duration / kDt - 1e-9));
    for (long f = 0; f < count; ++f) {
      while (next < s.events.size() && s.events[next].time <= world.SimTime() + 1e-9) {
        const sim::ScriptEvent& e = s.events[next++];
        if (!sim::PlayInputEvent(world, s, e)) {
          if (const auto* save = std::get_if<sim::SaveEvent>(&e.action)) {
            world.SaveScenario(dir_ / ("alone-" + save->file.string()));
          }
        }
      }
      world.Step(kDt);
      frames.push_back(PosesOf(world));
    }
    world.SaveScenario(dir_ / "alone-end.scn");
    return frames;
  }

  std::vector<FramePoses> TracePoses(const std::string& trace) const {
    std::vector<FramePoses> frames;
    std::istringstream lines(Read(trace));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) frames.push_back(PosesOf(json::parse(line)));
    }
    return frames;
  }
};

// The demo's station and arm on its rail, with a cargo module close by.
constexpr const char* kStation =
    "BEGIN_FOCUS\n  Ship VEXA1\nEND_FOCUS\n"
    "BEGIN_SHIPS\n"
    "STATION:Station\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\n"
    "  AROT 10 20 30\n  VROT 0 0.5 0\nEND\n"
    "VEXA1:VEXA\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\n"
    "  PLATFORM_MESH 1\n  CORE_NAME STATION\n"
    "  CORE_PARAMS 0 1.1 -28 0 1.1 28 0.5\nEND\n"
    "CARGO1:Cargo\n  STATUS Orbiting Earth\n  RPOS 6778000 6 3\n  RVEL 0 7668.5 0.1\nEND\n"
    "END_SHIPS\n";

// Joints by hand, the platform along the rail, target-point control; the core ship is
// deleted (and the arm saved in that instant), created again a second later, and a save
// comes only a second after that: a read that attaches the arm would show in between.
constexpr const char* kSession =
    "0.2 key J                 ; shoulder\n"
    "0.3 manual pitch 1 1.5    ; shoulder up: on-line\n"
    "1.0 hold NUMPAD_ADD 1.5   ; the platform forward\n"
    "3.0 key J\n"
    "3.1 key J\n"
    "3.2 key J                 ; target point\n"
    "3.3 manual yaw 0.5 1.0\n"
    "3.3 hold NUMPAD_ADD 1\n"
    "5.0 delete STATION\n"
    "5.0 save gone.scn\n"
    "6.0 create STATION Station near VEXA1 0 4 -3\n"
    "7.0 save back.scn\n"
    "7.5 key S\n";

TEST_F(ObserverChangesNothing, RunWithTraceAndTimelineEqualsTheStandInAlone) {
  Write("a.scn", kStation);
  Write("s.vxs", kSession);
  const double duration = 9.0;
  const clitest::CliResult r =
      RunSim("run a.scn --script s.vxs --duration 9 --save end.scn --trace t.jsonl");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<FramePoses> observed = TracePoses("t.jsonl");
  const std::vector<FramePoses> alone = RunAlone("a.scn", "s.vxs", duration);

  for (const char* save : {"gone.scn", "back.scn", "end.scn"}) {
    ASSERT_TRUE(fs::exists(dir_ / save)) << save;
    EXPECT_EQ(Read(save), Read(std::string("alone-") + save)) << save;
  }
  ASSERT_EQ(observed.size(), alone.size());
  for (size_t f = 0; f < alone.size(); ++f) {
    ASSERT_EQ(observed[f], alone[f]) << "frame " << f << " (t = " << (f + 1) * kDt << " s)";
  }
}

}  // namespace
