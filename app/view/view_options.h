// What `vexa-sim view` was asked to do.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct ViewOptions {
  std::filesystem::path trace;                  // written by `vexa-sim run --trace`
  std::optional<std::filesystem::path> output;  // none: the trace's name with .html
  std::optional<std::string> reference;         // the vessel the view is fixed to
  bool quiet = false;                           // warnings only, no closing line
};

}  // namespace app
