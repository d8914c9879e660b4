/*
 * Turns scenario text into a document of sections and writes that document back with a new date,
 * focus and ship list. The parser walks the lines with one cursor, next_: a block's handler starts
 * on its BEGIN line and leaves the cursor just past its end line, having stored a section.
 * Environment and focus sections are then gone through again for the values they hold. Ship key
 * lines stay views into the text, so the text and the list of views share one storage object,
 * which the finished document takes over. Writing copies the stored lines and alters just those
 * the update touches.
 */
#include "sim/files/scenario_document.h"

#include <fmt/format.h>

#include <unordered_map>

#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"
#include "sim/base/text_lines.h"
#include "sim/base/text_util.h"

namespace sim {

namespace {

constexpr size_t kMaxVesselName = 255;
// Days between the two counts: JD 2451545.0 less this is MJD 51544.5.
constexpr double kJdToMjd = 2400000.5;

using Kind = ScenarioSection::Kind;

// Ten decimals of a day make steps of about 8.6 microseconds.
std::string FormatDate(double mjd) { return fmt::format("Date MJD {:.10f}", mjd); }

std::string LeadingBlanks(const std::string& s) { return s.substr(0, s.find_first_not_of(" \t")); }

}  // namespace

// Good for one Parse() call, since that call moves the document and its storage out of the parser.
class ScenarioParser {
 public:
  ScenarioParser(std::string text, std::string fileName)
      : file_(std::move(fileName)), storage_(std::make_shared<ScenarioDocument::Storage>()) {
    doc_.fileName_ = file_;
    // The text moves to its final place before it is split. The lines are views, and a short
    // string may carry its characters inside itself, so moving it afterwards could leave them
    // dangling.
    storage_->text = std::move(text);
    TextLines lines = SplitTextLines(storage_->text);
    doc_.bom_ = lines.byteOrderMark;
    doc_.lineEnd_ = lines.end;
    lines_ = std::move(lines.lines);
    // About one ship for every five lines in a scene of generic vessels: the table of names
    // then never grows on the way.
    shipLines_.reserve(lines_.size() / 5);
  }

  ScenarioDocument Parse() {
    bool seenShips = false;
    while (next_ < lines_.size()) {
      std::string_view t = Trim(lines_[next_]);
      if (!StartsWithNoCase(t, "BEGIN_")) {
        TextLine();
        continue;
      }
      // Six is the length of "BEGIN_". The first word after it names the block, so "BEGIN_MFD
      // Left" gives MFD and is closed by END_MFD.
      std::string tag(t.substr(6));
      std::string word = std::string(SplitWords(tag).empty() ? "" : SplitWords(tag)[0]);
      if (EqualsNoCase(word, "DESC") || EqualsNoCase(word, "HYPERDESC") ||
          EqualsNoCase(word, "URLDESC")) {
        Block(Kind::Description, word, "END_" + word);
      } else if (EqualsNoCase(word, "SHIPS")) {
        // A save writes one ship list: a second one would come back doubled.
        if (seenShips) Fail(LineNo(), "a second BEGIN_SHIPS block (one ship list a file)");
        Ships();
        seenShips = true;
      } else if (EqualsNoCase(word, "ENVIRONMENT")) {
        Block(Kind::Environment, word, "END_ENVIRONMENT");
        ReadEnvironment(doc_.sections_.back());
      } else if (EqualsNoCase(word, "FOCUS")) {
        Block(Kind::Focus, word, "END_FOCUS");
        ReadFocus(doc_.sections_.back());
      } else if (seenShips) {
        // After the ship list a block ends at a plain END or at its own END_ name, whichever comes
        // first. Before the list, a plain END is ordinary content of the block.
        Block(Kind::Block, word, "END", "END_" + word);  // a plug-in's block
      } else {
        Block(Kind::Block, word, "END_" + word);
      }
    }
    if (!seenShips) Fail(0, "no BEGIN_SHIPS block");
    // The list is whole now: its addresses stay.
    for (size_t i = 0; i < doc_.ships_.size(); ++i) {
      // The spans are made here and not in Ship(), because shipLines may move its elements
      // whenever it grows. The hand-over below moves the pointer to the storage, not the list
      // itself, so the spans still hold.
      doc_.ships_[i].lines = std::span<const ScenarioLine>(storage_->shipLines)
                                 .subspan(shipFirstLine_[i], shipLineCount_[i]);
    }
    doc_.storage_ = std::move(storage_);
    // doc_ is a member, so a plain return would copy it.
    return std::move(doc_);
  }

 private:
  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw InputError({file_, line, what});
  }

  // Right only while next_ is still on the line meant, so take the number before the cursor
  // advances.
  int LineNo() const { return static_cast<int>(next_) + 1; }

  // Description text may hold anything readable; every other line must be text.
  void CheckLine(std::string_view raw, bool description) const {
    if (raw.find('\0') != std::string::npos) Fail(LineNo(), "binary data (NUL byte) in the file");
    if (!description && !IsTextLine(raw)) {
      Fail(LineNo(), "binary data (control character or invalid UTF-8) in a key line");
    }
  }

  void TextLine() {
    CheckLine(lines_[next_], false);
    // Neighbouring lines outside the blocks, blank ones too, gather in one section that carries
    // the number of its first line.
    if (doc_.sections_.empty() || doc_.sections_.back().kind != Kind::Text) {
      doc_.sections_.push_back({Kind::Text, "", LineNo(), {}});
    }
    doc_.sections_.back().raw.emplace_back(lines_[next_++]);
  }

  // Copies a block from its BEGIN line through its end line without interpreting it, so a BEGIN_
  // line inside is mere content. If the lines run out, the error names the BEGIN line, where the
  // reader has to look.
  void Block(Kind kind, const std::string& tag, const std::string& end,
             const std::string& altEnd = "") {
    ScenarioSection s{kind, tag, LineNo(), {std::string(lines_[next_])}};
    CheckLine(lines_[next_], false);
    ++next_;
    for (; next_ < lines_.size(); ++next_) {
      CheckLine(lines_[next_], kind == Kind::Description);
      s.raw.emplace_back(lines_[next_]);
      std::string_view t = Trim(lines_[next_]);
      if (EqualsNoCase(t, end) || (!altEnd.empty() && EqualsNoCase(t, altEnd))) {
        ++next_;
        doc_.sections_.push_back(std::move(s));
        return;
      }
    }
    Fail(s.line, "BEGIN_" + tag + " without " + end);
  }

  void ReadEnvironment(const ScenarioSection& s) {
    for (size_t i = 1; i + 1 < s.raw.size(); ++i) {
      auto words = SplitWords(s.raw[i]);
      int line = s.line + static_cast<int>(i);
      if (!words.empty() && EqualsNoCase(words[0], "Gravity")) ReadGravity(words, line);
      if (words.empty() || !EqualsNoCase(words[0], "Date")) continue;
      if (words.size() != 3) Fail(line, "Date: expected 'Date MJD|JD|JE <number>'");
      auto value = ParseDouble(words[2]);
      if (!value) Fail(line, "Date: " + NumberProblem(words[2]));
      if (EqualsNoCase(words[1], "MJD")) {
        doc_.mjd_ = *value;
      } else if (EqualsNoCase(words[1], "JD")) {
        doc_.mjd_ = *value - kJdToMjd;
      } else if (EqualsNoCase(words[1], "JE")) {
        // JE 2000.0 gives 51544.5, and JE 2001.0 gives 51909.75, one year of 365.25 days later.
        doc_.mjd_ = (*value - 2000.0) * 365.25 + 51544.5;  // Julian epoch
      } else {
        Fail(line, "Date: expected MJD, JD or JE, got '" + std::string(words[1]) + "'");
      }
    }
  }

  // The stand-in's own key: "Gravity Off" runs the scenario in free space.
  void ReadGravity(const std::vector<std::string_view>& words, int line) {
    bool on = words.size() == 2 && EqualsNoCase(words[1], "On");
    bool off = words.size() == 2 && EqualsNoCase(words[1], "Off");
    if (!on && !off) Fail(line, "Gravity: expected 'Gravity On' or 'Gravity Off'");
    doc_.gravity_ = on;
  }

  void ReadFocus(const ScenarioSection& s) {
    for (size_t i = 1; i + 1 < s.raw.size(); ++i) {
      std::string_view t = Trim(s.raw[i]);
      // A blank or the line's end must follow "Ship", so that a key such as "Shipyard" does not
      // match. The whole rest of the line is the name, inner blanks included.
      if (StartsWithNoCase(t, "Ship") && (t.size() == 4 || t[4] == ' ' || t[4] == '\t')) {
        doc_.focus_ = std::string(Trim(t.substr(4)));
        doc_.focusLine_ = s.line + static_cast<int>(i);
      }
    }
  }

  // Keeps just the BEGIN and END lines in the section, as Write() puts the update's ship lines
  // between them. The vessels themselves go to ships_.
  void Ships() {
    ScenarioSection s{Kind::Ships, "SHIPS", LineNo(), {std::string(lines_[next_])}};
    ++next_;
    for (; next_ < lines_.size(); ++next_) {
      CheckLine(lines_[next_], false);
      std::string_view t = Trim(lines_[next_]);
      if (t.empty()) continue;
      if (EqualsNoCase(t, "END_SHIPS")) {
        s.raw.emplace_back(lines_[next_++]);
        if (doc_.ships_.empty()) Fail(s.line, "BEGIN_SHIPS holds no vessel");
        doc_.sections_.push_back(std::move(s));
        return;
      }
      // Ship() returns with next_ on the vessel's END line, and the loop's increment steps past
      // it.
      Ship(t);
    }
    Fail(s.line, "BEGIN_SHIPS without END_SHIPS");
  }

  void Ship(std::string_view header) {
    ShipEntry ship;
    ship.line = LineNo();
    // The first colon divides the header: "A:B:C" is name "A" with class "B:C". Without a colon
    // the whole header serves as both name and class.
    size_t colon = header.find(':');
    ship.name = std::string(Trim(header.substr(0, colon)));
    ship.className =
        colon == std::string_view::npos ? ship.name : std::string(Trim(header.substr(colon + 1)));
    if (ship.name.empty()) Fail(ship.line, "vessel without a name");
    if (ship.name.size() > kMaxVesselName) {
      Fail(ship.line, "vessel name longer than 255 characters");
    }
    if (ship.className.empty()) Fail(ship.line, "vessel '" + ship.name + "' without a class");
    // The table compares without regard to case, so "Alpha" and "ALPHA" count as the same vessel.
    if (const auto first = shipLines_.find(ship.name); first != shipLines_.end()) {
      Fail(ship.line, "second vessel named '" + ship.name + "' (first at line " +
                          std::to_string(first->second) + ")");
    }
    // The key is cut from the header again and not taken from ship.name, because the table stores
    // a view and ship is gone when this method ends.
    shipLines_.emplace(Trim(header.substr(0, colon)), ship.line);
    std::vector<ScenarioLine>& all = storage_->shipLines;
    // Kept as an index, which stays right when the list grows; Parse() makes the span from it.
    const size_t first = all.size();
    for (++next_; next_ < lines_.size(); ++next_) {
      CheckLine(lines_[next_], false);
      std::string_view t = Trim(lines_[next_]);
      if (t.empty()) continue;
      if (EqualsNoCase(t, "END")) {
        doc_.ships_.push_back(std::move(ship));
        shipFirstLine_.push_back(first);
        shipLineCount_.push_back(all.size() - first);
        return;
      }
      // Stopping here makes the error name the vessel that lacks its END, instead of taking the
      // end of the list for a key line.
      if (EqualsNoCase(t, "END_SHIPS")) break;
      all.push_back({t, LineNo()});
    }
    Fail(ship.line, "vessel '" + ship.name + "' without END");
  }

  std::string file_;
  std::shared_ptr<ScenarioDocument::Storage> storage_;  // the document's, until it is whole
  std::vector<std::string_view> lines_;                 // views into the text
  size_t next_ = 0;
  ScenarioDocument doc_;
  // Where each ship's key lines lie in storage_->shipLines.
  std::vector<size_t> shipFirstLine_, shipLineCount_;
  // name -> line; the names are views into the text
  std::unordered_map<std::string_view, int, NoCaseHash, NoCaseEqual> shipLines_;
};

// Copies the text, so the caller's buffer need not outlive the document.
ScenarioDocument ScenarioDocument::Parse(std::string_view text, const std::string& fileName) {
  return ScenarioParser(std::string(text), fileName).Parse();
}

ScenarioDocument ScenarioDocument::Read(const std::filesystem::path& file) {
  return ScenarioParser(ReadWholeFile(file, "scenario file"), file.string()).Parse();
}

// Builds the sections directly, since the parser refuses an empty ship list. There is no storage
// behind it, as no ship views any text. The Date line and mjd_ must come from the same value, or
// Write() would misjudge whether the date changed.
ScenarioDocument ScenarioDocument::Blank(double mjd) {
  ScenarioDocument doc;
  doc.sections_ = {
      {Kind::Environment,
       "ENVIRONMENT",
       0,
       {"BEGIN_ENVIRONMENT", "  System Sol", "  " + FormatDate(mjd), "END_ENVIRONMENT"}},
      {Kind::Text, "", 0, {""}},
      {Kind::Focus, "FOCUS", 0, {"BEGIN_FOCUS", "END_FOCUS"}},
      {Kind::Text, "", 0, {""}},
      {Kind::Ships, "SHIPS", 0, {"BEGIN_SHIPS", "END_SHIPS"}},
  };
  doc.mjd_ = mjd;
  return doc;
}

// Searches plain blocks alone, so environment, focus and description sections are not found here.
// The first match in file order wins, also across several blocks with one tag. A key without a
// value gives an empty string, not nullopt.
std::optional<std::string> ScenarioDocument::BlockValue(std::string_view tag,
                                                        std::string_view key) const {
  for (const ScenarioSection& s : sections_) {
    if (s.kind != Kind::Block || !EqualsNoCase(s.tag, tag)) continue;
    for (size_t i = 1; i + 1 < s.raw.size(); ++i) {
      std::string_view t = Trim(s.raw[i]);
      auto words = SplitWords(t);
      if (!words.empty() && EqualsNoCase(words[0], key)) {
        // t is trimmed, so its first word starts at 0 and the rest is the value: "MODE  a b" gives
        // "a b".
        return std::string(Trim(t.substr(words[0].size())));
      }
    }
  }
  return std::nullopt;
}

std::string ScenarioDocument::Write(const ScenarioUpdate& update) const {
  std::vector<std::string> out;
  // An exact comparison: while the date is the same, its line stays as written, even in JD or JE
  // form. Once it differs, the line is rewritten as MJD.
  bool dateChanged = !mjd_ || *mjd_ != update.mjd;
  bool haveEnvironment = false, haveFocus = false;
  // A pass of its own, because an environment or focus block may also stand after the ship list,
  // and the loop below must know that before it adds one.
  for (const ScenarioSection& s : sections_) {
    haveEnvironment |= s.kind == Kind::Environment;
    haveFocus |= s.kind == Kind::Focus;
  }
  // A file without a focus line means its first vessel; an empty focus block gets one.
  bool focusChanged =
      !update.focus.empty() &&
      (focus_ ? update.focus != *focus_ : (haveFocus || update.focus != update.firstVessel));

  for (const ScenarioSection& s : sections_) {
    if (s.kind == Kind::Ships) {
      // A missing block is added ahead of the ship list, and only if it has something new to say.
      // A focus that is merely the first vessel therefore adds no block.
      if (!haveEnvironment && dateChanged) {
        out.insert(out.end(),
                   {"BEGIN_ENVIRONMENT", "  " + FormatDate(update.mjd), "END_ENVIRONMENT", ""});
      }
      if (!haveFocus && focusChanged) {
        out.insert(out.end(), {"BEGIN_FOCUS", "  Ship " + update.focus, "END_FOCUS", ""});
      }
      out.push_back(s.raw.front());
      out.insert(out.end(), update.shipLines.begin(), update.shipLines.end());
      out.push_back(s.raw.back());
      continue;
    }
    // Worked on as a copy, so the document stays as read and can be written again.
    std::vector<std::string> raw = s.raw;
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
      auto words = SplitWords(raw[i]);
      if (words.empty()) continue;
      if (s.kind == Kind::Environment && dateChanged && EqualsNoCase(words[0], "Date")) {
        raw[i] = LeadingBlanks(raw[i]) + FormatDate(update.mjd);
      } else if (s.kind == Kind::Focus && focusChanged && EqualsNoCase(words[0], "Ship")) {
        raw[i] = LeadingBlanks(raw[i]) + "Ship " + update.focus;
      }
    }
    // The block has no Date line to rewrite, so one goes in just before END_ENVIRONMENT. The focus
    // block below is treated alike.
    if (s.kind == Kind::Environment && dateChanged && !mjd_) {
      raw.insert(raw.end() - 1, "  " + FormatDate(update.mjd));
    }
    if (s.kind == Kind::Focus && focusChanged && !focus_) {
      raw.insert(raw.end() - 1, "  Ship " + update.focus);
    }
    out.insert(out.end(), raw.begin(), raw.end());
  }

  std::string text = bom_ ? "\xEF\xBB\xBF" : "";
  const char* eol = LineEndText(lineEnd_);
  // The last line gets a line end too.
  for (const std::string& l : out) text += l + eol;
  return text;
}

}  // namespace sim
