// Writer of the canonical text mesh form: every group states all its tags (nothing
// relies on inheritance), every vertex line has eight numbers, numbers in their
// shortest exact form, so that reading the output gives back the same model.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "sim/visual/mesh_model.h"

namespace sim {

void WriteMesh(std::ostream& out, const MeshModel& mesh);
std::string MeshText(const MeshModel& mesh);
// Writes through sim::WriteFileAtomically: a failed write leaves the old file. Returns false
// (and leaves the target) on failure.
bool WriteMeshFile(const std::filesystem::path& path, const MeshModel& mesh);

}  // namespace sim
