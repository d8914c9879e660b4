#include "sim/visual/msh_writer.h"

#include <charconv>
#include <sstream>
#include <system_error>

#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"

namespace sim {

namespace {

// Shortest text that reads back as the same float; -0 is written as 0.
std::string Num(float v) {
  if (v == 0.0f) return "0";
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, result.ptr);
}

void WriteColour(std::ostream& out, const COLOUR4& c) {
  out << Num(c.r) << ' ' << Num(c.g) << ' ' << Num(c.b) << ' ' << Num(c.a);
}

const char* TexWrapText(int wrap) {
  switch (wrap) {
    case kTexWrapU:
      return "U";
    case kTexWrapV:
      return "V";
    default:
      return "UV";
  }
}

// A reader carries a group's tags over from the group before it (the first from 0): a tag
// is written where it differs from what the reader would carry over.
void WriteGroup(std::ostream& out, const MeshGroup& g, const MeshGroup& previous) {
  if (!g.label.empty()) out << "LABEL " << g.label << '\n';
  out << "MATERIAL " << g.materialIndex << '\n';
  out << "TEXTURE " << g.textureIndex << '\n';
  if (g.texWrap != previous.texWrap && g.texWrap != 0) {
    out << "TEXWRAP " << TexWrapText(g.texWrap) << '\n';
  }
  if (g.flags != previous.flags) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, g.flags, 16);
    out << "FLAG 0x" << std::string(buf, r.ptr) << '\n';
  }
  if (g.zBias != previous.zBias) out << "ZBIAS " << g.zBias << '\n';
  out << "GEOM " << g.vertices.size() << ' ' << g.TriangleCount() << '\n';
  for (const NTVERTEX& v : g.vertices) {
    out << Num(v.x) << ' ' << Num(v.y) << ' ' << Num(v.z) << ' ' << Num(v.nx) << ' ' << Num(v.ny)
        << ' ' << Num(v.nz) << ' ' << Num(v.tu) << ' ' << Num(v.tv) << '\n';
  }
  for (size_t t = 0; t + 2 < g.indices.size(); t += 3)
    out << g.indices[t] << ' ' << g.indices[t + 1] << ' ' << g.indices[t + 2] << '\n';
}

}  // namespace

void WriteMesh(std::ostream& out, const MeshModel& mesh) {
  out << "MSHX1\n";
  out << "GROUPS " << mesh.groups.size() << '\n';
  MeshGroup previous;  // the tags a reader starts the first group from
  for (const MeshGroup& g : mesh.groups) {
    WriteGroup(out, g, previous);
    previous.texWrap = g.texWrap;
    previous.flags = g.flags;
    previous.zBias = g.zBias;
  }
  out << "MATERIALS " << mesh.materials.size() << '\n';
  // A name line cannot be empty (blank lines mean nothing), so a nameless material gets one.
  auto name = [&](size_t i) {
    return mesh.materials[i].name.empty() ? "material_" + std::to_string(i + 1)
                                          : mesh.materials[i].name;
  };
  for (size_t i = 0; i < mesh.materials.size(); ++i) out << name(i) << '\n';
  for (size_t i = 0; i < mesh.materials.size(); ++i) {
    const MeshMaterial& m = mesh.materials[i];
    out << "MATERIAL " << name(i) << '\n';
    WriteColour(out, m.colours.diffuse);
    out << '\n';
    WriteColour(out, m.colours.ambient);
    out << '\n';
    WriteColour(out, m.colours.specular);
    out << ' ' << Num(m.colours.power) << '\n';
    WriteColour(out, m.colours.emissive);
    out << '\n';
  }
  out << "TEXTURES " << mesh.textures.size() << '\n';
  for (const std::string& t : mesh.textures) out << t << '\n';
}

std::string MeshText(const MeshModel& mesh) {
  std::ostringstream out;
  WriteMesh(out, mesh);
  return out.str();
}

bool WriteMeshFile(const std::filesystem::path& path, const MeshModel& mesh) {
  try {
    WriteFileAtomically(path, MeshText(mesh));
  } catch (const InputError&) {
    return false;
  }
  return true;
}

}  // namespace sim
