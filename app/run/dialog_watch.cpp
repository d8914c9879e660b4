/*
 * Turns dialog activity into timeline lines. DescribeDialogAction words a scripted action from the
 * live control it addresses, or from the module's templates when no live one is found. Observe
 * first names dialogs that opened or closed, then explains beeps, then compares each open dialog
 * with the snapshot kept in last_ and stores a new one. Played fills typed_, which LimitedField
 * uses up when a beep is told, so an action has to be passed to Played before the Observe that
 * meets its beep. ControlLabel does the naming for live controls on all these paths.
 */
#include "app/run/dialog_watch.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "app/trace/world_view.h"
#include "sim/engine/module_registry.h"
#include "sim/engine/world.h"
#include "sim/play/dialog_actions.h"
#include "sim/world/vessel.h"

namespace app {
namespace {

using sim::ControlKind;
using sim::ControlView;

// Multi-line text on one line: its lines that hold anything, blanks run together, joined
// by " / ".
std::string OneLine(const std::string& text) {
  // Blanks are dropped at the start of a line, halved to one between words and trimmed at its end:
  // "Closest  object", an empty line and " 12 m " give "Closest object / 12 m".
  std::string out, line;
  auto flush = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // An empty line adds neither text nor separator, so " / " stands only between lines that hold
    // something.
    if (!line.empty()) out += (out.empty() ? "" : " / ") + line;
    line.clear();
  };
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      flush();
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  // The last line need not end in a newline, so it is flushed here.
  flush();
  return out;
}

// A status text with its numbers taken out: a distance that shrinks is the same news.
std::string Shape(const std::string& text) {
  // Each number becomes a single '#', sign and decimal point included: "12.5 m" and "-3 m" both
  // give "# m".
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    // A point or minus belongs to a number only when a digit follows, so the full stop that ends a
    // sentence and the hyphen between two words stay in the text.
    const bool inNumber = (text[i] == '.' || text[i] == '-') && i + 1 < text.size() &&
                          std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (!digit && !inNumber) {
      out += text[i];
    } else if (out.empty() || out.back() != '#') {
      out += '#';
    }
  }
  return out;
}

// Shared edges count as inside, so a rectangle lies inside itself.
bool Inside(const sim::DluRect& outer, const sim::DluRect& r) {
  return outer.x <= r.x && outer.y <= r.y && outer.x + outer.cx >= r.x + r.cx &&
         outer.y + outer.cy >= r.y + r.cy;
}

// Controls whose text is a caption the operator reads on them.
bool HasCaption(const ControlView& c) {
  // Reads c.form without a check: the caller has to rule out a control that has no template first,
  // as ControlLabel does.
  switch (c.form->Kind()) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox:
      return !c.text.empty();
    case ControlKind::Static:
      return !c.form->text.empty() && !c.text.empty();  // a label, not a status text
    default:
      return false;
  }
}

// A static that the dialog fills in: the module's status lines.
bool IsStatusText(const ControlView& c) {
  // The template decides, not the text shown now: a static with no text in its template stays a
  // status text whatever the module writes into it.
  return c.form && c.form->Kind() == ControlKind::Static && c.form->text.empty();
}

// The status text by the group box it sits in ("Closest object"), as the box reads now.
std::string StatusLabel(const std::vector<ControlView>& all, const ControlView& status) {
  // Finds the innermost captioned group box around the status text: a later box replaces the one
  // found so far when it lies within it. Positions come from the templates, the caption from the
  // live control.
  const ControlView* group = nullptr;
  for (const ControlView& c : all) {
    if (c.form && c.form->Kind() == ControlKind::GroupBox && !c.text.empty() &&
        Inside(c.form->rect, status.form->rect) &&
        (!group || Inside(group->form->rect, c.form->rect))) {
      group = &c;
    }
  }
  return group ? group->text : ReadableControlName(status.form->idName);
}

std::string IdLabel(const sim::ControlTemplate& form) {
  if (!form.idName.empty()) return ReadableControlName(form.idName);
  return fmt::format("control {}", form.id);
}

// The vessel being edited comes first, and the dialog's context is asked only when the window
// service names none. The result can be null, so callers check it before they take a name.
sim::Vessel* OwnerOf(sim::World& world, HWND dialog) {
  sim::WindowService& w = world.Windows();
  if (OBJHANDLE edited = w.EditedVessel(dialog)) return world.Find(edited);
  return const_cast<sim::Vessel*>(VesselOfContext(world, w.DialogContext(dialog)));
}

// What an action addresses, as the operator sees it.
struct Addressed {
  std::string label;
  bool enabled = true, visible = true;
};

// The control of a dialog that is not open yet, from the templates of the vessel's module:
// its caption there, else the name drawn from its id.
std::string TemplateLabel(sim::World& world, const sim::DialogActionEvent& a) {
  const sim::Vessel* v = world.FindByName(a.vessel);
  const sim::LoadedModule* module = v ? v->Module() : nullptr;
  if (module && module->resources) {
    for (const sim::DialogTemplate& d : module->resources->dialogs) {
      for (const sim::ControlTemplate& c : d.controls) {
        // Matches by id name only, and the first match in template order wins. A control the
        // script gives by number finds nothing here and is worded below, "1002" as "control 1002".
        if (c.idName.empty() || c.idName != a.control) continue;
        const bool captioned = c.Kind() == ControlKind::PushButton ||
                               c.Kind() == ControlKind::CheckBox ||
                               c.Kind() == ControlKind::RadioButton;
        return captioned && !c.text.empty() ? c.text : ReadableControlName(c.idName);
      }
    }
  }
  // The emptiness test is needed because all_of is true for an empty string.
  const bool number =
      !a.control.empty() && std::all_of(a.control.begin(), a.control.end(), [](char ch) {
        return std::isdigit(static_cast<unsigned char>(ch));
      });
  return number ? "control " + a.control : ReadableControlName(a.control);
}

Addressed Address(sim::World& world, const sim::DialogActionEvent& a) {
  const sim::DialogControl target = sim::FindDialogControl(world, a);
  if (target.control) {
    // ControlLabel needs the whole list and an index, not one control, because a status text is
    // named by the group box around it.
    const std::vector<ControlView> controls = world.Windows().Controls(target.dialog);
    for (size_t i = 0; i < controls.size(); ++i) {
      if (controls[i].window != target.control) continue;
      return {ControlLabel(controls, i), controls[i].enabled, controls[i].visible};
    }
  }
  // Without a live control the defaults of Addressed hold, enabled and visible, so the action is
  // not worded as refused.
  return {TemplateLabel(world, a)};
}

// Whether the control is the one the script wrote (by name or number), or the edit an
// up-down control so written steps ("IDC_PLC_ANGLE_Z" for "IDC_PLC_ANGLE_Z_STEP10").
bool Names(const ControlView& c, const std::string& written) {
  if (!c.form) return false;
  if (std::to_string(c.form->id) == written) return true;
  const std::string& id = c.form->idName;
  // The added underscore keeps one id from matching another that merely starts alike: IDC_POS1
  // matches IDC_POS1_STEP10 but not IDC_POS10.
  return !id.empty() && (written == id || written.rfind(id + "_", 0) == 0);
}

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

// Splits the id into lower-case words, drops prefix and suffix words that tell the operator
// nothing, and replaces some of the rest: IDC_VIS_SCALE_EDIT becomes idc, vis, scale, edit and
// comes out as "scale".
std::string ReadableControlName(const std::string& idName) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (size_t i = 0; i < idName.size(); ++i) {
    const char c = idName[i];
    if (c == '_' || c == ' ') {
      flush();
      continue;
    }
    // "STEP10": a number is a word of its own.
    if (!word.empty() && (std::isdigit(static_cast<unsigned char>(c)) != 0) !=
                             (std::isdigit(static_cast<unsigned char>(word.back())) != 0)) {
      flush();
    }
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  flush();
  size_t first = 0;
  if (first < words.size() && (words[first] == "idc" || words[first] == "idd")) ++first;
  // The editor pages' controls carry their page in their names.
  if (first + 1 < words.size() && (words[first] == "vis" || words[first] == "plc")) ++first;
  size_t end = words.size();
  // Dropped only while another word is left, so IDC_EDIT still reads "edit".
  if (end > first + 1 && words[end - 1] == "edit") --end;
  struct Word {
    const char* from;
    const char* to;
  };
  static constexpr Word kWords[] = {{"increase", "+"},  {"decrease", "-"}, {"plus", "+"},
                                    {"minus", "-"},     {"r", "roll"},     {"v", "vertical"},
                                    {"h", "horizontal"}};
  std::string out;
  for (size_t i = first; i < end; ++i) {
    std::string w = words[i];
    for (const Word& k : kWords) {
      // Whole words are compared, so an "r" inside a longer word is left alone.
      if (w == k.from) w = k.to;
    }
    out += (out.empty() ? "" : " ") + w;
  }
  // An id with nothing but its prefix, such as "IDC_", is given back as it came rather than as an
  // empty name.
  return out.empty() ? idName : out;
}

// The index must lie within controls. An edit falls through to its id, since its text is a value
// and would make a label that changes with each entry.
std::string ControlLabel(const std::vector<ControlView>& controls, size_t index) {
  const ControlView& c = controls[index];
  if (!c.form) return "control";
  if (HasCaption(c)) return OneLine(c.text);
  if (IsStatusText(c)) return StatusLabel(controls, c);
  return IdLabel(*c.form);
}

std::string DescribeDialogAction(sim::World& world, const sim::DialogActionEvent& a) {
  using sim::DialogVerb;
  const std::string where = a.page.empty() ? "" : fmt::format(" (editor: {})", a.page);
  // Handled before Address because a picture is worded from the page and the file alone, with no
  // control to look up.
  if (a.verb == DialogVerb::Picture) {
    return fmt::format("picture of the {} to {}", a.page.empty() ? "control dialog" : "editor page",
                       a.file.string());
  }
  // Label and state are those at the moment of the call: once a click has made the module retitle
  // its button, this would give the new caption.
  const Addressed target = Address(world, a);
  const std::string& label = target.label;
  // A disabled or hidden control takes no input: the operator's click comes to nothing.
  if (!target.enabled || !target.visible) {
    return fmt::format("refused: {} is {}{}", label, target.visible ? "disabled" : "hidden", where);
  }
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
      return a.text.empty() ? fmt::format("{} emptied{}", label, where)
                            : fmt::format("typed '{}' into {}{}", a.text, label, where);
    case DialogVerb::Spin:
      return fmt::format("{} spun {}{}", label, a.text, where);
    case DialogVerb::Picture:
      break;
  }
  return label;
}

void DialogWatch::Played(const sim::DialogActionEvent& action) {
  // Controls are kept in the order they were played and stay until LimitedField takes the vessel's
  // list.
  if (action.verb == sim::DialogVerb::Type || action.verb == sim::DialogVerb::Spin) {
    typed_[action.vessel].push_back(action.control);
  }
}

// The edit whose value the dialog answered with its beep: the one the operator typed into
// that shows something else now; else any that does.
std::string DialogWatch::LimitedField(const std::string& vessel,
                                      const std::vector<ControlView>& controls,
                                      const sim::BeepEvent& beep) {
  // The list is used up by the first beep that gets here, whether or not a field turns out to have
  // changed, so a second beep in the same frame is not matched against it. The erase also removes
  // the empty entry that operator[] makes for a vessel without one.
  const std::vector<std::string> typed = std::move(typed_[vessel]);
  typed_.erase(vessel);
  const std::pair<size_t, std::string>* changed = nullptr;
  for (const auto& edit : beep.editTexts) {
    const size_t i = edit.first;
    // Each pair holds an index into controls and the edit's text as the beep recorded it. The
    // range check covers a list that is shorter now, and an edit whose text is still the same was
    // not limited.
    if (i >= controls.size() || controls[i].text == edit.second) continue;
    const bool wasTyped = std::any_of(typed.begin(), typed.end(),
                                      [&](const std::string& t) { return Names(controls[i], t); });
    if (wasTyped) {
      changed = &edit;
      break;
    }
    // Remembers the first changed edit as a fallback, while the loop goes on looking for one the
    // operator typed into.
    if (!changed) changed = &edit;
  }
  if (!changed) return "beep";
  const std::string was = changed->second.empty() ? "(empty)" : changed->second;
  return fmt::format("beep: {} {} limited to {}", ControlLabel(controls, changed->first), was,
                     controls[changed->first].text);
}

// A dialog is named as it reads once open (the module may retitle it), and by that same
// name when it closes.
void DialogWatch::ObserveOpenAndClose(sim::World& world, Timeline& timeline) {
  sim::WindowService& w = world.Windows();
  if (w.DialogEvents().empty()) return;  // most frames: no list taken
  for (const sim::DialogEvent& d : w.TakeDialogEvents()) {
    auto known = open_.find(d.window);
    // A closing dialog with no stored name is named on the spot, so its line still has a caption.
    if (d.opened || known == open_.end()) {
      const std::string caption = w.Text(d.window).value_or(d.caption);
      const sim::Vessel* owner = OwnerOf(world, d.window);
      if (!owner) owner = VesselOfContext(world, d.context);
      Opened name{caption.empty() ? fmt::format("dialog {}", d.resourceId)
                                  : fmt::format("dialog \"{}\"", caption),
                  owner ? owner->Name() : ""};
      // Replaces a name left under the same handle, so a window handle used again does not carry
      // the earlier dialog's name.
      known = open_.insert_or_assign(d.window, std::move(name)).first;
    }
    timeline.Add(d.simt, known->second.vessel,
                 fmt::format("{} {}", known->second.caption, d.opened ? "opened" : "closed"));
    // Erased after the line is added, because the line reads its caption and vessel through known.
    if (!d.opened) open_.erase(known);
  }
}

void DialogWatch::Observe(sim::World& world, Timeline& timeline) {
  ObserveOpenAndClose(world, timeline);
  sim::WindowService& w = world.Windows();
  // changes_ is empty before the first look and so equals no count, which lets the first call
  // through to take its snapshots.
  if (changes_ == w.ChangeCount() && w.Beeps().empty()) return;
  changes_ = w.ChangeCount();
  const std::vector<HWND> open = w.OpenDialogs();
  auto isOpen = [&](HWND dialog) {
    return std::find(open.begin(), open.end(), dialog) != open.end();
  };
  for (const sim::BeepEvent& beep : w.TakeBeeps()) {
    std::string what = "beep";
    std::string vessel;
    // A beep whose dialog has closed since is told as a plain "beep" with no vessel, as its
    // controls are no longer there to compare.
    if (isOpen(beep.dialog)) {
      if (sim::Vessel* owner = OwnerOf(world, beep.dialog)) vessel = owner->Name();
      what = LimitedField(vessel, w.Controls(beep.dialog), beep);
    }
    timeline.Add(beep.simt, vessel, what);
  }
  // Changes are told dialog by dialog in the order of their handles.
  std::vector<HWND> byHandle = open;
  // std::less gives pointers a total order, which a bare < does not promise for unrelated handles.
  std::sort(byHandle.begin(), byHandle.end(), std::less<HWND>());
  std::map<HWND, Seen> seen;
  for (HWND dialog : byHandle) {
    const std::uint64_t changes = w.ChangeCount(dialog);
    const auto before = last_.find(dialog);
    if (before != last_.end() && before->second.changes == changes) {
      // Moving out of last_ is fine here because the whole map is replaced after the loop. Dialogs
      // that are no longer open are not carried over and drop out with it.
      seen.emplace(dialog, std::move(before->second));
      continue;
    }
    const std::vector<ControlView> controls = w.Controls(dialog);
    Seen is{changes, {}};
    is.controls.reserve(controls.size());
    for (const ControlView& c : controls) {
      is.controls.push_back({c.text, c.check, c.enabled, c.visible});
    }
    // Compare pairs controls by index, so both snapshots need the same number. A dialog seen for
    // the first time, or one whose number of controls changed, yields no lines and just sets a new
    // baseline.
    if (before != last_.end() && before->second.controls.size() == is.controls.size()) {
      Compare(world, dialog, before->second, is, controls, timeline);
    }
    seen.emplace(dialog, std::move(is));
  }
  last_ = std::move(seen);
}

// Expects before, now and controls to run in parallel, index for index, which Observe ensures
// before the call.
void DialogWatch::Compare(sim::World& world, HWND dialog, const Seen& before, const Seen& now,
                          const std::vector<ControlView>& controls, Timeline& timeline) const {
  sim::Vessel* owner = OwnerOf(world, dialog);
  const std::string vessel = owner ? owner->Name() : "";
  std::vector<std::string> enabled, disabled, lines;
  for (size_t i = 0; i < now.controls.size(); ++i) {
    const ControlState& was = before.controls[i];
    const ControlState& is = now.controls[i];
    const ControlKind kind = controls[i].form ? controls[i].form->Kind() : ControlKind::Other;
    if (IsStatusText(controls[i])) {
      // The module refreshes its status lines every frame: told when they say something
      // else, not when a number in them changes.
      if (Shape(OneLine(was.text)) != Shape(OneLine(is.text))) {
        // "Range 12.5 m" turning into "Range 12.4 m" has the shape "Range # m" both times and does
        // not get here, while "Range 12.4 m" turning into "Docked" does.
        const std::string text = OneLine(is.text);
        lines.push_back(text.empty() ? fmt::format("{} status cleared", ControlLabel(controls, i))
                                     : fmt::format("{}: {}", ControlLabel(controls, i), text));
      }
    } else if (was.text != is.text && kind != ControlKind::Edit && !was.text.empty() &&
               !is.text.empty()) {
      // Reached by captions that go from one text to another. Edits are left out, and so is a text
      // that appears from nothing or vanishes.
      lines.push_back(fmt::format("{} became {}", OneLine(was.text), OneLine(is.text)));
    }
    if (was.check != is.check &&
        (kind == ControlKind::CheckBox || kind == ControlKind::RadioButton)) {
      lines.push_back(fmt::format("{} {}", ControlLabel(controls, i),
                                  is.check == BST_CHECKED ? "ticked" : "unticked"));
    }
    // Up-down controls and labels are enabled with the edits beside them.
    const bool follower =
        kind == ControlKind::UpDown || (kind == ControlKind::Static && !IsStatusText(controls[i]));
    if (was.visible != is.visible && kind != ControlKind::UpDown) {
      lines.push_back(
          fmt::format("{} {}", ControlLabel(controls, i), is.visible ? "shown" : "hidden"));
    }
    // Gathered by name instead of told one by one, so that a module switching a whole panel gives
    // one line for all of it.
    if (was.enabled != is.enabled && !follower)
      (is.enabled ? enabled : disabled).push_back(ControlLabel(controls, i));
  }
  if (!enabled.empty()) lines.push_back("enabled: " + Join(enabled));
  if (!disabled.empty()) lines.push_back("disabled: " + Join(disabled));
  const double time = world.SimTime();
  // All lines of one comparison carry the same time and go to the full timeline only, unlike the
  // beeps and the openings and closings.
  for (const std::string& line : lines) timeline.Add(time, vessel, line, Detail::FullOnly);
}

}  // namespace app
