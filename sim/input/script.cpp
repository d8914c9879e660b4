/*
 * Turns the text of a timeline script into a list of timed events, and some of its parts back into
 * text. ParseScript cuts the text into lines and reads the time and verb; a LineParser then takes
 * the remaining words from left to right, each helper moving a shared view past what it has read.
 * Run settings go into their own fields of the script instead of the event list. The first bad
 * line ends the parse with an InputError that carries file and line, so no partial script is
 * returned. LoadScript adds a clearer error for a scenario given by mistake.
 */
#include "sim/input/script.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"
#include "sim/base/text_util.h"
#include "sim/input/did_you_mean.h"

namespace sim {
namespace {

// Counted on the raw line before trimming: 4096 bytes pass, 4097 fail.
constexpr size_t kMaxLineLength = 4096;
// Also keeps the mode well inside int, since it is read as a double and then cast.
constexpr int kMaxMfdMode = 1000;

// Used for suggestions and listings in error messages; LineParser::Action does its own
// comparisons. A new verb has to be added in both places.
const std::vector<std::string> kVerbs = {"key",   "hold",   "manual", "focus", "save",
                                         "print", "delete", "create", "hud",   "view",
                                         "mfd",   "dialog", "editor", "thrust"};
// The last three take a signed level; the others name one direction and refuse a negative level.
const std::vector<std::string> kGroups = {
    "pitchup", "pitchdown", "yawleft", "yawright", "bankleft", "bankright", "pitch", "yaw", "bank"};
const std::vector<std::string> kDialogActions = {"click",  "hold", "tick", "untick",
                                                 "select", "type", "spin", "png"};

std::string Listed(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Splits off the first blank-separated word of s.
std::string_view NextWord(std::string_view& s) {
  // The word is a view into the script text, not a copy. " hold  G 2" yields "hold" and leaves "G
  // 2". At the end of the line the word is empty, which callers report as missing.
  s = Trim(s);
  size_t end = 0;
  while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
  std::string_view word = s.substr(0, end);
  // Trimmed again so that rest.empty() means nothing but blanks is left, which NoMore and the file
  // name checks rely on.
  s = Trim(s.substr(end));
  return word;
}

// Text shown back in a message: cut, and without control characters.
std::string Shown(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 40)) {
    out += std::iscntrl(static_cast<unsigned char>(c)) ? '?' : c;
  }
  // Exactly 40 characters are shown whole; from 41 on, the first 40 are followed by dots.
  if (s.size() > 40) out += "...";
  return out;
}

// Reads the arguments of one line. Methods that take the rest by reference advance the caller's
// view; those that take it by value finish the line themselves. Each either returns a complete
// value or throws through Fail, so callers need no error checks.
class LineParser {
 public:
  LineParser(const std::string& file, int line) : file_(file), line_(line) {}

  // Being noreturn, it may end a function that returns a value, as in Chord and Action.
  [[noreturn]] void Fail(const std::string& what) const {
    throw InputError(Diagnostic{file_, line_, what});
  }

  double Number(std::string_view word, const char* what) const {
    if (word.empty()) Fail(fmt::format("missing {}", what));
    double value = 0;
    const char* end = word.data() + word.size();
    // from_chars does not depend on the locale, so the decimal sign is a point everywhere. The
    // whole word must be used up: "1.5x" fails because ptr stops at the x. "inf" and "nan" do
    // parse and are caught by isfinite.
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
      Fail(fmt::format("bad number '{}' for {}", Shown(word), what));
    }
    return value;
  }

  double Duration(std::string_view word) const {
    const double s = Number(word, "duration (s)");
    // Negative and zero durations get separate messages; -0 counts as zero.
    if (s < 0) Fail(fmt::format("negative duration {:g} s", s));
    if (s == 0) Fail("duration must be above 0 s");
    return s;
  }

  KeyChord Chord(std::string_view word) const {
    if (word.empty()) Fail("missing key name");
    // The parse only says that the chord failed, so the loop below walks the parts again to name
    // the wrong one in the message.
    std::optional<KeyChord> chord = ParseKeyChord(word);
    if (chord) return *chord;
    // The part of a chord that names no key.
    std::string_view part = word;
    // For "CTRL+FOO", CTRL is known and skipped, then FOO is not, so FOO is reported and compared
    // with the known names.
    for (std::string_view rest = word; !rest.empty();) {
      const size_t plus = rest.find('+');
      const std::string_view one = rest.substr(0, plus);
      if (!KeyCodeFromName(one)) {
        part = one;
        break;
      }
      rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus + 1);
    }
    if (part.empty()) Fail(fmt::format("'{}' is missing a key after its '+'", Shown(word)));
    Fail(fmt::format("unknown key '{}'{}", Shown(part), DidYouMean(part, KeyNames())));
  }

  // A vessel name: in double quotes (it may hold blanks), else one word.
  std::string Name(std::string_view& rest, const char* what) const {
    rest = Trim(rest);
    if (rest.empty()) Fail(fmt::format("missing {}", what));
    // An unquoted name ends at the first blank, because more arguments may follow it.
    if (rest.front() != '"') return std::string(NextWord(rest));
    const size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) Fail(fmt::format("{} without its closing '\"'", what));
    // In "My Ship" with its quotes, close is 8 and the name is the 7 characters from index 1.
    // Blanks just inside the quotes are dropped, so a quoted blank counts as missing.
    std::string name(Trim(rest.substr(1, close - 1)));
    if (name.empty()) Fail(fmt::format("missing {}", what));
    rest = Trim(rest.substr(close + 1));
    return name;
  }

  // The rest of the line names one vessel, quoted or not.
  std::string WholeName(std::string_view rest, const char* what) const {
    // Unlike Name, an unquoted name here may hold blanks: "focus My Ship" names My Ship, since
    // nothing else can follow on the line.
    if (!rest.empty() && rest.front() == '"') {
      std::string name = Name(rest, what);
      NoMore(rest);
      return name;
    }
    if (rest.empty()) Fail(fmt::format("missing {}", what));
    return std::string(rest);
  }

  CreateEvent Create(std::string_view& rest) const {
    CreateEvent e;
    e.vessel = Name(rest, "name of the new vessel");
    e.className = std::string(NextWord(rest));
    if (e.className.empty()) Fail("missing vessel class");
    // The fixed word guards the order of arguments: a forgotten class or an unquoted name with a
    // blank usually shows up here, before any coordinate is read.
    if (ToLower(NextWord(rest)) != "near") {
      Fail("expected 'near' after the class (create NAME CLASS near OTHER X Y Z)");
    }
    e.near = Name(rest, "vessel to create it near");
    // One statement per coordinate fixes the order in which the words are taken. Negative offsets
    // are allowed.
    e.offset.x = Number(NextWord(rest), "x (m)");
    e.offset.y = Number(NextWord(rest), "y (m)");
    e.offset.z = Number(NextWord(rest), "z (m)");
    return e;
  }

  // Called after the last argument so that extra words are an error instead of being silently
  // ignored. Expects a trimmed view, as NextWord leaves it.
  void NoMore(std::string_view rest) const {
    if (!rest.empty()) Fail(fmt::format("unexpected '{}' at the end of the line", Shown(rest)));
  }

  ManualEvent Manual(std::string_view& rest) const {
    const std::string_view groupWord = NextWord(rest);
    if (groupWord.empty()) Fail("missing manual control group");
    const std::string group = ToLower(groupWord);
    ManualEvent e;
    // Level and duration are read before the group is checked, so a missing level is reported
    // ahead of an unknown group.
    e.level = Number(NextWord(rest), "level");
    e.seconds = Duration(NextWord(rest));
    struct Signed {
      const char* name;
      THGROUP_TYPE positive, negative;
    };
    // Positive levels pitch up, yaw right and bank right.
    static constexpr Signed kSigned[] = {
        {"pitch", THGROUP_ATT_PITCHUP, THGROUP_ATT_PITCHDOWN},
        {"yaw", THGROUP_ATT_YAWRIGHT, THGROUP_ATT_YAWLEFT},
        {"bank", THGROUP_ATT_BANKRIGHT, THGROUP_ATT_BANKLEFT},
    };
    for (const Signed& s : kSigned) {
      if (group != s.name) continue;
      // "manual pitch -0.5 2" gives group PITCHDOWN, cleared PITCHUP and level 0.5. A level of 0
      // takes the positive side.
      e.group = e.level >= 0 ? s.positive : s.negative;
      e.cleared = e.level >= 0 ? s.negative : s.positive;
      e.level = std::fabs(e.level);
      return e;
    }
    // Relies on the six attitude groups having consecutive enum values from PITCHUP to BANKRIGHT.
    for (int g = THGROUP_ATT_PITCHUP; g <= THGROUP_ATT_BANKRIGHT; ++g) {
      const THGROUP_TYPE type = static_cast<THGROUP_TYPE>(g);
      if (group != ManualGroupNameOf(type)) continue;
      if (e.level < 0) {
        Fail(fmt::format("negative level {:g} for {} (a signed level needs pitch, yaw or bank)",
                         e.level, group));
      }
      e.group = type;
      return e;
    }
    const std::string near = DidYouMean(groupWord, kGroups);
    Fail(fmt::format("unknown manual control group '{}'{}", Shown(groupWord),
                     near.empty() ? " (" + Listed(kGroups) + ")" : near));
  }

  // Matches the verb without regard to case and builds its event. Branches that read a fixed
  // number of words end with NoMore, here or in their helper; those for names, files and print
  // text take the rest of the line.
  ScriptAction Action(std::string_view verbWord, std::string_view rest) const {
    const std::string verb = ToLower(verbWord);
    if (verb == "key") {
      KeyPressEvent e{Chord(NextWord(rest))};
      NoMore(rest);
      return e;
    }
    if (verb == "hold") {
      KeyHoldEvent e;
      e.chord = Chord(NextWord(rest));
      e.seconds = Duration(NextWord(rest));
      NoMore(rest);
      return e;
    }
    if (verb == "manual") {
      ManualEvent e = Manual(rest);
      NoMore(rest);
      return e;
    }
    if (verb == "focus") return FocusEvent{WholeName(rest, "vessel name")};
    if (verb == "save") {
      if (rest.empty()) Fail("missing file name");
      // The path is everything left on the line, blanks included; quotes are not removed.
      return SaveEvent{std::filesystem::path(std::string(rest))};
    }
    // Empty text is accepted, so "print" alone is a valid event.
    if (verb == "print") return PrintEvent{std::string(rest)};
    if (verb == "delete") return DeleteEvent{WholeName(rest, "vessel name")};
    if (verb == "create") {
      CreateEvent e = Create(rest);
      NoMore(rest);
      return e;
    }
    if (verb == "hud") return Hud(rest);
    if (verb == "view") {
      ViewEvent e;
      e.azimuthDeg = Angle(NextWord(rest), "azimuth");
      e.elevationDeg = Angle(NextWord(rest), "elevation");
      NoMore(rest);
      return e;
    }
    if (verb == "mfd") return Mfd(rest);
    if (verb == "dialog" || verb == "editor") return Dialog(verb == "editor", rest);
    if (verb == "thrust") {
      ThrustEvent e = Thrust(rest);
      NoMore(rest);
      return e;
    }
    const std::string near = DidYouMean(verbWord, kVerbs);
    Fail(fmt::format("unknown verb '{}'{}", Shown(verbWord),
                     near.empty() ? " (" + Listed(kVerbs) + ")" : near));
  }

  // "hud on", "hud off", "hud png FILE".
  ScriptAction Hud(std::string_view rest) const {
    // An empty word is kept apart below, so "hud" alone says what is missing instead of calling an
    // empty word unknown.
    const std::string what = ToLower(NextWord(rest));
    if (what == "on" || what == "off") {
      NoMore(rest);
      return HudEvent{what == "on"};
    }
    if (what == "png") {
      if (rest.empty()) Fail("missing file name after 'hud png'");
      return HudPictureEvent{std::filesystem::path(std::string(rest))};
    }
    const std::string near = DidYouMean(what, {"on", "off", "png"});
    Fail(what.empty() ? "missing 'on', 'off' or 'png FILE' after 'hud'"
                      : fmt::format("unknown 'hud {}'{}", Shown(what),
                                    near.empty() ? " (on, off, png FILE)" : near));
  }

  // "mfd left 3", "mfd right 0".
  ScriptAction Mfd(std::string_view rest) const {
    const std::string side = ToLower(NextWord(rest));
    MfdEvent e;
    if (side == "left") {
      e.mfd = MFD_LEFT;
    } else if (side == "right") {
      e.mfd = MFD_RIGHT;
    } else {
      const std::string near = DidYouMean(side, {"left", "right"});
      Fail(side.empty() ? "missing 'left' or 'right' after 'mfd'"
                        : fmt::format("unknown display '{}'{}", Shown(side),
                                      near.empty() ? " (left, right)" : near));
    }
    const double mode = Number(NextWord(rest), "MFD mode");
    // Checked as a double before the cast: "3" and "3.0" pass as mode 3, while 2.5, -1 and 1001
    // fail.
    if (mode < 0 || mode > kMaxMfdMode || mode != std::floor(mode)) {
      Fail(fmt::format("MFD mode {:g} is not a whole number from 0 to {}", mode, kMaxMfdMode));
    }
    e.mode = static_cast<int>(mode);
    NoMore(rest);
    return e;
  }

  double Angle(std::string_view word, const char* what) const {
    const double deg = Number(word, what);
    // Both signs are accepted and exactly 360 still passes.
    if (std::fabs(deg) > 360.0) Fail(fmt::format("{} {:g} deg is past 360 deg", what, deg));
    return deg;
  }

  ThrustEvent Thrust(std::string_view& rest) const {
    ThrustEvent e;
    e.vessel = Name(rest, "vessel name");
    const std::string_view indexWord = NextWord(rest);
    const double index = Number(indexWord, "thruster index");
    // The upper bound keeps the cast to int defined for any finite number typed.
    if (index < 0 || index != std::floor(index) || index > 1e6) {
      Fail(fmt::format("thruster index '{}' is not a whole number from 0", Shown(indexWord)));
    }
    e.index = static_cast<int>(index);
    e.level = Number(NextWord(rest), "level");
    // A single thruster takes 0 to 1 with both ends included, whereas the level in Manual has no
    // upper bound here.
    if (e.level < 0 || e.level > 1)
      Fail(fmt::format("thruster level {:g} outside 0 to 1", e.level));
    e.seconds = Duration(NextWord(rest));
    return e;
  }

  // "dialog VESSEL ACTION ..." or "editor VESSEL PAGE ACTION ...".
  DialogActionEvent Dialog(bool editor, std::string_view rest) const {
    DialogActionEvent e;
    // Vessel and page are one word each. TakesFreeText skips the same words to find the action, so
    // a change to their order or form must be made there too.
    e.vessel = std::string(NextWord(rest));
    if (e.vessel.empty()) Fail("missing vessel name");
    if (editor) {
      e.page = std::string(NextWord(rest));
      if (e.page.empty()) Fail("missing the editor page (its name's first word or its number)");
    }
    const std::string action = ToLower(NextWord(rest));
    struct Verb {
      const char* name;
      DialogVerb verb;
    };
    // Hides the outer kVerbs inside this function. Its names must match kDialogActions, which
    // supplies the error texts.
    static constexpr Verb kVerbs[] = {
        {"click", DialogVerb::Click},   {"hold", DialogVerb::Hold},     {"tick", DialogVerb::Tick},
        {"untick", DialogVerb::Untick}, {"select", DialogVerb::Select}, {"type", DialogVerb::Type},
        {"spin", DialogVerb::Spin},     {"png", DialogVerb::Picture}};
    const Verb* found = nullptr;
    for (const Verb& v : kVerbs) {
      if (action == v.name) found = &v;
    }
    if (!found) {
      const std::string near = DidYouMean(action, kDialogActions);
      Fail(action.empty() ? "missing the dialog action (" + Listed(kDialogActions) + ")"
                          : fmt::format("unknown dialog action '{}'{}", Shown(action),
                                        near.empty() ? " (" + Listed(kDialogActions) + ")" : near));
    }
    e.verb = found->verb;
    // Handled before the control is read, because a picture shows no single control: the word
    // after 'png' already belongs to the file name.
    if (e.verb == DialogVerb::Picture) {
      if (rest.empty()) Fail("missing file name after 'png'");
      e.file = std::filesystem::path(std::string(rest));
      return e;
    }
    e.control = std::string(NextWord(rest));
    if (e.control.empty()) Fail(fmt::format("missing the control after '{}'", action));
    switch (e.verb) {
      case DialogVerb::Hold:
        e.seconds = Duration(NextWord(rest));
        NoMore(rest);
        break;
      case DialogVerb::Select:
        if (rest.empty()) Fail("missing the item to select");
        e.text = std::string(rest);
        break;
      case DialogVerb::Type:
        // Empty text is allowed for type, unlike select, which needs an item.
        e.text = std::string(rest);
        break;
      case DialogVerb::Spin:
        e.text = ToLower(NextWord(rest));
        if (e.text != "up" && e.text != "down") Fail("a spin goes 'up' or 'down'");
        NoMore(rest);
        break;
      default:
        // Click, tick and untick need nothing beyond the control.
        NoMore(rest);
        break;
    }
    return e;
  }

  // The value of a "duration" or "dt" setting: seconds above 0; a step also as "1/N" (or
  // any "A/B"), which gives exactly the double 1.0 / N that --dt's default is made of.
  double SettingValue(std::string_view rest, bool step) const {
    const std::string_view word = NextWord(rest);
    NoMore(rest);
    const char* what = step ? "step (s)" : "duration (s)";
    // Only a step may be a fraction. For a duration the slash is not looked for, so "1/2" fails in
    // Number as a bad number.
    const size_t slash = step ? word.find('/') : std::string_view::npos;
    double value = Number(word.substr(0, slash), what);
    if (slash != std::string_view::npos) {
      const double under = Number(word.substr(slash + 1), what);
      // "1/60" gives 1.0 / 60. A zero divisor gives 0, which the next check refuses with the
      // ordinary message.
      value = under != 0 ? value / under : 0.0;
    }
    // The quotient needs its own finite check, since two finite numbers such as 1e300/1e-300 can
    // overflow.
    if (!(value > 0) || !std::isfinite(value)) {
      Fail(fmt::format("the {} must be above 0 s, not '{}'", step ? "step" : "duration",
                       Shown(word)));
    }
    return value;
  }

  static const char* ManualGroupNameOf(THGROUP_TYPE g) {
    // A group without a name becomes "", which equals no typed group; comparing a std::string with
    // a null pointer would be undefined.
    const char* name = ManualGroupName(g);
    return name ? name : "";
  }

 private:
  // A reference, so the file name must outlive the parser; ParseScript passes the one held by its
  // script.
  const std::string& file_;
  int line_;
};

// "1 key J   ; next mode": a '#' or ';' after a blank starts a comment. Print text keeps both.
std::string_view WithoutTrailingComment(std::string_view s) {
  // Starts at 1 because the character before is inspected. "J   ; next mode" is cut at index 4 and
  // trimmed to "J", while "A#1" stays whole.
  for (size_t i = 1; i < s.size(); ++i) {
    if ((s[i] == '#' || s[i] == ';') && std::isspace(static_cast<unsigned char>(s[i - 1]))) {
      return Trim(s.substr(0, i));
    }
  }
  return s;
}

// Print text, and the item or text of a dialog's select and type, keep '#' and ';'.
bool TakesFreeText(std::string_view verb, std::string_view rest) {
  const std::string v = ToLower(verb);
  if (v == "print") return true;
  if (v != "dialog" && v != "editor") return false;
  // rest is a copy, so skipping words here does not move the caller's view.
  NextWord(rest);                     // vessel
  if (v == "editor") NextWord(rest);  // page
  const std::string action = ToLower(NextWord(rest));
  return action == "select" || action == "type";
}

bool IsBinary(std::string_view line) {
  for (char c : line) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Tab passes, and carriage return for files with CRLF line ends. Bytes from 0x80 up pass too,
    // so UTF-8 names are accepted.
    if ((u < 0x20 && c != '\t' && c != '\r') || u == 0x7F) return true;
  }
  return false;
}

// "0 duration 44", "0 dt 1/60": once each, at time 0.
void ReadSetting(const LineParser& parse, const std::string& name, std::string_view rest,
                 double time, int lineNumber, Script& script) {
  // A reference to the field itself, so the test for a second setting and the assignment below act
  // on the script. Any name but "dt" means duration.
  std::optional<ScriptSetting>& setting = name == "dt" ? script.dt : script.duration;
  if (time != 0) {
    parse.Fail(fmt::format("'{}' is a setting of the whole run: give it at time 0", name));
  }
  if (setting) {
    parse.Fail(fmt::format("a second '{}' (the first is at line {})", name, setting->line));
  }
  setting = ScriptSetting{parse.SettingValue(rest, name == "dt"), lineNumber};
}

// How long an event lasts: the seconds of a hold, a manual level or a held button.
double Lasts(const ScriptAction& action) {
  return std::visit(
      [](const auto& a) -> double {
        // Picks out, at compile time, the action types that have a member called seconds. A new
        // type with that member is counted without a change here; the others last 0 s.
        if constexpr (requires { a.seconds; }) {
          return a.seconds;
        } else {
          return 0.0;
        }
      },
      action);
}

}  // namespace

double EventEnd(const ScriptEvent& e) { return e.time + Lasts(e.action); }

double Script::EndTime() const {
  double end = 0;
  // The last event need not end last: a 10 s hold at 1 s ends at 11 s, after a key press at 5 s.
  // Without events the result is 0.
  for (const ScriptEvent& e : events) end = std::max(end, EventEnd(e));
  return end;
}

// Writes the syntax that LineParser::Dialog reads, so the order of words must stay the same in
// both. An empty page means a dialog line, any other an editor line.
std::string DialogActionEvent::Script() const {
  std::string out = page.empty() ? "dialog " + vessel : "editor " + vessel + " " + page;
  switch (verb) {
    case DialogVerb::Click:
      return out + " click " + control;
    case DialogVerb::Hold:
      return out + fmt::format(" hold {} {:g}", control, seconds);
    case DialogVerb::Tick:
      return out + " tick " + control;
    case DialogVerb::Untick:
      return out + " untick " + control;
    case DialogVerb::Select:
      return out + " select " + control + " " + text;
    case DialogVerb::Type:
      // Without text no blank is added after the control.
      return text.empty() ? out + " type " + control : out + " type " + control + " " + text;
    case DialogVerb::Spin:
      return out + " spin " + control + " " + text;
    case DialogVerb::Picture:
      return out + " png " + file.string();
  }
  return out;
}

Script ParseScript(std::string_view text, const std::string& fileName) {
  Script script;
  // Set before the loop, because each LineParser refers to this string.
  script.file = fileName;
  int lineNumber = 0;
  double previous = 0;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    std::string_view raw = text.substr(0, newline);
    // A last line without a newline uses up all the text, which ends the loop.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    // Blank and comment lines count too, so that messages give the line an editor shows.
    ++lineNumber;
    const LineParser parse(script.file, lineNumber);
    if (IsBinary(raw)) parse.Fail("binary data: not a text script");
    if (raw.size() > kMaxLineLength) {
      parse.Fail(fmt::format("line longer than {} characters", kMaxLineLength));
    }
    std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;

    ScriptEvent event;
    event.line = lineNumber;
    event.time = parse.Number(NextWord(line), "time (s)");
    if (event.time < 0) parse.Fail(fmt::format("negative time {:g} s", event.time));
    // Equal times are allowed, and such events keep their order in the file.
    if (event.time < previous) {
      parse.Fail(fmt::format("time {:g} s goes back (the previous event is at {:g} s)", event.time,
                             previous));
    }
    const std::string_view verb = NextWord(line);
    if (verb.empty()) parse.Fail("missing verb after the time");
    // Must come before any argument is read, or a trailing comment would be taken for extra words
    // or part of a name.
    if (!TakesFreeText(verb, line)) line = WithoutTrailingComment(line);
    if (const std::string name = ToLower(verb); name == "duration" || name == "dt") {
      ReadSetting(parse, name, line, event.time, lineNumber, script);
      // A setting adds no event and leaves previous alone. It still passed the time check above,
      // so "0 dt 1/60" after an event at 5 s is refused as going back.
      continue;
    }
    event.action = parse.Action(verb, line);
    previous = event.time;
    script.events.push_back(std::move(event));
  }
  return script;
}

std::string ScriptName(const std::string& name) {
  // Quotes are added just where the name would not read back as one word: GL-01 stays bare, My
  // Ship is quoted.
  const bool plain =
      !name.empty() && name.front() != '"' && std::none_of(name.begin(), name.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c));
      });
  return plain ? name : "\"" + name + "\"";
}

namespace {

// Whether the text is a scenario's: a line that opens one of its blocks.
bool LooksLikeScenario(std::string_view text) {
  for (size_t start = 0; start < text.size();) {
    // The min turns npos on the last line into the text size; start then passes the size and the
    // loop ends.
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = Trim(text.substr(start, end - start));
    // The whole trimmed line must match, in upper case, so a script that mentions such a word in
    // its text is not mistaken for a scenario.
    if (line == "BEGIN_SHIPS" || line == "BEGIN_DESC" || line == "BEGIN_ENVIRONMENT" ||
        line == "BEGIN_FOCUS") {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

Script LoadScript(const std::filesystem::path& file) {
  // Outside the try, so a failure to read the file is passed on as it is.
  const std::string text = ReadWholeFile(file, "script");
  try {
    return ParseScript(text, file.string());
  } catch (const InputError&) {
    // The text is searched only after a failed parse, so a valid script is never refused for its
    // content. The bare throw keeps the original error with its line.
    if (!LooksLikeScenario(text)) throw;
    throw InputError({file.string(), 0,
                      fmt::format("this is a scenario, not a timeline script: give it without "
                                  "--script (vexa-sim run {})",
                                  file.string())});
  }
}

}  // namespace sim
