// Where the arm will come to rest if the pilot keeps doing what he does now. A copy of the
// whole process (fork) steps its copy of the world ahead at full speed with the same module
// code and state, so the answer is the arm's own behaviour, not a model of it; the live run
// never waits for it.
#pragma once

#include <sys/types.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/trace/arm_state.h"

namespace sim {
class World;
}

namespace app {

struct GhostSettings {
  double horizon = 60;  // s of simulated time looked ahead at most
  double still = 0.5;   // s the joints and platform must keep still to be at rest
};

struct GhostResult {
  long fromFrame = 0;    // the live frame the copy was taken after
  long frames = 0;       // frames after it to the first frame of the rest (or the horizon)
  double t = 0;          // simulated time of that frame
  bool atRest = false;   // false: still moving at the horizon
  bool reached = false;  // the end effector is on its target there
  std::array<double, kArmJointCount> joints{};  // deg
  double platform = 0;                          // m along the rail
  std::vector<double> anim;  // the arm's animation states there, for the page to draw it
  // Where the arm stops short of its target at rest: the joints whose commands push them
  // against an end of their travel there (-1 the lower end, 1 the upper, 0 not), and the
  // end's angle, deg. All 0 otherwise, and where the module does not tell a joint's travel.
  std::array<int, kArmJointCount> atEnd{};
  std::array<double, kArmJointCount> endAngle{};
};

// Steps world (a copy: it is changed) frame by frame until the arm named vessel keeps still,
// or to the horizon. None when there is no such arm.
std::optional<GhostResult> StepAhead(sim::World& world, const std::string& vessel, double dt,
                                     long fromFrame, const GhostSettings& settings = {});

// The result as a page reads it: {"vessel", "from", "frames", "t", "rest", "reached",
// "joints":[...], "platform", "limits":[{"joint", "angle"}...], "anim":[...]}, the limits
// those of atEnd, the joints by their timeline names ("elbow", "horizontal wrist"), anim the
// arm's animation states there.
std::string GhostJson(const std::string& vessel, const GhostResult& g);

// At most one look ahead in flight, in a child process that writes its result to a pipe.
class GhostPreview {
 public:
  GhostPreview() = default;
  ~GhostPreview();
  GhostPreview(const GhostPreview&) = delete;
  GhostPreview& operator=(const GhostPreview&) = delete;

  bool InFlight() const { return pid_ > 0; }
  // Forks; call between frames on the simulation's thread. False when it cannot (one is in
  // flight, or the system refuses the fork).
  bool Start(sim::World& world, const std::string& vessel, double dt, long fromFrame,
             const GhostSettings& settings = {});
  // Never blocks: the result once the child is done, else none. A child that failed gives
  // none and is no longer in flight.
  std::optional<GhostResult> Poll();
  // Waits for the child (tests, and the end of a run).
  std::optional<GhostResult> Wait();
  void Cancel();

 private:
  std::optional<GhostResult> Finish();

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string got_;
};

}  // namespace app
