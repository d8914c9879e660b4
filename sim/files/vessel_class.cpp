/*
 * Reads a vessel class file into a definition and derives the vessel's thrusters from it. Each
 * line loses its comment and surrounding blanks, then goes to the list parser while a dock or
 * attachment list is open, and otherwise to the key parser. Thrust and engine positions only
 * gather in groups_ on the way. They become thrusters after the last line, so the keys may come in
 * any order. Errors are thrown with the file and line number.
 */
#include "sim/files/vessel_class.h"

#include <map>
#include <sstream>

#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"
#include "sim/base/text_util.h"

namespace sim {

namespace {

constexpr size_t kMaxAttachmentId = 8;
// Also bounds the propellant list, which is resized to the highest index seen.
constexpr int kMaxIndexedKey = 64;  // PropellantResource<i>, MEngineRef<i>, ...

class ClassParser {
 public:
  explicit ClassParser(const std::filesystem::path& file) : file_(file) { def_.file = file; }

  VesselClassDef Parse(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string raw;
    while (std::getline(in, raw)) {
      // Counted before blank and comment lines are skipped, so that error messages give the true
      // line.
      ++line_;
      std::string_view s = Trim(StripComment(raw));
      if (s.empty()) continue;
      // Ends the reading even inside an open list, which is then reported as unclosed below.
      if (EqualsNoCase(s, "END_PARSE")) break;
      if (list_ != List::None) {
        ParseListLine(s);
      } else if (EqualsNoCase(s, "BEGIN_DOCKLIST")) {
        Open(List::Docks);
      } else if (EqualsNoCase(s, "BEGIN_ATTACHMENT")) {
        Open(List::Attachments);
      } else {
        ParseKeyLine(s);
      }
    }
    if (list_ != List::None) {
      Fail(listLine_, list_ == List::Docks ? "BEGIN_DOCKLIST without END_DOCKLIST"
                                           : "BEGIN_ATTACHMENT without END_ATTACHMENT");
    }
    BuildThrusters();
    return std::move(def_);
  }

 private:
  enum class List { None, Docks, Attachments };

  // Either part may arrive first. Positions without a thrust leave it at 0, and such a group gets
  // no thrusters.
  struct GroupSpec {
    double thrust = 0;            // N for the whole group
    // Ordered by index, so engines come out as numbered and gaps do no harm: refs 3 and 1 give two
    // engines, 1 first.
    std::map<int, VECTOR3> refs;  // 1-based engine positions, vessel frame
  };

  static std::string_view StripComment(std::string_view s) {
    size_t semi = s.find(';');
    return semi == std::string_view::npos ? s : s.substr(0, semi);
  }

  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw InputError({file_.string(), line, what});
  }
  [[noreturn]] void Fail(const std::string& what) const { Fail(line_, what); }

  // Remembers the opening line, because a missing end shows only when the file is over.
  void Open(List list) {
    list_ = list;
    listLine_ = line_;
  }

  double Number(std::string_view key, std::string_view value) const {
    auto d = ParseDouble(value);
    if (!d) Fail(std::string(key) + ": expected a number: " + NumberProblem(value));
    return *d;
  }

  VECTOR3 Vector(std::string_view key, std::string_view value) const {
    auto v = ParseVec3(value);
    if (!v) Fail(std::string(key) + ": expected three numbers, got '" + std::string(value) + "'");
    return {v->x, v->y, v->z};
  }

  // The index after an indexed key's stem ("MEngineRef2" -> 2); nullopt if not that key.
  std::optional<int> IndexAfter(std::string_view key, std::string_view stem) const {
    if (!StartsWithNoCase(key, stem) || key.size() == stem.size()) return std::nullopt;
    auto index = ParseInt(key.substr(stem.size()));
    // The rest of the key is not a number, so the key is treated as unknown, whereas a number out
    // of range, as in "MEngineRef0", is an error.
    if (!index) return std::nullopt;  // another key that shares the stem
    if (*index < 1 || *index > kMaxIndexedKey) {
      Fail(std::string(key) + ": index must be 1 to " + std::to_string(kMaxIndexedKey));
    }
    return index;
  }

  void ParseKeyLine(std::string_view s) {
    // Splits at the first '=', so the value may hold more of them.
    size_t eq = s.find('=');
    if (eq == std::string_view::npos) Fail("expected 'Key = value', got '" + std::string(s) + "'");
    std::string_view key = Trim(s.substr(0, eq));
    std::string_view value = Trim(s.substr(eq + 1));
    if (key.empty()) Fail("missing key before '='");

    if (EqualsNoCase(key, "ClassName")) {
      def_.className = std::string(value);
    } else if (EqualsNoCase(key, "Module")) {
      def_.module = std::string(value);
    } else if (EqualsNoCase(key, "MeshName")) {
      def_.meshName = std::string(value);
    } else if (EqualsNoCase(key, "Mass")) {
      def_.mass = Number(key, value);
      // Written as a negated test so that NaN is refused too; "mass <= 0" would be false for it.
      if (!(def_.mass > 0)) Fail("Mass must be positive (kg)");
    } else if (EqualsNoCase(key, "Size")) {
      def_.size = Number(key, value);
      if (!(def_.size > 0)) Fail("Size must be positive (m)");
    } else if (EqualsNoCase(key, "Inertia")) {
      def_.pmi = Vector(key, value);
      if (def_.pmi.x < 0 || def_.pmi.y < 0 || def_.pmi.z < 0) Fail("Inertia must not be negative");
    } else if (auto g = GroupOfThrustKey(key)) {
      groups_[*g].thrust = Number(key, value);
      if (groups_[*g].thrust < 0) Fail(std::string(key) + " must not be negative (N)");
    } else if (auto i = IndexAfter(key, "PropellantResource")) {
      double capacity = Number(key, value);
      if (capacity < 0) Fail(std::string(key) + " must not be negative (kg)");
      // Grows but never shrinks the list, so the indices may come in any order. If
      // PropellantResource3 comes first, resources 1 and 2 are held at 0 kg until their own lines
      // are read.
      if (def_.propellant.size() < static_cast<size_t>(*i)) def_.propellant.resize(*i, 0.0);
      def_.propellant[*i - 1] = capacity;
    } else {
      ParseEngineRef(key, value);  // anything else is harmless
    }
  }

  static std::optional<int> GroupOfThrustKey(std::string_view key) {
    if (EqualsNoCase(key, "MaxMainThrust")) return THGROUP_MAIN;
    if (EqualsNoCase(key, "MaxRetroThrust")) return THGROUP_RETRO;
    if (EqualsNoCase(key, "MaxHoverThrust")) return THGROUP_HOVER;
    if (EqualsNoCase(key, "MaxAttitudeThrust")) return kAttitude;
    return std::nullopt;
  }

  // Keys that match no stem fall through without an error. A repeated index replaces the earlier
  // position.
  void ParseEngineRef(std::string_view key, std::string_view value) {
    static constexpr std::pair<const char*, int> kStems[] = {
        {"MEngineRef", THGROUP_MAIN}, {"REngineRef", THGROUP_RETRO}, {"HEngineRef", THGROUP_HOVER}};
    for (auto [stem, group] : kStems) {
      if (auto i = IndexAfter(key, stem)) {
        groups_[group].refs[*i] = Vector(key, value);
        return;
      }
    }
  }

  // Only the end line of the open list closes it. The other list's end line is taken as data and
  // fails on its number of words.
  void ParseListLine(std::string_view s) {
    if (list_ == List::Docks && EqualsNoCase(s, "END_DOCKLIST")) {
      list_ = List::None;
      return;
    }
    if (list_ == List::Attachments && EqualsNoCase(s, "END_ATTACHMENT")) {
      list_ = List::None;
      return;
    }
    auto words = SplitWords(s);
    if (list_ == List::Docks) {
      ParseDockLine(words);
    } else {
      ParseAttachmentLine(words);
    }
  }

  // Nine numbers from words[first..]: position, direction, rotation.
  void NineNumbers(const std::vector<std::string_view>& words, size_t first, VECTOR3& pos,
                   VECTOR3& dir, VECTOR3& rot, const char* what) const {
    // The caller must have checked that words reaches index first + 8, as nothing here does: a
    // dock line starts at 0 and needs 9 words, an attachment line starts at 1 and needs 10.
    double v[9];
    for (int k = 0; k < 9; ++k) {
      auto d = ParseDouble(words[first + k]);
      if (!d) {
        Fail(std::string(what) + ": expected a number: " + NumberProblem(words[first + k]));
      }
      v[k] = *d;
    }
    pos = {v[0], v[1], v[2]};
    dir = {v[3], v[4], v[5]};
    rot = {v[6], v[7], v[8]};
    // Comes before unit(), since a vector of almost no length has no direction to keep. Other
    // lengths are fine in the file: {0, 0, 2} is stored as {0, 0, 1}.
    if (length(dir) < 1e-9 || length(rot) < 1e-9) {
      Fail(std::string(what) + ": direction and rotation must not be zero");
    }
    dir = unit(dir);
    rot = unit(rot);
  }

  void ParseDockLine(const std::vector<std::string_view>& words) {
    if (words.size() != 9 && words.size() != 10) {
      Fail("dock port: expected position, direction, rotation (9 numbers) and an optional channel");
    }
    DockDef dock;
    NineNumbers(words, 0, dock.pos, dock.dir, dock.rot, "dock port");
    // Without a tenth word the channel keeps the default from DockDef.
    if (words.size() == 10) {
      auto channel = ParseInt(words[9]);
      if (!channel)
        Fail("dock port: channel must be an integer, got '" + std::string(words[9]) + "'");
      dock.idsChannel = *channel;
    }
    def_.docks.push_back(dock);
  }

  void ParseAttachmentLine(const std::vector<std::string_view>& words) {
    // Ten words are the letter and nine numbers; an eleventh is the id, which may be left out.
    if (words.size() != 10 && words.size() != 11) {
      Fail("attachment: expected P or C, position, direction, rotation and an id");
    }
    AttachmentDef a;
    if (EqualsNoCase(words[0], "P")) {
      a.toParent = true;
    } else if (!EqualsNoCase(words[0], "C")) {
      Fail("attachment: expected P or C, got '" + std::string(words[0]) + "'");
    }
    NineNumbers(words, 1, a.pos, a.dir, a.rot, "attachment");
    if (words.size() == 11) a.id = std::string(words[10]);
    if (a.id.size() > kMaxAttachmentId) {
      Fail("attachment: id '" + a.id + "' is longer than 8 characters");
    }
    def_.attachments.push_back(a);
  }

  // Thrusters in group order. A main, retro or hover group splits its thrust evenly over
  // its engine positions (one engine at the origin if none is given); the attitude set is
  // a pair per rotation group 1 m off the centre (a couple) and a pair per linear group.
  void BuildThrusters() {
    // The vectors are the directions of the force in the vessel frame: main pushes along +z, retro
    // along -z and hover along +y.
    static constexpr std::pair<int, VECTOR3> kLinearGroups[] = {
        {THGROUP_MAIN, {0, 0, 1}}, {THGROUP_RETRO, {0, 0, -1}}, {THGROUP_HOVER, {0, 1, 0}}};
    for (auto [group, dir] : kLinearGroups) {
      auto it = groups_.find(group);
      if (it == groups_.end() || it->second.thrust <= 0) continue;
      std::vector<VECTOR3> refs;
      for (auto& [index, pos] : it->second.refs) refs.push_back(pos);
      if (refs.empty()) refs.push_back({0, 0, 0});
      for (const VECTOR3& pos : refs) {
        // A main thrust of 3000 N with two positions gives two thrusters of 1500 N. With no
        // position given, one thruster at the origin has all 3000 N.
        def_.thrusters.push_back({pos, dir, it->second.thrust / static_cast<double>(refs.size()),
                                  static_cast<THGROUP_TYPE>(group)});
      }
    }
    auto att = groups_.find(kAttitude);
    if (att == groups_.end() || att->second.thrust <= 0) return;
    // Unlike the groups above, the attitude thrust is not divided: each thruster of a pair gets
    // all of it. At 100 N, a linear pair pushes with 200 N, and a rotation pair, 1 m either side
    // of the centre, turns with 200 N m.
    double t = att->second.thrust;
    struct Pair {
      THGROUP_TYPE group;
      VECTOR3 pos0, dir0, pos1, dir1;
    };
    // A force up at the nose and down at the tail pitches the nose up, and so on.
    static constexpr Pair kPairs[] = {
        {THGROUP_ATT_PITCHUP, {0, 0, 1}, {0, 1, 0}, {0, 0, -1}, {0, -1, 0}},
        {THGROUP_ATT_PITCHDOWN, {0, 0, 1}, {0, -1, 0}, {0, 0, -1}, {0, 1, 0}},
        {THGROUP_ATT_YAWLEFT, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}},
        {THGROUP_ATT_YAWRIGHT, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}},
        {THGROUP_ATT_BANKLEFT, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
        {THGROUP_ATT_BANKRIGHT, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}},
        {THGROUP_ATT_RIGHT, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, 0, 0}},
        {THGROUP_ATT_LEFT, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {-1, 0, 0}},
        {THGROUP_ATT_UP, {0, 0, 1}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}},
        {THGROUP_ATT_DOWN, {0, 0, 1}, {0, -1, 0}, {0, 0, -1}, {0, -1, 0}},
        {THGROUP_ATT_FORWARD, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 1}},
        {THGROUP_ATT_BACK, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, -1}},
    };
    // In a linear group both thrusters push the same way from opposite points, so their torques
    // about the centre cancel. In a rotation group the forces are opposed, so they cancel and the
    // torque remains.
    for (const Pair& p : kPairs) {
      def_.thrusters.push_back({p.pos0, p.dir0, t, p.group});
      def_.thrusters.push_back({p.pos1, p.dir1, t, p.group});
    }
  }

  // Key in groups_ for the attitude set, which is no single thruster group. It must differ from
  // the THGROUP values used as keys beside it.
  static constexpr int kAttitude = -1;

  std::filesystem::path file_;
  VesselClassDef def_;
  int line_ = 0;
  List list_ = List::None;
  int listLine_ = 0;
  std::map<int, GroupSpec> groups_;
};

}  // namespace

// Does not open the file: the path only goes into the definition and the error messages.
VesselClassDef ParseVesselClass(std::string_view text, const std::filesystem::path& file) {
  return ClassParser(file).Parse(text);
}

VesselClassDef ReadVesselClass(const std::filesystem::path& file) {
  return ParseVesselClass(ReadWholeFile(file, "vessel class file"), file);
}

}  // namespace sim
