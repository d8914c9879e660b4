// A scenario file (.scn) as a document: every block kept as its text, in order, so that a
// save writes back what the stand-in does not change; the environment's date, the focus
// and the ship list are understood. Reading throws InputError "file:line: what".
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/base/text_lines.h"
#include "sim/files/scenario_stream.h"

namespace sim {

struct ShipEntry {
  std::string name;
  std::string className;
  int line = 0;  // of the "name:Class" header
  // Key lines up to END, trimmed, blank lines left out: held by the document (one list for
  // every ship, viewing its text), valid while it or a copy of it lives.
  std::span<const ScenarioLine> lines;
};

struct ScenarioSection {
  enum class Kind { Text, Description, Environment, Focus, Ships, Block };
  Kind kind = Kind::Text;
  std::string tag;               // "DESC", "CAMERA", "MFD", a plug-in's name...
  int line = 0;                  // first line in the file
  std::vector<std::string> raw;  // the lines as they stand (no line ends), BEGIN/END included
};

// What a save changes in the document.
struct ScenarioUpdate {
  double mjd = 0;
  std::string focus;                   // name of the focus vessel; empty: none
  std::string firstVessel;             // focus when the file names none
  std::vector<std::string> shipLines;  // every vessel's header, key lines and END
};

class ScenarioDocument {
 public:
  // An empty scenario: environment, focus and an empty ship list.
  static ScenarioDocument Blank(double mjd);
  static ScenarioDocument Read(const std::filesystem::path& file);
  static ScenarioDocument Parse(std::string_view text, const std::string& fileName);

  const std::string& FileName() const { return fileName_; }
  const std::vector<ShipEntry>& Ships() const { return ships_; }
  const std::vector<ScenarioSection>& Sections() const { return sections_; }
  std::optional<double> Mjd() const { return mjd_; }
  // The environment's "Gravity On|Off", if given.
  std::optional<bool> Gravity() const { return gravity_; }
  std::optional<std::string> FocusShip() const { return focus_; }
  int FocusLine() const { return focusLine_; }  // of the focus block's Ship line; 0: none
  // A key line of a kept block ("CAMERA", "MODE") without regard to case, value trimmed.
  std::optional<std::string> BlockValue(std::string_view tag, std::string_view key) const;

  // The file's text after a save: blocks in order, the ship list replaced, the date and
  // the focus rewritten where they changed. Line ends and a byte-order mark as read.
  std::string Write(const ScenarioUpdate& update) const;

 private:
  std::string fileName_;
  // The file's text and every ship's key lines, viewing it, one after the other: two blocks
  // for a scene of any size, shared by copies of the document.
  struct Storage {
    std::string text;
    std::vector<ScenarioLine> shipLines;
  };
  std::shared_ptr<const Storage> storage_;
  std::vector<ScenarioSection> sections_;
  std::vector<ShipEntry> ships_;
  std::optional<double> mjd_;
  std::optional<bool> gravity_;
  std::optional<std::string> focus_;
  int focusLine_ = 0;
  LineEnd lineEnd_ = LineEnd::kLf;
  bool bom_ = false;

  friend class ScenarioParser;
};

}  // namespace sim
