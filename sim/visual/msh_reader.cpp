/*
 * Parses the text of a mesh file into a MeshModel in one forward pass. The MshParser constructor
 * cuts the text into trimmed, comment-free lines; Parse then consumes them in file order: header,
 * group count, groups, and the optional MATERIALS and TEXTURES blocks. The methods share a cursor,
 * pos_, which Take advances and the block checks peek at. Broken structure or numbers throw
 * InputError with file and line, so no half-read mesh is returned, while unknown group tags and
 * trailing text only produce warnings. Declared counts are compared with the lines left before
 * memory is sized by them.
 */
#include "sim/visual/msh_reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "sim/base/file_io.h"
#include "sim/base/text_util.h"

namespace sim {

namespace {

// How far from 1 the length of a normalised single-precision vector may be.
constexpr double kUnitTolerance = 1e-6;
// Triangle indices are 16-bit in the interface's MESHGROUP.
constexpr long long kMaxGroupVertices = std::numeric_limits<WORD>::max() + 1LL;

// The text is a view into the caller's buffer, which must outlive the parser.
struct SourceLine {
  int number;             // 1-based line in the file
  std::string_view text;  // comment removed, trimmed, never empty
};

// Digits are not letters here, which is what lets SplitKeyword part "GROUPS1" into a word and a
// count.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// "GEOM 4 2" -> ("GEOM", "4 2"); "GROUPS1" -> ("GROUPS", "1"); "0 1 2" -> ("", "0 1 2").
std::pair<std::string_view, std::string_view> SplitKeyword(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && IsLetter(line[n])) ++n;
  return {line.substr(0, n), Trim(line.substr(n))};
}

// Splits on spaces and tabs only, and runs of them count as one gap. An empty string gives an
// empty list, which callers test before using the first token.
std::vector<std::string_view> Tokens(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Cuts what it shows at 40 bytes so that a very long line cannot swamp the message.
std::string Quoted(std::string_view s) {
  constexpr size_t kShown = 40;
  std::string out = "'";
  out += s.substr(0, kShown);
  if (s.size() > kShown) out += "...";
  return out + "'";
}

class MshParser {
 public:
  MshParser(std::string_view text, std::string file, Diagnostics* warnings)
      : file_(std::move(file)), warnings_(warnings) {
    // Runs after the members are initialised, so a failure during splitting can already name the
    // file.
    SplitLines(text);
  }

  MeshModel Parse() {
    MeshModel mesh;
    ParseHeader();
    const size_t groupCount = ParseGroupCount();
    mesh.groups.reserve(groupCount);
    // Starts as a default group, so the first group inherits material 0, texture 0 and no flags.
    MeshGroup previous;
    for (size_t i = 0; i < groupCount; ++i) {
      mesh.groups.push_back(ParseGroup(i, groupCount, previous));
      previous = mesh.groups.back();
    }
    ParseTrailingBlocks(mesh);
    return mesh;
  }

 private:
  void SplitLines(std::string_view text) {
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view raw = text.substr(start, end - start);
      ++number;
      // Checked before the comment is cut off, so a zero byte inside a comment is refused as well.
      if (raw.find('\0') != std::string_view::npos)
        Fail(number, "binary data where text was expected: not a text mesh file");
      raw = raw.substr(0, raw.find(';'));
      std::string_view trimmed = Trim(raw);
      // Dropped lines still count in number, so messages refer to the file's real lines, and
      // Remaining counts only lines with content.
      if (!trimmed.empty()) lines_.push_back({number, trimmed});
      if (end == text.size()) break;
      start = end + 1;
    }
    // Text that ends in a line break counts the empty line after it: "a" plus a break gives 2.
    lastLine_ = number;
  }

  [[noreturn]] void Fail(int line, std::string message) const {
    throw InputError(Diagnostic{file_, line, std::move(message)});
  }
  void Warn(int line, std::string message) const {
    if (warnings_) warnings_->Add(Diagnostic{file_, line, std::move(message)});
  }

  size_t Remaining() const { return lines_.size() - pos_; }
  bool AtEnd() const { return pos_ >= lines_.size(); }
  // The reference stays valid across further calls, because lines_ is not changed after
  // construction. When nothing is left, the failure is placed on the file's last line and says
  // what was expected.
  const SourceLine& Take(const std::string& what) {
    if (AtEnd()) Fail(lastLine_, "the file ends before " + what);
    return lines_[pos_++];
  }

  long long ParseInteger(const SourceLine& l, std::string_view token, const std::string& what) {
    // std::from_chars does not accept a leading plus sign, so it is taken off first.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec == std::errc::result_out_of_range)
      Fail(l.number, what + " " + Quoted(token) + " is too large");
    // Requiring the whole token to be consumed refuses "12abc" and "3.5", of which from_chars
    // would read just the start.
    if (ec != std::errc() || end != token.data() + token.size())
      Fail(l.number, what + " " + Quoted(token) + " is not a whole number");
    return value;
  }

  long long ParseCount(const SourceLine& l, std::string_view token, const std::string& what) {
    const long long value = ParseInteger(l, token, what);
    if (value < 0) Fail(l.number, what + " " + Quoted(token) + " is negative");
    return value;
  }

  // A whole token that reads as a number which is not finite ("nan", "-inf").
  static bool NotFinite(std::string_view token) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // "nan" is consumed whole and reported as not finite. "nano" leaves an "o" over and "1e999" is
    // an out-of-range error, so both return false and are left to the caller's other checks.
    return ec == std::errc() && end == token.data() + token.size() && !std::isfinite(value);
  }

  double ParseNumber(const SourceLine& l, std::string_view token) {
    if (NotFinite(token)) Fail(l.number, "number " + Quoted(token) + " is not finite");
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
      Fail(l.number, "expected a number, found " + Quoted(token));
    // Meshes hold single-precision numbers: a larger one would not survive the cast.
    if (std::fabs(value) > std::numeric_limits<float>::max())
      Fail(l.number, "number " + Quoted(token) + " is too large for a mesh");
    return value;
  }

  void ParseHeader() {
    // Compares the whole line, since SplitKeyword would stop at the digit and give "MSHX". Blank
    // and comment lines may come before the header because they were never stored.
    if (AtEnd() || !EqualsNoCase(lines_[pos_].text, "MSHX1"))
      Fail(AtEnd() ? 1 : lines_[pos_].number, "missing MSHX1 header: not a mesh file");
    ++pos_;
  }

  size_t ParseGroupCount() {
    const SourceLine* l = &Take("the GROUPS line");
    // A STATICMESH line is optional and has no effect on the result; the next line must then be
    // GROUPS.
    if (EqualsNoCase(l->text, "STATICMESH")) l = &Take("the GROUPS line");
    const auto [keyword, rest] = SplitKeyword(l->text);
    if (!EqualsNoCase(keyword, "GROUPS"))
      Fail(l->number, "expected GROUPS, found " + Quoted(l->text));
    const auto tokens = Tokens(rest);
    if (tokens.size() != 1) Fail(l->number, "GROUPS takes one count");
    const long long count = ParseCount(*l, tokens[0], "group count");
    // Every group needs at least its GEOM line: a larger count is a lie, not a reason
    // to reserve memory for it.
    if (static_cast<unsigned long long>(count) > Remaining())
      Fail(l->number, "GROUPS declares " + std::to_string(count) + " groups, but only " +
                          std::to_string(Remaining()) + " lines follow");
    return static_cast<size_t>(count);
  }

  std::string GroupName(size_t index) const { return "group " + std::to_string(index); }

  MeshGroup ParseGroup(size_t index, size_t groupCount, const MeshGroup& previous) {
    // Material, texture and their settings carry over from the previous group; a
    // label and NONORMAL speak only of the group they precede.
    MeshGroup g;
    g.materialIndex = previous.materialIndex;
    g.textureIndex = previous.textureIndex;
    g.texWrap = previous.texWrap;
    g.flags = previous.flags;
    g.zBias = previous.zBias;
    bool noNormals = false;
    const std::string name = GroupName(index);
    // Tags may come in any order and repeat, the last value winning. Only GEOM ends the loop
    // normally; the other ways out are failures, including the end of the file.
    for (;;) {
      const SourceLine& l = Take("the GEOM line of " + name);
      const auto [keyword, rest] = SplitKeyword(l.text);
      if (EqualsNoCase(keyword, "GEOM")) {
        ParseGeometry(l, rest, name, noNormals, g);
        return g;
      }
      if (EqualsNoCase(keyword, "LABEL")) {
        g.label = std::string(rest);
      } else if (EqualsNoCase(keyword, "MATERIAL")) {
        g.materialIndex = SingleIndex(l, rest, "material index");
      } else if (EqualsNoCase(keyword, "TEXTURE")) {
        g.textureIndex = SingleIndex(l, rest, "texture index");
      } else if (EqualsNoCase(keyword, "TEXWRAP")) {
        g.texWrap = ParseTexWrap(l, rest);
      } else if (EqualsNoCase(keyword, "NONORMAL")) {
        noNormals = true;
      } else if (EqualsNoCase(keyword, "FLAG")) {
        g.flags = static_cast<DWORD>(ParseFlag(l, rest));
      } else if (EqualsNoCase(keyword, "ZBIAS")) {
        // SingleIndex allows at most 65535, so the cast to WORD loses nothing.
        g.zBias = static_cast<WORD>(SingleIndex(l, rest, "z bias"));
      } else if (keyword.empty()) {
        // A line of numbers where a tag belongs can be left over from the group before, when its
        // GEOM counted too few lines.
        Fail(l.number, "expected GEOM for " + name + " of " + std::to_string(groupCount) +
                           ", found " + Quoted(l.text));
      } else if (EqualsNoCase(keyword, "MATERIALS") || EqualsNoCase(keyword, "TEXTURES")) {
        // Keywords are compared whole, so MATERIALS is not taken for the MATERIAL tag. Meeting a
        // trailing block here means the file has fewer groups than declared; without this case it
        // would be skipped as an unknown tag.
        Fail(l.number, "GROUPS declares " + std::to_string(groupCount) + " groups, but " +
                           Quoted(keyword) + " comes after " + std::to_string(index));
      } else {
        Warn(l.number, "unknown group tag " + Quoted(keyword) + " ignored");
      }
    }
  }

  // Tokens after the first are ignored. The index is not compared with the material or texture
  // list, which comes later in the file; MeshModel maps one past the list to SPEC_DEFAULT when a
  // view is made.
  int SingleIndex(const SourceLine& l, std::string_view rest, const std::string& what) {
    const auto tokens = Tokens(rest);
    if (tokens.empty()) Fail(l.number, what + " missing");
    const long long v = ParseCount(l, tokens[0], what);
    if (v > std::numeric_limits<WORD>::max())
      Fail(l.number, what + " " + Quoted(tokens[0]) + " is too large");
    return static_cast<int>(v);
  }

  long long ParseFlag(const SourceLine& l, std::string_view rest) {
    const auto tokens = Tokens(rest);
    if (tokens.empty()) Fail(l.number, "flag value missing");
    std::string_view t = tokens[0];
    // "0x1F" gives 31, while "010" has no x and is read as decimal 10. A bare "0x" is too short
    // for this branch and fails below as not a whole number.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
      t.remove_prefix(2);
      unsigned long value = 0;
      const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, 16);
      // unsigned long may be wider than 32 bits, so the limit is tested explicitly before the
      // caller narrows the value to DWORD.
      if (ec != std::errc() || end != t.data() + t.size() || value > 0xFFFFFFFFul)
        Fail(l.number, "flag " + Quoted(tokens[0]) + " is not a hexadecimal number");
      return static_cast<long long>(value);
    }
    const long long value = ParseCount(l, t, "flag");
    if (value > 0xFFFFFFFFll) Fail(l.number, "flag " + Quoted(t) + " is too large");
    return value;
  }

  int ParseTexWrap(const SourceLine& l, std::string_view rest) {
    if (EqualsNoCase(rest, "U")) return kTexWrapU;
    if (EqualsNoCase(rest, "V")) return kTexWrapV;
    if (EqualsNoCase(rest, "UV") || EqualsNoCase(rest, "VU")) return kTexWrapU | kTexWrapV;
    Fail(l.number, "TEXWRAP takes U, V or UV, not " + Quoted(rest));
  }

  void ParseGeometry(const SourceLine& geom, std::string_view rest, const std::string& name,
                     bool noNormals, MeshGroup& g) {
    const auto tokens = Tokens(rest);
    if (tokens.size() < 2) Fail(geom.number, "GEOM takes a vertex count and a triangle count");
    const long long nv = ParseCount(geom, tokens[0], "vertex count");
    const long long nt = ParseCount(geom, tokens[1], "triangle count");
    if (nv > kMaxGroupVertices)
      Fail(geom.number, "GEOM declares " + std::to_string(nv) +
                            " vertices; a group holds at most " +
                            std::to_string(kMaxGroupVertices));
    // Both counts are known to be non-negative, and nv is already limited to 65536, so the
    // unsigned sum cannot wrap. The check must precede the resizes below, which would otherwise
    // allocate whatever the file claims.
    if (static_cast<unsigned long long>(nv) + static_cast<unsigned long long>(nt) > Remaining())
      Fail(geom.number, "GEOM declares " + std::to_string(nv) + " vertices and " +
                            std::to_string(nt) + " triangles, but only " +
                            std::to_string(Remaining()) + " lines follow");
    g.vertices.resize(static_cast<size_t>(nv));
    // Remembers for each vertex whether its line gave a usable normal, so that
    // ComputeMissingNormals fills only the gaps.
    std::vector<bool> hasNormal(static_cast<size_t>(nv), false);
    for (long long i = 0; i < nv; ++i) {
      const SourceLine& l = Take("vertex " + std::to_string(i) + " of " + name);
      hasNormal[static_cast<size_t>(i)] =
          ParseVertex(l, noNormals, g.vertices[static_cast<size_t>(i)]);
    }
    g.indices.resize(static_cast<size_t>(nt) * 3);
    for (long long i = 0; i < nt; ++i) {
      const SourceLine& l = Take("triangle " + std::to_string(i) + " of " + name);
      ParseTriangle(l, nv, &g.indices[static_cast<size_t>(i) * 3]);
    }
    // Needs all triangles of the group, so it comes last. It indexes the vertices without checks,
    // relying on ParseTriangle having refused any index past the list.
    ComputeMissingNormals(g, hasNormal);
  }

  // x y z [nx ny nz] [u v]; five numbers (or NONORMAL) are x y z u v. Returns whether
  // the line gave a usable normal.
  bool ParseVertex(const SourceLine& l, bool noNormals, NTVERTEX& v) {
    const auto tokens = Tokens(l.text);
    // "nan" and "inf" begin with letters, as a keyword does: a number that is not finite
    // is told as such, not as the end of the group.
    if (!tokens.empty() && NotFinite(tokens[0]))
      Fail(l.number, "vertex number " + Quoted(tokens[0]) + " is not finite");
    if (!SplitKeyword(l.text).first.empty())
      Fail(l.number, "expected a vertex line, found " + Quoted(l.text) +
                         " (GEOM declares more vertices than the group has?)");
    const size_t n = tokens.size();
    // The count alone decides the layout: 3 is a position, 5 adds u v, 6 adds a normal, 8 adds a
    // normal and then u v.
    if (n != 3 && n != 5 && n != 6 && n != 8)
      Fail(l.number, "a vertex line has 3, 5, 6 or 8 numbers, this one has " + std::to_string(n));
    double values[8] = {};
    for (size_t i = 0; i < n; ++i) values[i] = ParseNumber(l, tokens[i]);
    v = NTVERTEX{};
    v.x = static_cast<float>(values[0]);
    v.y = static_cast<float>(values[1]);
    v.z = static_cast<float>(values[2]);
    if (n == 5) {
      v.tu = static_cast<float>(values[3]);
      v.tv = static_cast<float>(values[4]);
      return false;
    }
    if (n == 8) {
      v.tu = static_cast<float>(values[6]);
      v.tv = static_cast<float>(values[7]);
    }
    // With NONORMAL, a line of 6 or 8 numbers still has its normal parsed, so a bad number fails,
    // but the values are dropped and the normal stays zero until it is computed.
    if (n < 6 || noNormals) return false;
    const double len =
        std::sqrt(values[3] * values[3] + values[4] * values[4] + values[5] * values[5]);
    // A normal of practically no length has no direction and cannot be divided by its length; it
    // is treated as missing.
    if (len < 1e-12) return false;
    // A normal that is of unit length to single precision is kept as written: dividing it
    // again would move its last bits, and a mesh the writer wrote would not read back the same.
    const double scale = std::fabs(len - 1.0) <= kUnitTolerance ? 1.0 : len;
    // A written normal of 0 0 2 has length 2 and is stored as 0 0 1.
    v.nx = static_cast<float>(values[3] / scale);
    v.ny = static_cast<float>(values[4] / scale);
    v.nz = static_cast<float>(values[5] / scale);
    return true;
  }

  void ParseTriangle(const SourceLine& l, long long vertexCount, WORD* out) {
    // Without this test a tag reached too early would be reported as a wrong number of indices,
    // hiding that the GEOM counts are off.
    if (!SplitKeyword(l.text).first.empty())
      Fail(l.number, "expected a triangle line, found " + Quoted(l.text) +
                         " (GEOM declares more lines than the group has?)");
    const auto tokens = Tokens(l.text);
    if (tokens.size() != 3)
      Fail(l.number,
           "a triangle line has 3 vertex indices, this one has " + std::to_string(tokens.size()));
    for (int k = 0; k < 3; ++k) {
      const long long idx = ParseCount(l, tokens[k], "vertex index");
      // A group of 4 vertices accepts 0 to 3. As a group has at most 65536 vertices, an index that
      // passes is at most 65535 and fits a WORD.
      if (idx >= vertexCount)
        Fail(l.number, "triangle index " + std::to_string(idx) + " is past the group's " +
                           std::to_string(vertexCount) + " vertices");
      out[k] = static_cast<WORD>(idx);
    }
  }

  // Area-weighted face normals for the vertices whose line gave none. A triangle faces
  // out on its clockwise side in the left-handed frame, where (b - a) x (c - a) with
  // the ordinary cross product points out.
  static void ComputeMissingNormals(MeshGroup& g, const std::vector<bool>& hasNormal) {
    bool anyMissing = false;
    for (bool h : hasNormal) anyMissing = anyMissing || !h;
    if (!anyMissing) return;
    std::vector<VECTOR3> sum(g.vertices.size(), VECTOR3{0, 0, 0});
    for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
      const NTVERTEX& a = g.vertices[g.indices[t]];
      const NTVERTEX& b = g.vertices[g.indices[t + 1]];
      const NTVERTEX& c = g.vertices[g.indices[t + 2]];
      // The coordinates are widened before subtracting, so the edges are not rounded to single
      // precision.
      const VECTOR3 ab{double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
      const VECTOR3 ac{double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
      // Left unnormalised on purpose: its length is twice the triangle's area, which provides the
      // weighting. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and doubling both edges gives
      // (0,0,4).
      const VECTOR3 n = crossp(ab, ac);
      // Vertices with a normal of their own collect a sum too; it is simply not used below.
      for (size_t k = 0; k < 3; ++k) sum[g.indices[t + k]] += n;
    }
    for (size_t i = 0; i < g.vertices.size(); ++i) {
      if (hasNormal[i]) continue;
      const double len = length(sum[i]);
      // The same holds for a vertex whose triangles have no area or whose face normals cancel out;
      // dividing by such a length would give meaningless or non-finite values.
      if (len < 1e-30) continue;  // a vertex no triangle uses keeps the zero normal
      g.vertices[i].nx = static_cast<float>(sum[i].x / len);
      g.vertices[i].ny = static_cast<float>(sum[i].y / len);
      g.vertices[i].nz = static_cast<float>(sum[i].z / len);
    }
  }

  void ParseTrailingBlocks(MeshModel& mesh) {
    if (AtEnd()) return;  // no materials, no textures: every group uses the default
    // Looked at without being taken, because a TEXTURES line must still be there for the second
    // check.
    const SourceLine& l = lines_[pos_];
    const auto [keyword, rest] = SplitKeyword(l.text);
    if (EqualsNoCase(keyword, "MATERIALS")) {
      ++pos_;
      ParseMaterials(l, rest, mesh);
    } else if (!EqualsNoCase(keyword, "TEXTURES")) {
      Fail(l.number, "expected MATERIALS after " + std::to_string(mesh.groups.size()) +
                         " groups, found " + Quoted(l.text) +
                         " (more groups than GROUPS declares?)");
    }
    if (AtEnd()) return;
    // If there was no MATERIALS block, this is the same line as above, already known to be
    // TEXTURES.
    const SourceLine& t = lines_[pos_];
    const auto [tkeyword, trest] = SplitKeyword(t.text);
    if (EqualsNoCase(tkeyword, "TEXTURES")) {
      ++pos_;
      ParseTextures(t, trest, mesh);
    }
    // One warning covers everything that is left, placed at its first line. This also catches an
    // unknown word after MATERIALS, whereas the same word directly after the groups is an error.
    if (!AtEnd()) Warn(lines_[pos_].number, "text after the last block ignored");
  }

  void ParseMaterials(const SourceLine& header, std::string_view rest, MeshModel& mesh) {
    const auto tokens = Tokens(rest);
    if (tokens.size() != 1) Fail(header.number, "MATERIALS takes one count");
    const long long m = ParseCount(header, tokens[0], "material count");
    constexpr long long kLinesPerMaterial = 6;  // name, MATERIAL line, four colours
    // Dividing the lines left, instead of multiplying the count, avoids overflow for a huge
    // declared count. With 13 lines left, 2 materials pass and 3 fail.
    if (static_cast<unsigned long long>(m) > Remaining() / kLinesPerMaterial)
      Fail(header.number, "MATERIALS declares " + std::to_string(m) +
                              " materials, but the file ends before their names and blocks");
    // All names come first, one whole line each, followed by all the blocks, so the list is sized
    // up front and filled in two passes.
    mesh.materials.resize(static_cast<size_t>(m));
    for (auto& material : mesh.materials)
      material.name = std::string(Take("the material names").text);
    // Blocks pair with names by position; the name on the MATERIAL line is not matched.
    for (long long i = 0; i < m; ++i) {
      const std::string what =
          "material block " + std::to_string(i + 1) + " of " + std::to_string(m);
      const SourceLine& l = Take(what);
      if (!EqualsNoCase(SplitKeyword(l.text).first, "MATERIAL"))
        Fail(l.number, "expected " + what + " (MATERIAL <name>), found " + Quoted(l.text));
      MATERIAL& c = mesh.materials[static_cast<size_t>(i)].colours;
      c.diffuse = ParseColour(Take("the diffuse colour of " + what), nullptr);
      c.ambient = ParseColour(Take("the ambient colour of " + what), nullptr);
      // Only the specular line receives a place for the power, which also raises its limit to five
      // numbers.
      c.specular = ParseColour(Take("the specular colour of " + what), &c.power);
      c.emissive = ParseColour(Take("the emissive colour of " + what), nullptr);
    }
  }

  // r g b [a]; the specular line may add the power as a fifth number.
  COLOUR4 ParseColour(const SourceLine& l, float* power) {
    const auto tokens = Tokens(l.text);
    const size_t most = power ? 5 : 4;
    if (tokens.size() < 3 || tokens.size() > most)
      Fail(l.number,
           "a colour line has 3 to " + std::to_string(most) + " numbers, found " + Quoted(l.text));
    // Missing numbers take these defaults: alpha 1 and power 0. The power is always the fifth
    // number, so "1 1 1 20" on a specular line sets alpha to 20 and leaves the power at 0.
    double v[5] = {0, 0, 0, 1, 0};
    for (size_t i = 0; i < tokens.size(); ++i) v[i] = ParseNumber(l, tokens[i]);
    if (power) *power = static_cast<float>(v[4]);
    return COLOUR4{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                   static_cast<float>(v[3])};
  }

  void ParseTextures(const SourceLine& header, std::string_view rest, MeshModel& mesh) {
    const auto tokens = Tokens(rest);
    if (tokens.size() != 1) Fail(header.number, "TEXTURES takes one count");
    const long long n = ParseCount(header, tokens[0], "texture count");
    if (static_cast<unsigned long long>(n) > Remaining())
      Fail(header.number, "TEXTURES declares " + std::to_string(n) + " textures, but only " +
                              std::to_string(Remaining()) + " lines follow");
    // A name is the whole line, spaces included. An empty line cannot stand for a nameless
    // texture, since SplitLines has dropped it and the next line would be taken instead.
    for (long long i = 0; i < n; ++i) mesh.textures.emplace_back(Take("the texture names").text);
  }

  std::string file_;
  Diagnostics* warnings_;
  std::vector<SourceLine> lines_;
  // The next line to take. It never passes lines_.size(), so the subtraction in Remaining cannot
  // wrap.
  size_t pos_ = 0;
  int lastLine_ = 0;
};

}  // namespace

MeshModel ReadMesh(std::string_view text, const std::string& file, Diagnostics* warnings) {
  // The parser and its views live only for this expression; the mesh holds its own copies of all
  // strings, so it does not depend on text afterwards.
  return MshParser(text, file, warnings).Parse();
}

MeshModel ReadMeshFile(const std::filesystem::path& path, Diagnostics* warnings) {
  // The temporary that ReadWholeFile returns lasts until the full expression ends, which covers
  // the whole parse.
  return ReadMesh(ReadWholeFile(path, "mesh file"), path.string(), warnings);
}

}  // namespace sim
