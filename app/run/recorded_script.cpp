#include "app/run/recorded_script.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "app/run/run_options.h"

namespace app {
namespace {

constexpr int kMinDecimals = 3;  // times as a person writes them: "1.500"
constexpr int kMaxDecimals = 17;
constexpr double kMaxStepDivisor = 1e6;

double Reread(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// value with decimals digits after the point: rounded to the nearest, and cut (rounded
// down), the two shortest texts near it.
std::array<std::string, 2> Decimal(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return {fmt::format("{:.{}f}", value, decimals),
          fmt::format("{:.{}f}", std::floor(value * scale) / scale, decimals)};
}

// A time that a replay plays in the same frame as simt, the start of the frame it was given
// in: an event plays in the first frame whose start is no more than kTimeSlack before it,
// so the text must lie after the frame before (simt - dt) and no later than simt + slack.
std::string EventTime(double simt, double dt) {
  for (int decimals = kMinDecimals; decimals <= kMaxDecimals; ++decimals) {
    for (const std::string& text : Decimal(simt, decimals)) {
      const double t = Reread(text);
      if (t <= simt + kTimeSlack && t > simt - dt / 2) return text;
    }
  }
  return fmt::format("{}", simt);  // the shortest text that reads back as simt itself
}

}  // namespace

std::string DurationText(long frames, double dt) {
  const double seconds = static_cast<double>(frames) * dt;
  for (int decimals = 0; decimals <= kMaxDecimals; ++decimals) {
    for (const std::string& text : Decimal(seconds, decimals)) {
      const double reread = Reread(text);
      if (reread > 0 && FrameCount(reread, dt) == frames) return text;
    }
  }
  // Past the rounding of FrameCount: the time halfway into the last frame.
  return fmt::format("{}", (static_cast<double>(frames) - 0.5) * dt);
}

std::string StepText(double dt) {
  const double divisor = std::round(1.0 / dt);
  if (divisor >= 1 && divisor <= kMaxStepDivisor && 1.0 / divisor == dt) {
    return fmt::format("1/{:.0f}", divisor);
  }
  return fmt::format("{}", dt);
}

std::string RecordedScript(const std::vector<sim::RecordedInput>& record, long frames, double dt) {
  std::string out = fmt::format("0 duration {}\n0 dt {}\n", DurationText(frames, dt), StepText(dt));
  for (const sim::RecordedInput& r : record) {
    out += fmt::format("{} {}\n", EventTime(r.simt, dt), r.script);
  }
  return out;
}

}  // namespace app
