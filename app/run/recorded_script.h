// The input a run received, written as a timeline script that replays the run: its length
// and step first, as settings at time 0, then every recorded input at a time that falls in
// the very frame it was given in, so that the replay is the same run to the last digit.
#pragma once

#include <string>
#include <vector>

#include "sim/input/input.h"

namespace app {

// frames of dt seconds each; record as Input::Record() holds it.
std::string RecordedScript(const std::vector<sim::RecordedInput>& record, long frames, double dt);

// The shortest decimal text of seconds that FrameCount turns into frames frames of dt.
std::string DurationText(long frames, double dt);
// dt as "1/N" when it is exactly 1.0 / N, else the shortest text that reads back as dt.
std::string StepText(double dt);

}  // namespace app
