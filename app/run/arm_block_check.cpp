#include "app/run/arm_block_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "app/trace/arm_state.h"
#include "sim/base/text_util.h"
#include "sim/engine/scenario_io.h"

namespace app {
namespace {

constexpr size_t kMaxCoreName = 255;  // characters the arm keeps of CORE_NAME
constexpr double kMinScale = 0.1, kMaxScale = 1000.0;

// The keys of the arm's parts: platform, joints, payload handler, target point.
constexpr std::array<const char*, 12> kMemberKeys = {
    "LIN_PARAMS",  "ROOT_ROT",   "SHOULDER_ROT", "ELBOW_ROT", "WRIST_ROT_H", "WRIST_ROT_V",
    "WRIST_ROT_R", "CARGO_NAME", "CARGO_PARAMS", "PL_POINT",  "FLASH_OFF",   "IK_PARAMS"};

constexpr std::array<const char*, 7> kCoreParamNames = {
    "rail begin x", "rail begin y", "rail begin z",    "rail end x",
    "rail end y",   "rail end z",   "parking fraction"};
constexpr std::array<const char*, 6> kOrientationNames = {
    "direction x", "direction y", "direction z", "rotation x", "rotation y", "rotation z"};
constexpr std::array<const char*, 3> kLinParamNames = {"park state", "position", "speed"};

// Numbers read one after another as the arm reads them (strtol, then strtod, from where
// the last one ended): once one fails, none after it is read.
class NumberRun {
 public:
  explicit NumberRun(std::string_view text) : text_(text), at_(text_.c_str()) {}

  // A decimal integer that fits an int; nothing stored on a failure.
  std::optional<int> Int() {
    if (!at_) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(at_, &end, 10);
    if (end == at_ || errno == ERANGE || value < INT_MIN || value > INT_MAX) return Fail();
    at_ = end;
    return static_cast<int>(value);
  }

  // A finite number.
  std::optional<double> Double() {
    if (!at_) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(at_, &end);
    if (end == at_ || !std::isfinite(value)) return Fail();
    at_ = end;
    return value;
  }

  // A number the reader refuses ends the run as a missing one does.
  void Refuse() { Fail(); }

  // Why the run stopped: "'nan' is not a finite number", or empty at the end of the line.
  std::string Problem() const {
    std::string_view rest = sim::Trim(std::string_view(text_).substr(stoppedAt_));
    if (rest.empty()) return {};
    const auto words = sim::SplitWords(rest);
    return sim::NumberProblem(words.front());
  }

 private:
  std::nullopt_t Fail() {
    if (at_) stoppedAt_ = static_cast<size_t>(at_ - text_.c_str());
    at_ = nullptr;
    return std::nullopt;
  }

  std::string text_;
  const char* at_;
  size_t stoppedAt_ = 0;
};

// Doubles into fields in order as far as they read; the count read.
size_t ReadDoubles(NumberRun& run, std::span<double> fields) {
  size_t stored = 0;
  while (stored < fields.size()) {
    const std::optional<double> value = run.Double();
    if (!value) break;
    fields[stored++] = *value;
  }
  return stored;
}

// Why a line of count numbers stopped after stored of them, with what joins it to the key,
// or empty when all were read: " holds 3 of its 7 numbers", or ": 'nan', the rail begin z,
// is not a finite number, so it and the numbers after it are not read".
std::string ShortOf(const NumberRun& run, size_t stored, std::span<const char* const> names) {
  if (stored == names.size()) return {};
  const std::string problem = run.Problem();
  if (problem.empty()) return fmt::format(" holds {} of its {} numbers", stored, names.size());
  // "'nan' is not a finite number" with the field named after the word.
  const size_t quoteEnd = problem.find("' ");  // a word holds no blank
  return fmt::format(": {}, the {},{}{}", problem.substr(0, quoteEnd + 1), names[stored],
                     problem.substr(quoteEnd + 1),
                     stored + 1 < names.size() ? ", so it and the numbers after it are not read"
                                               : ", so it is not read");
}

std::string Triple(const double* v) { return fmt::format("({:g}, {:g}, {:g})", v[0], v[1], v[2]); }

// An integer key of the arm with its default and its documented values. The arm's keys are
// matched at the start of a line without regard to case over their own length, so
// "MAIN_STATUS2" is MAIN_STATUS with the value "2"; no key of the arm begins another.
struct IntKey {
  const char* key;
  int initial, min, max;
  const char* meaning;     // "0 stowed, 1 stowing, 2 on-line"
  const char* outOfRange;  // what the arm does with another value
};
constexpr IntKey kIntKeys[] = {
    {"MAIN_STATUS", 0, 0, 2, "0 stowed, 1 stowing, 2 on-line",
     "the arm keeps it, in no state it knows"},
    {"JOYSTICK_STATUS", 0, 0, 3, "0 target point, 1 shoulder, 2 elbow, 3 wrist",
     "the arm keeps it, in no control mode it knows"},
    {"JOYSTICK_CFG", 1, 0, 1, "0 banking style, 1 yaw style", "the arm flies in the yaw style"},
    {"PLATFORM_MESH", 0, 0, 5, "0 none, 1 to 5 a platform", "no platform is shown (0)"},
    {"CAMERA_STATUS", 0, 0, 2, "0 root, 1 elbow, 2 wrist",
     "the arm keeps it, with no camera view it knows"},
};

// Follows the arm's fields through its block, line by line, and says where a line does
// not give what it seems to.
class BlockCheck {
 public:
  BlockCheck(const sim::ShipEntry& ship, const std::string& file,
             const std::vector<std::string>& vessels)
      : ship_(ship), file_(file), vessels_(vessels) {
    for (size_t i = 0; i < std::size(kIntKeys); ++i) ints_[i] = kIntKeys[i].initial;
  }

  std::vector<sim::Diagnostic> Run() {
    for (const sim::ScenarioLine& l : ship_.lines) {
      line_ = l.line;
      Line(l.text);
    }
    CheckPlatformAfterRail();
    CheckCoreShip();
    std::stable_sort(
        out_.begin(), out_.end(),
        [](const sim::Diagnostic& a, const sim::Diagnostic& b) { return a.line < b.line; });
    return std::move(out_);
  }

 private:
  void Warn(std::string text) { out_.push_back({file_, line_, std::move(text)}); }

  void Line(std::string_view text) {
    for (size_t i = 0; i < std::size(kIntKeys); ++i) {
      if (sim::StartsWithNoCase(text, kIntKeys[i].key)) {
        return IntLine(kIntKeys[i], ints_[i], Value(text, kIntKeys[i].key));
      }
    }
    if (sim::StartsWithNoCase(text, "CORE_NAME")) return CoreName(Value(text, "CORE_NAME"));
    if (sim::StartsWithNoCase(text, "CORE_PARAMS")) return CoreParams(Value(text, "CORE_PARAMS"));
    if (sim::StartsWithNoCase(text, "ORIENTATION")) return Orientation(Value(text, "ORIENTATION"));
    if (sim::StartsWithNoCase(text, "SCALE_FACTOR"))
      return ScaleFactor(Value(text, "SCALE_FACTOR"));
    if (sim::StartsWithNoCase(text, "ARM_POINT")) return ArmPoint(Value(text, "ARM_POINT"));
    if (sim::StartsWithNoCase(text, "LIN_PARAMS")) return LinParams(Value(text, "LIN_PARAMS"));
    for (const char* key : kMemberKeys) {
      if (sim::StartsWithNoCase(text, key)) return;
    }
    const auto words = sim::SplitWords(text);
    if (!words.empty() && sim::IsVesselKey(words.front())) return;
    Warn(
        fmt::format("unknown line '{}' in the block of arm '{}': neither the arm nor the "
                    "simulator reads it, and a save leaves it out",
                    sim::Printable(text), ship_.name));
  }

  static std::string_view Value(std::string_view text, std::string_view key) {
    return text.substr(key.size());
  }

  void IntLine(const IntKey& k, int& field, std::string_view value) {
    NumberRun run(value);
    const std::optional<int> read = run.Int();
    if (!read) {
      const std::string problem = run.Problem();
      Warn(fmt::format("{}: {}, so the line is not read ({} stays {})", k.key,
                       problem.empty() ? "no number" : problem, k.key, field));
      return;
    }
    field = *read;
    if (field < k.min || field > k.max) {
      Warn(fmt::format("{} {} is outside {} to {} ({}): {}", k.key, field, k.min, k.max, k.meaning,
                       k.outOfRange));
    }
  }

  void CoreName(std::string_view value) {
    std::string_view name = sim::Trim(value);
    if (name.empty()) {
      Warn("CORE_NAME without a name: the line is not read");
      return;
    }
    if (name.size() > kMaxCoreName) {
      Warn(fmt::format("CORE_NAME is {} characters long: the arm keeps the first {}", name.size(),
                       kMaxCoreName));
      name = sim::Trim(name.substr(0, kMaxCoreName));
    }
    coreName_ = std::string(name);
    coreNameLine_ = line_;
  }

  void CoreParams(std::string_view value) {
    NumberRun run(value);
    const size_t stored = ReadDoubles(run, rail_);
    // Beyond the rail's ends the platform could never arrive: the arm limits the fraction.
    double& fraction = rail_[6];
    const double limited = std::clamp(fraction, 0.0, 1.0);
    if (stored == rail_.size() && limited != fraction) {
      Warn(fmt::format("CORE_PARAMS: parking fraction {:g} is outside 0 to 1: limited to {:g}",
                       fraction, limited));
    }
    fraction = limited;
    if (const std::string why = ShortOf(run, stored, kCoreParamNames); !why.empty()) {
      Warn(fmt::format("CORE_PARAMS{}; the rail runs from {} to {}, parking at {:g}", why,
                       Triple(&rail_[0]), Triple(&rail_[3]), rail_[6]));
    }
    railLine_ = line_;
  }

  void Orientation(std::string_view value) {
    NumberRun run(value);
    const size_t stored = ReadDoubles(run, orientation_);
    if (const std::string why = ShortOf(run, stored, kOrientationNames); !why.empty()) {
      Warn(fmt::format("ORIENTATION{}; the arm attaches along {} with rotation {}", why,
                       Triple(&orientation_[0]), Triple(&orientation_[3])));
    }
  }

  void ScaleFactor(std::string_view value) {
    NumberRun run(value);
    const std::optional<double> read = run.Double();
    if (!read) {
      const std::string problem = run.Problem();
      Warn(fmt::format("SCALE_FACTOR: {}, so the line is not read (the scale stays {:g})",
                       problem.empty() ? "no number" : problem, scale_));
      return;
    }
    scale_ = std::clamp(*read, kMinScale, kMaxScale);
    if (scale_ != *read) {
      Warn(fmt::format("SCALE_FACTOR {:g} is {} {:g}: limited to {:g}", *read,
                       *read < kMinScale ? "below" : "above", scale_, scale_));
    }
  }

  void ArmPoint(std::string_view value) {
    NumberRun run(value);
    std::array<double, 9> points{};
    const size_t stored = ReadDoubles(run, points);
    if (stored == points.size()) return;
    const std::string problem = run.Problem();
    Warn(
        fmt::format("ARM_POINT {}: it counts only with all nine numbers, so the line is not "
                    "read",
                    problem.empty() ? fmt::format("holds {} of its 9 numbers", stored)
                                    : fmt::format("has {}", problem)));
  }

  void LinParams(std::string_view value) {
    linParamsLines_.push_back(line_);
    NumberRun run(value);
    std::array<double, 3> fields{};
    size_t stored = 0;
    if (const std::optional<int> park = run.Int()) {
      // Only 0 parked, 1 parking and 2 away are states; another reads as a bad number.
      if (*park >= 0 && *park <= 2) {
        fields[0] = *park;
        stored = 1 + ReadDoubles(run, std::span(fields).subspan(1));
      } else {
        Warn(
            fmt::format("LIN_PARAMS: park state {} is outside 0 to 2 (0 parked, 1 parking, 2 "
                        "away), so the line is not read",
                        *park));
        return;
      }
    }
    if (const std::string why = ShortOf(run, stored, kLinParamNames); !why.empty()) {
      Warn(fmt::format("LIN_PARAMS{}", why));
    }
    if (stored < 2) return;
    const double length = std::hypot(rail_[3] - rail_[0], rail_[4] - rail_[1], rail_[5] - rail_[2]);
    const double position = fields[1];
    if (length >= kMinRailLength && (position < 0 || position > length)) {
      Warn(
          fmt::format("LIN_PARAMS: position {:g} m is off the rail (0 to {:g} m): the platform "
                      "is put at its {} in the first step",
                      position, length, position < 0 ? "begin" : "end"));
    }
  }

  // The rail parks the platform when it is read: a platform line before it counts for
  // nothing.
  void CheckPlatformAfterRail() {
    for (int at : linParamsLines_) {
      if (railLine_ <= at) continue;
      out_.push_back({file_, at,
                      fmt::format("LIN_PARAMS comes before CORE_PARAMS (line {}), which puts the "
                                  "platform on its parking place again: this line has no effect",
                                  railLine_)});
    }
  }

  // The arm looks its core ship up by the whole name, else by its first word.
  void CheckCoreShip() {
    if (coreName_.empty()) return;
    auto find = [&](std::string_view name) -> const std::string* {
      for (const std::string& v : vessels_) {
        if (sim::EqualsNoCase(v, name)) return &v;
      }
      return nullptr;
    };
    const std::string* core = find(coreName_);
    if (!core) core = find(sim::SplitWords(coreName_).front());
    line_ = coreNameLine_;
    if (!core) {
      Warn(
          fmt::format("core ship '{}' is not in the scenario: the arm waits where it is, its "
                      "joints and platform still, until a vessel of that name is created",
                      sim::Printable(coreName_)));
    } else if (sim::EqualsNoCase(*core, ship_.name)) {
      Warn(
          fmt::format("CORE_NAME names the arm '{}' itself: it cannot hang on itself, and "
                      "stays where it is, unattached",
                      ship_.name));
    }
  }

  const sim::ShipEntry& ship_;
  const std::string& file_;
  const std::vector<std::string>& vessels_;
  int line_ = 0;
  std::array<int, std::size(kIntKeys)> ints_{};
  std::string coreName_;
  int coreNameLine_ = 0;
  std::array<double, 7> rail_{0, 0, -10, 0, 0, 10, 0.5};
  int railLine_ = 0;
  std::array<double, 6> orientation_{0, -1, 0, 0, 0, 1};
  double scale_ = 1;
  std::vector<int> linParamsLines_;
  std::vector<sim::Diagnostic> out_;
};

}  // namespace

std::vector<sim::Diagnostic> CheckArmBlock(const sim::ShipEntry& ship, const std::string& file,
                                           const std::vector<std::string>& vessels) {
  return BlockCheck(ship, file, vessels).Run();
}

}  // namespace app
