// Reader of the simulator's text mesh format (.msh). Lenient about what the format
// leaves open (tag order, inherited tags, short vertex lines, comments, case), strict
// about what would corrupt the mesh: every fault is a sim::InputError "file:line: what".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "sim/base/diagnostics.h"
#include "sim/visual/mesh_model.h"

namespace sim {

// file names the source in messages. Harmless oddities (an unknown group tag, text
// after the last block) go to warnings when given.
MeshModel ReadMesh(std::string_view text, const std::string& file, Diagnostics* warnings = nullptr);
MeshModel ReadMeshFile(const std::filesystem::path& path, Diagnostics* warnings = nullptr);

}  // namespace sim
