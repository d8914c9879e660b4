// The timeline's view of the dialogs: what the operator did to them, and what changed in
// them from one frame to the next ("Grapple became Purge", "Stow disabled", "beep: scale
// 0.05 limited to 0.10"). It only reads the window service's records and the controls'
// state; nothing it does reaches a dialog or the module.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/trace/timeline.h"
#include "sim/input/script.h"
#include "sim/windows/window_service.h"

namespace sim {
class World;
}

namespace app {

// "Stow clicked", "1005 held for 2.0 s", "typed 0.05 into scale".
std::string DescribeDialogAction(sim::World& world, const sim::DialogActionEvent& action);

class DialogWatch {
 public:
  // After a frame: the changes of every open dialog since the last call, and its beeps.
  // The window service counts every change of what the controls show; a dialog whose count
  // is the one seen last is not looked at again, so that a frame in which nothing changed
  // costs next to nothing.
  void Observe(sim::World& world, Timeline& timeline);

 private:
  struct ControlState {
    std::string text;
    int check = 0;
    bool enabled = true, visible = true;
  };
  struct Seen {
    std::uint64_t changes = 0;  // the dialog's change count when it was looked at
    std::vector<ControlState> controls;
  };
  void Compare(sim::World& world, HWND dialog, const Seen& was, const Seen& is,
               const std::vector<sim::ControlView>& controls, Timeline& timeline) const;

  std::map<HWND, Seen> last_;
  std::optional<std::uint64_t> changes_;  // the service's change count at the last look
};

// How the timeline names a control of a dialog: its caption, an edit by the labels beside
// and above it (or its group box), else its number.
std::string ControlLabel(const std::vector<sim::ControlView>& controls, size_t index);

}  // namespace app
