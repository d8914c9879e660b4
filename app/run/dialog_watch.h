// The timeline's view of the dialogs: what the operator did to them ("Stow clicked",
// "refused: Stowed is disabled"), the dialogs opened and closed, their beeps ("beep: scale
// 0.05 limited to 0.10"), and in the full timeline what changed in them from one frame to
// the next ("Grapple became Purge", "disabled: Stow, wrist roll +"). It only reads the
// window service's records and the controls' state; nothing it does reaches a dialog or
// the module.
//
// A control is named by its caption where it has one, else by a readable name drawn from
// its id ("wrist roll +" for IDC_WRIST_R_INCREASE); the status text by its group box.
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

// "Stow clicked", "shoulder + held for 2.0 s", "typed '0.05' into scale", "refused: Stowed
// is disabled".
std::string DescribeDialogAction(sim::World& world, const sim::DialogActionEvent& action);

class DialogWatch {
 public:
  // An action of the script, as it is played: a value typed or spun is the one a beep
  // that follows answers.
  void Played(const sim::DialogActionEvent& action);
  // After a frame: the dialogs opened and closed in it, their beeps, and the changes of
  // every open dialog since the last call. The window service counts every change of what
  // the controls show; a dialog whose count is the one seen last is not looked at again,
  // so that a frame in which nothing changed costs next to nothing.
  void Observe(sim::World& world, Timeline& timeline);
  // Whether Observe would find nothing: no dialog opened or closed, no control changed, no
  // beep since the last look (most frames).
  bool Quiet(const sim::WindowService& w) const {
    return w.DialogEvents().empty() && changes_ == w.ChangeCount() && w.Beeps().empty();
  }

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
  struct Opened {
    std::string caption, vessel;
  };
  void ObserveOpenAndClose(sim::World& world, Timeline& timeline);
  std::string LimitedField(const std::string& vessel, const std::vector<sim::ControlView>& controls,
                           const sim::BeepEvent& beep);
  void Compare(sim::World& world, HWND dialog, const Seen& was, const Seen& is,
               const std::vector<sim::ControlView>& controls, Timeline& timeline) const;

  std::map<HWND, Seen> last_;
  std::optional<std::uint64_t> changes_;  // the service's change count at the last look
  std::map<HWND, Opened> open_;           // as each dialog was named when it opened
  // The controls the operator typed into or spun, by vessel, as the script names them.
  std::map<std::string, std::vector<std::string>> typed_;
};

// How the timeline names a control of a dialog: its caption, else a readable name drawn
// from its id, else its number.
std::string ControlLabel(const std::vector<sim::ControlView>& controls, size_t index);

// "IDC_WRIST_R_INCREASE" as "wrist roll +", "IDC_PLC_BEGIN_X_STEP10" as "begin x step 10".
std::string ReadableControlName(const std::string& idName);

}  // namespace app
