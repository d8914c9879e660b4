// The bodies vessels can orbit, with their gravitational parameters, read from
// <dataRoot>/config/bodies.cfg: "Name = GM [RADIUS]" lines (m^3/s^2, m), ';' starts a
// comment. Each body is a point mass held still at the origin of the global frame; no
// vessel orbits inside its surface (its mean radius; 0 when not given: no surface).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct BodyDef {
  std::string name;   // as the table spells it ("Earth")
  double gm = 0;      // gravitational parameter G M, m^3/s^2, finite and above 0
  double radius = 0;  // mean radius, m, finite and 0 or more
};

class BodyTable {
 public:
  // Throws InputError "file:line: what" for a malformed line, a GM that is not a finite
  // positive number, a radius that is not a finite number of 0 or more, or a name given
  // twice.
  static BodyTable Parse(std::string_view text, const std::filesystem::path& file);
  // A missing file is an empty table (every body unknown); an unreadable one throws.
  static BodyTable Read(const std::filesystem::path& file);

  // Without regard to case; null for a body not in the table.
  const BodyDef* Find(std::string_view name) const;
  const std::filesystem::path& File() const { return file_; }
  bool Empty() const { return bodies_.empty(); }

 private:
  std::filesystem::path file_;
  std::vector<BodyDef> bodies_;
};

}  // namespace sim
