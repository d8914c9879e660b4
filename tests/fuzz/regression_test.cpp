// The fuzz targets' bodies on the repository's own files and on every input that fuzzing
// once found to break a reader (tests/fuzz/cases/TARGET/): each must be read or refused
// cleanly, never crash, never break an invariant.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "sim/base/file_io.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  std::function<void(std::string_view)> body;
  std::vector<std::string> seeds;  // folders of the repository's files, and their extension
  const char* extension;
};

std::vector<fs::path> FilesIn(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file() && (extension.empty() || e.path().extension() == extension)) {
      files.push_back(e.path());
    }
  }
  return files;
}

TEST(FuzzRegression, EveryReaderTakesTheRepositoryFilesAndWhatFuzzingFound) {
  const fs::path root = VEXA_DEFAULT_DATA_ROOT;
  const Target targets[] = {
      {"scenario", fuzz::Scenario, {"scenarios"}, ".scn"},
      {"arm_block", fuzz::ArmBlock, {}, ""},
      {"mesh", fuzz::Mesh, {"meshes"}, ".msh"},
      {"vessel_class", fuzz::VesselClass, {"config/vessels"}, ".cfg"},
      {"script", fuzz::Script, {"scenarios"}, ".vxs"},
  };
  size_t seeds = 0;
  for (const Target& t : targets) {
    std::vector<fs::path> files = FilesIn(root / "tests" / "fuzz" / "cases" / t.name, "");
    for (const std::string& folder : t.seeds) {
      for (const fs::path& f : FilesIn(root / folder, t.extension)) {
        files.push_back(f);
        ++seeds;
      }
    }
    for (const fs::path& f : files) {
      SCOPED_TRACE(f.string());
      t.body(sim::ReadWholeFile(f, "input"));
    }
  }
  EXPECT_GT(seeds, 0u) << "the repository's own files were not found under " << root;
}

}  // namespace
