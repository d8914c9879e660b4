#include "app/run/dialog_watch.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "app/trace/world_view.h"
#include "sim/base/text_util.h"
#include "sim/engine/world.h"
#include "sim/play/dialog_actions.h"
#include "sim/world/vessel.h"

namespace app {
namespace {

using sim::ControlKind;
using sim::ControlView;

// A caption up to its first comma, for a label ("Parking position, % of path").
std::string Short(const std::string& caption) { return caption.substr(0, caption.find(',')); }

// Multi-line text on one line.
std::string OneLine(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    out += text[i] == '\n' ? std::string(" / ") : std::string(1, text[i]);
  }
  return out;
}

constexpr int kNearDlu = 12;  // dialog units

bool IsLabel(const ControlView& c) {
  return c.form && c.form->Kind() == ControlKind::Static && !c.text.empty();
}

bool Inside(const sim::DluRect& outer, const sim::DluRect& r) {
  return outer.x <= r.x && outer.y <= r.y && outer.x + outer.cx >= r.x + r.cx &&
         outer.y + outer.cy >= r.y + r.cy;
}

// The column head of an edit: a label just above it, or the head of the edit right above
// it in the same column.
const ControlView* ColumnHead(const std::vector<ControlView>& all, const sim::DluRect& r,
                              int depth) {
  const ControlView* head = nullptr;
  const ControlView* editAbove = nullptr;
  for (const ControlView& c : all) {
    if (!c.form) continue;
    const sim::DluRect& o = c.form->rect;
    if (o.y + o.cy > r.y || r.y - (o.y + o.cy) > kNearDlu * 3) continue;
    if (IsLabel(c) && r.y - (o.y + o.cy) <= kNearDlu && o.x < r.x + r.cx && o.x + o.cx > r.x &&
        (!head || o.y > head->form->rect.y)) {
      head = &c;
    }
    if (c.form->Kind() == ControlKind::Edit && std::abs(o.x - r.x) <= 1 &&
        (!editAbove || o.y > editAbove->form->rect.y)) {
      editAbove = &c;
    }
  }
  if (head || !editAbove || depth > 8) return head;
  return ColumnHead(all, editAbove->form->rect, depth + 1);
}

std::string EditLabel(const std::vector<ControlView>& all, const ControlView& edit) {
  const sim::DluRect& r = edit.form->rect;
  const ControlView* group = nullptr;
  for (const ControlView& c : all) {
    if (c.form && c.form->Kind() == ControlKind::GroupBox && Inside(c.form->rect, r) &&
        (!group || Inside(group->form->rect, c.form->rect))) {
      group = &c;
    }
  }
  // The row label: the nearest label to the left on the edit's row, in the same group box.
  const ControlView* left = nullptr;
  for (const ControlView& c : all) {
    if (!IsLabel(c)) continue;
    const sim::DluRect& o = c.form->rect;
    if (group && !Inside(group->form->rect, o)) continue;
    if (o.x + o.cx <= r.x + 1 && std::abs((o.y + o.cy / 2) - (r.y + r.cy / 2)) <= r.cy / 2 &&
        (!left || o.x > left->form->rect.x)) {
      left = &c;
    }
  }
  const ControlView* above = ColumnHead(all, r, 0);
  std::string label;
  if (left) label = Short(left->text);
  if (above) label += (label.empty() ? "" : " ") + Short(above->text);
  if (label.empty() && group) label = Short(group->text);
  return label.empty() ? std::to_string(edit.form->id) : sim::ToLower(label);
}

sim::Vessel* OwnerOf(sim::World& world, HWND dialog) {
  sim::WindowService& w = world.Windows();
  if (OBJHANDLE edited = w.EditedVessel(dialog)) return world.Find(edited);
  return const_cast<sim::Vessel*>(VesselOfContext(world, w.DialogContext(dialog)));
}

}  // namespace

std::string ControlLabel(const std::vector<ControlView>& controls, size_t index) {
  const ControlView& c = controls[index];
  if (!c.form) return "?";
  if (c.form->Kind() == ControlKind::Edit) return EditLabel(controls, c);
  const std::string text = OneLine(c.text);
  if (!text.empty()) return text;
  // An image button has no caption: its id as the resource script names it.
  return c.form->idName.empty() ? std::to_string(c.form->id) : c.form->idName;
}

// The label of the control an action addresses; the control as written while its dialog
// is not open.
std::string ActionLabel(sim::World& world, const sim::DialogActionEvent& a) {
  const sim::DialogControl target = sim::FindDialogControl(world, a);
  if (!target.control) return a.control;
  const std::vector<ControlView> controls = world.Windows().Controls(target.dialog);
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].window == target.control) return ControlLabel(controls, i);
  }
  return a.control;
}

std::string DescribeDialogAction(sim::World& world, const sim::DialogActionEvent& a) {
  using sim::DialogVerb;
  const std::string label = ActionLabel(world, a);
  const std::string where = a.page.empty() ? "" : fmt::format(" (editor: {})", a.page);
  switch (a.verb) {
    case DialogVerb::Click:
      return label + " clicked" + where;
    case DialogVerb::Hold:
      return fmt::format("{} held for {:.1f} s{}", label, a.seconds, where);
    case DialogVerb::Tick:
      return label + " ticked" + where;
    case DialogVerb::Untick:
      return label + " unticked" + where;
    case DialogVerb::Select:
      return fmt::format("{} selected in {}{}", a.text, label, where);
    case DialogVerb::Type:
      return fmt::format("typed '{}' into {}{}", a.text, label, where);
    case DialogVerb::Spin:
      return fmt::format("{} spun {}{}", label, a.text, where);
    case DialogVerb::Picture:
      return fmt::format("picture of the {} to {}",
                         a.page.empty() ? "control dialog" : "editor page", a.file.string());
  }
  return label;
}

void DialogWatch::Observe(sim::World& world, Timeline& timeline) {
  sim::WindowService& w = world.Windows();
  if (changes_ == w.ChangeCount() && w.Beeps().empty()) return;
  changes_ = w.ChangeCount();
  const std::vector<HWND> open = w.OpenDialogs();
  auto isOpen = [&](HWND dialog) {
    return std::find(open.begin(), open.end(), dialog) != open.end();
  };
  for (const sim::BeepEvent& beep : w.TakeBeeps()) {
    std::string what = "beep";
    std::string vessel;
    if (isOpen(beep.dialog)) {
      if (sim::Vessel* owner = OwnerOf(world, beep.dialog)) vessel = owner->Name();
      const std::vector<ControlView> controls = w.Controls(beep.dialog);
      // The edit whose value the dialog answered: it shows something else now.
      for (const auto& [i, text] : beep.editTexts) {
        if (i < controls.size() && controls[i].text != text) {
          what = fmt::format("beep: {} {} limited to {}", ControlLabel(controls, i), text,
                             controls[i].text);
          break;
        }
      }
    }
    timeline.Add(beep.simt, vessel, what);
  }
  // Changes are told dialog by dialog in the order of their handles.
  std::vector<HWND> byHandle = open;
  std::sort(byHandle.begin(), byHandle.end(), std::less<HWND>());
  std::map<HWND, Seen> seen;
  for (HWND dialog : byHandle) {
    const std::uint64_t changes = w.ChangeCount(dialog);
    const auto before = last_.find(dialog);
    if (before != last_.end() && before->second.changes == changes) {
      seen.emplace(dialog, std::move(before->second));
      continue;
    }
    const std::vector<ControlView> controls = w.Controls(dialog);
    Seen is{changes, {}};
    is.controls.reserve(controls.size());
    for (const ControlView& c : controls) {
      is.controls.push_back({c.text, c.check, c.enabled, c.visible});
    }
    if (before != last_.end() && before->second.controls.size() == is.controls.size()) {
      Compare(world, dialog, before->second, is, controls, timeline);
    }
    seen.emplace(dialog, std::move(is));
  }
  last_ = std::move(seen);
}

void DialogWatch::Compare(sim::World& world, HWND dialog, const Seen& was, const Seen& is,
                          const std::vector<ControlView>& controls, Timeline& timeline) const {
  sim::Vessel* owner = OwnerOf(world, dialog);
  const std::string vessel = owner ? owner->Name() : "";
  std::vector<std::string> enabled, disabled, lines;
  for (size_t i = 0; i < is.controls.size(); ++i) {
    const ControlState& a = was.controls[i];
    const ControlState& b = is.controls[i];
    const ControlKind kind = controls[i].form ? controls[i].form->Kind() : ControlKind::Other;
    // A status text follows what the module tells the timeline itself (the closest
    // object, a grapple): only its first text is told, not every refresh.
    const bool refreshedStatus = kind == ControlKind::Static && !a.text.empty();
    if (a.text != b.text && kind != ControlKind::Edit && !refreshedStatus) {
      lines.push_back(a.text.empty()
                          ? fmt::format("{} {} reads {}",
                                        kind == ControlKind::Static ? "status" : "text",
                                        controls[i].form->id, OneLine(b.text))
                          : fmt::format("{} became {}", OneLine(a.text), OneLine(b.text)));
    }
    if (a.check != b.check && (kind == ControlKind::CheckBox || kind == ControlKind::RadioButton)) {
      lines.push_back(fmt::format("{} {}", ControlLabel(controls, i),
                                  b.check == BST_CHECKED ? "ticked" : "unticked"));
    }
    if (a.visible != b.visible) {
      lines.push_back(
          fmt::format("{} {}", ControlLabel(controls, i), b.visible ? "shown" : "hidden"));
    }
    if (a.enabled != b.enabled)
      (b.enabled ? enabled : disabled).push_back(ControlLabel(controls, i));
  }
  auto join = [](const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
  };
  if (!enabled.empty()) lines.push_back("enabled: " + join(enabled));
  if (!disabled.empty()) lines.push_back("disabled: " + join(disabled));
  const double now = world.SimTime();
  for (const std::string& line : lines) timeline.Add(now, vessel, line);
}

}  // namespace app
