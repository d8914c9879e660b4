/*
 * Predicts where an arm will come to rest by stepping a copy of the world ahead of the live one.
 * Start forks, and the child runs StepAhead on its own copy of memory, so the live world does not
 * move. The child sends the result as one line of text through a pipe and exits. The parent
 * collects it with Poll, which does not block, or with Wait; both end in Finish, which reaps the
 * child and reads the text. One preview runs at a time, tracked by pid_, fd_ and got_.
 */
#include "app/live/ghost_preview.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sstream>

#include "app/trace/world_view.h"
#include "sim/engine/world.h"
#include "sim/visual/vessel_visual.h"
#include "sim/world/vessel.h"

namespace app {
namespace {

sim::Vessel* FindArm(sim::World& world, const std::string& name) {
  for (size_t i = 0; i < world.VesselCount(); ++i) {
    sim::Vessel* v = world.VesselAt(i);
    if (v && v->Name() == name && IsArm(*v)) return v;
  }
  return nullptr;
}

// The target counts too: one moved by a held input may leave the arm still for a while
// (it sets off only once the target is out of the reach tolerance), which is no rest.
bool SamePose(const ArmState& a, const ArmState& b) {
  // Angles are compared exactly, so even the smallest movement counts as motion.
  for (int j = 0; j < kArmJointCount; ++j) {
    if (a.joints[j].angle != b.joints[j].angle) return false;
  }
  return a.platform.position == b.platform.position && a.target.azimuth == b.target.azimuth &&
         a.target.elevation == b.target.elevation && a.target.reach == b.target.reach;
}

// Every descriptor but the standard ones and keep: the child must not hold the server's
// sockets (a page would not see them close) nor write to them.
void CloseAllBut(int keep) {
  // With keep at 7 this closes 3 to 6 and the next call closes 8 and up. With keep at 3 there is
  // nothing in between.
  if (keep > 3) syscall(SYS_close_range, 3U, static_cast<unsigned>(keep - 1), 0U);
  // Where the system call fails, the descriptors above keep are closed one at a time, up to the
  // process limit or 1024 if that is unknown.
  if (syscall(SYS_close_range, static_cast<unsigned>(keep + 1), ~0U, 0U) != 0) {
    const long most = sysconf(_SC_OPEN_MAX);
    for (long fd = keep + 1; fd < (most > 0 ? most : 1024); ++fd) close(static_cast<int>(fd));
  }
}

}  // namespace

// Steps the world it is given, so it must get a copy that may be used up, as the child in Start
// has. Returns nothing when the arm is missing, cannot be read or disappears on the way.
std::optional<GhostResult> StepAhead(sim::World& world, const std::string& vessel, double dt,
                                     long fromFrame, const GhostSettings& settings) {
  sim::Vessel* arm = FindArm(world, vessel);
  if (!arm) return std::nullopt;
  ArmReader reader;
  ArmState last;
  if (!reader.Read(*arm, last)) return std::nullopt;
  GhostResult g;
  g.fromFrame = fromFrame;
  // Times become whole frames, at least one: 10 s at a step of 0.02 s is 500 frames. The step must
  // be above 0.
  const long horizon = std::max(1L, std::lround(settings.horizon / dt));
  const long still = std::max(1L, std::lround(settings.still / dt));
  long restStart = 0;  // the first frame of the pose held since
  ArmState now;
  long k = 0;
  while (k < horizon && k - restStart < still) {
    world.Step(dt);
    ++k;
    // Looked up again after each step, because the arm may be gone by then and the old pointer
    // with it.
    arm = FindArm(world, vessel);
    if (!arm || !reader.Read(*arm, now)) return std::nullopt;
    // Stowing and parking go joint by joint and may pause between them: not a rest.
    bool underWay = now.mainStatus == 1 || now.platform.park == 1;
    for (const JointState& j : now.joints) underWay = underWay || j.stow == 1;
    if (underWay || !SamePose(now, last)) restStart = k;
    last = now;
  }
  // If the pose last changes at frame 40 and still is 15 frames, the loop ends at frame 55 with
  // atRest set and frames at 40.
  g.atRest = k - restStart >= still;
  g.frames = g.atRest ? restStart : k;
  // Goes back over the frames spent confirming the rest, so that t is the time of frame g.frames.
  g.t = world.SimTime() - static_cast<double>(k - g.frames) * dt;
  g.reached = last.target.reached;
  for (int j = 0; j < kArmJointCount; ++j) g.joints[j] = last.joints[j].angle;
  g.platform = last.platform.position;
  g.anim = arm->Visual().AnimationStates();
  // Joint ends are reported only for an arm that came to rest short of its target, where they can
  // tell what holds it.
  if (g.atRest && !g.reached && last.travelKnown) {
    for (int j = 0; j < kArmJointCount; ++j) {
      const JointTravel& travel = last.travel[j];
      // A continuous joint has no ends to report, and 0 means the joint is not stopped at one.
      // Otherwise the sign picks the end: negative for lower, positive for upper.
      if (travel.continuous || travel.stopped == 0) continue;
      g.atEnd[j] = travel.stopped < 0 ? -1 : 1;
      g.endAngle[j] = travel.stopped < 0 ? travel.lower : travel.upper;
    }
  }
  return g;
}

// The vessel name is escaped by hand: quotes and backslashes get a backslash and control
// characters are dropped. The unsigned cast keeps the bytes of UTF-8 letters, which would be
// negative where char is signed.
std::string GhostJson(const std::string& vessel, const GhostResult& g) {
  std::string escaped;
  for (char c : vessel) {
    if (c == '"' || c == '\\') escaped += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) escaped += c;
  }
  std::string joints;
  for (int j = 0; j < kArmJointCount; ++j) {
    joints += fmt::format("{}{:.3f}", j ? "," : "", g.joints[j]);
  }
  std::string anim;
  for (size_t k = 0; k < g.anim.size(); ++k)
    anim += fmt::format("{}{:.5f}", k ? "," : "", g.anim[k]);
  std::string limits;
  for (int j = 0; j < kArmJointCount; ++j) {
    if (g.atEnd[j] == 0) continue;
    // The comma depends on the text so far, not on j, since joints that are not at an end are
    // skipped.
    limits += fmt::format(R"({}{{"joint":"{}","angle":{:.1f}}})", limits.empty() ? "" : ",",
                          kArmJoints[j].name, g.endAngle[j]);
  }
  return fmt::format(R"({{"vessel":"{}","from":{},"frames":{},"t":{:.4f},"rest":{},"reached":{},)"
                     R"("joints":[{}],"platform":{:.4f},"limits":[{}],"anim":[{}]}})",
                     escaped, g.fromFrame, g.frames, g.t, g.atRest, g.reached, joints, g.platform,
                     limits, anim);
}

// Stops and reaps a child still at work, so none outlives its owner.
GhostPreview::~GhostPreview() { Cancel(); }

// Returns false, with nothing left open, when a preview is already in flight or the pipe or the
// fork fails.
bool GhostPreview::Start(sim::World& world, const std::string& vessel, double dt, long fromFrame,
                         const GhostSettings& settings) {
  if (InFlight()) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    // Only this thread lives on in the child. It steps its copy of the world alone and
    // leaves by _exit, so that no destructor or atexit handler of the parent's runs here.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Ctrl-C reaches the whole foreground process group, so the child ignores it and leaves the
    // reaction to the parent. SIGTERM goes back to its default instead of running a handler
    // inherited from the parent. With SIGPIPE ignored, writing to a closed pipe fails with an
    // error that ends the write loop.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGPIPE, SIG_IGN);
    const int out = fds[1];
    CloseAllBut(out);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (null > 2 && null != out) close(null);
    }
    std::string text;
    try {
      if (std::optional<GhostResult> g = StepAhead(world, vessel, dt, fromFrame, settings)) {
        // Finish reads these fields back in the same order, so change both together. Seventeen
        // significant digits bring a double back exactly.
        text = fmt::format("{} {} {:.17g} {} {}", g->fromFrame, g->frames, g->t, int(g->atRest),
                           int(g->reached));
        for (double a : g->joints) text += fmt::format(" {:.17g}", a);
        text += fmt::format(" {:.17g}", g->platform);
        for (int j = 0; j < kArmJointCount; ++j) {
          text += fmt::format(" {} {:.17g}", g->atEnd[j], g->endAngle[j]);
        }
        text += fmt::format(" {}", g->anim.size());
        for (double a : g->anim) text += fmt::format(" {:.17g}", a);
        text += '\n';
      }
    } catch (...) {
      // An empty text makes the child exit with 1, which Finish takes as no result.
      text.clear();
    }
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(out, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(text.empty() ? 1 : 0);
  }
  // The parent must give up its write end; otherwise the pipe would never reach end of file and
  // Poll would never finish.
  close(fds[1]);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  fd_ = fds[0];
  got_.clear();
  return true;
}

// An empty result means either not ready yet or failed; InFlight tells the two apart, as a failed
// preview is no longer in flight.
std::optional<GhostResult> GhostPreview::Poll() {
  if (!InFlight()) return std::nullopt;
  char buf[512];
  for (;;) {
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      got_.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
    return Finish();  // end of file, or the pipe failed
  }
}

// The timeout of one second only sends the loop round again. After a failure Finish has cleared
// the state, so the loop ends with no result.
std::optional<GhostResult> GhostPreview::Wait() {
  while (InFlight()) {
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, 1000);
    if (std::optional<GhostResult> g = Poll()) return g;
  }
  return std::nullopt;
}

// Clears fd_ and pid_ before judging the result, so that a new Start is possible even after a
// failure.
std::optional<GhostResult> GhostPreview::Finish() {
  close(fd_);
  fd_ = -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  std::istringstream in(got_);
  GhostResult g;
  int rest = 0, reached = 0;
  in >> g.fromFrame >> g.frames >> g.t >> rest >> reached;
  for (double& a : g.joints) in >> a;
  in >> g.platform;
  for (int j = 0; j < kArmJointCount; ++j) in >> g.atEnd[j] >> g.endAngle[j];
  size_t states = 0;
  in >> states;
  // The count is checked before resize, so that a garbled one cannot ask for a huge block of
  // memory.
  if (!in || states > 4096) return std::nullopt;
  g.anim.resize(states);
  for (double& a : g.anim) in >> a;
  if (!in) return std::nullopt;
  g.atRest = rest != 0;
  g.reached = reached != 0;
  return g;
}

// The kill comes before the wait, which would otherwise last until the child's run is over. A
// child that has already exited keeps its pid until it is reaped, so the signal cannot hit another
// process.
void GhostPreview::Cancel() {
  if (!InFlight()) return;
  kill(pid_, SIGKILL);
  close(fd_);
  fd_ = -1;
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace app
