// vexa-make-meshes: writes the project's meshes, or checks that the committed files are
// what the generator makes.
//   vexa-make-meshes MESHDIR           write every mesh under MESHDIR
//   vexa-make-meshes --check MESHDIR   exit 1 and name each file that differs
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "meshes/generator/meshes.h"
#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"
#include "sim/visual/msh_writer.h"

namespace {

struct Output {
  const char* file;  // relative to the mesh folder
  std::function<sim::MeshModel()> make;
};

const std::vector<Output>& Outputs() {
  static const std::vector<Output> outputs = {
      {"VEXA/VEXA.msh", meshgen::ArmMesh},
      {"VEXA/platform_1.msh", meshgen::RailPlatform1},
      {"VEXA/platform_2.msh", meshgen::RailPlatform2},
      {"VEXA/platform_custom_1.msh", meshgen::CustomPlatform1},
      {"VEXA/platform_custom_2.msh", meshgen::CustomPlatform2},
      {"VEXA/platform_custom_3.msh", meshgen::CustomPlatform3},
      {"Station.msh", meshgen::StationMesh},
      {"Cargo.msh", meshgen::CargoMesh},
      {"Tug.msh", meshgen::TugMesh},
  };
  return outputs;
}

// The committed file's text; empty when it cannot be read (it then differs).
std::string ReadFile(const std::filesystem::path& p) {
  try {
    return sim::ReadWholeFile(p, "mesh file");
  } catch (const sim::InputError&) {
    return {};
  }
}

int Write(const std::filesystem::path& dir) {
  for (const Output& o : Outputs()) {
    const auto path = dir / o.file;
    std::filesystem::create_directories(path.parent_path());
    if (!sim::WriteMeshFile(path, o.make())) {
      std::fprintf(stderr, "%s: cannot write\n", path.string().c_str());
      return 1;
    }
  }
  return 0;
}

int Check(const std::filesystem::path& dir) {
  int stale = 0;
  for (const Output& o : Outputs()) {
    const auto path = dir / o.file;
    if (ReadFile(path) != sim::MeshText(o.make())) {
      std::fprintf(stderr, "%s: differs from what vexa-make-meshes makes; run it again\n",
                   path.string().c_str());
      ++stale;
    }
  }
  return stale == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 1 && args[0] != "--check") return Write(args[0]);
    if (args.size() == 2 && args[0] == "--check") return Check(args[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexa-make-meshes: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: vexa-make-meshes MESHDIR | --check MESHDIR\n");
  return 2;
}
