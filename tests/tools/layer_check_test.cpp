// The layout checks on small trees written for each test: cycles between folders found and
// named, includes that are no edges, and host declarations the module never uses.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sim_fixture.h"
#include "tools/host_usage.h"
#include "tools/layer_graph.h"

namespace {

using simtest::TempDir;
using simtest::WriteFile;

// Path is relative to the temporary root. Both members point at string literals, which live for
// the whole run, so copying a File into the vector's initializer list is cheap and leaves nothing
// dangling.
struct File {
  const char* path;
  const char* text;
};

// Makes each file's parent folders before writing it, so a tree can be given as a flat list in
// whatever order reads best.
void WriteTree(const TempDir& dir, const std::vector<File>& files) {
  for (const File& f : files) {
    std::filesystem::create_directories((dir / f.path).parent_path());
    WriteFile(dir / f.path, f.text);
  }
}

// The printed form of the graph, so that one string comparison covers the edges, their counts and
// their order, and an extra edge fails the test as surely as a missing one.
std::string Edges(const treecheck::LayerGraph& graph) {
  std::ostringstream out;
  treecheck::PrintEdges(graph, out);
  return out.str();
}

// The edge sim/world -> sim/drawing comes from a header and the edge back from a .cpp file, so
// both kinds must be read for the cycle to close. The first include of hud.cpp stays within
// sim/drawing and adds no edge. host is included but includes nothing back, so it must not show up
// in the cycle.
TEST(LayerCheck, ACycleIsFoundAndNamedWithOneIncludePerEdge) {
  TempDir dir;
  WriteTree(dir, {{"sim/world/world.h", "#pragma once\n\n#include \"sim/drawing/hud.h\"\n"},
                  {"sim/drawing/hud.h", "#pragma once\n"},
                  {"sim/drawing/hud.cpp",
                   "#include \"sim/drawing/hud.h\"\n#include \"sim/world/world.h\"\n"},
                  {"host/oapi.h", "#pragma once\n"},
                  {"sim/world/world.cpp", "#include \"host/oapi.h\"\n"}});
  const treecheck::LayerGraph graph = treecheck::ReadLayerGraph(dir.Path());
  EXPECT_EQ(Edges(graph),
            "sim/drawing -> sim/world 1\n"
            "sim/world -> host 1\n"
            "sim/world -> sim/drawing 1\n");
  std::ostringstream out;
  EXPECT_EQ(treecheck::ReportCycles(graph, out), 1);
  EXPECT_EQ(out.str(),
            "layer cycle: sim/drawing -> sim/world -> sim/drawing\n"
            "  sim/drawing/hud.cpp:2 includes sim/world/world.h\n"
            "  sim/world/world.h:3 includes sim/drawing/hud.h\n");
}

// The folder module sits in two loops that share no other folder. They must come out as two
// cycles, not as one group of three folders. Each starts at its alphabetically first folder and
// repeats it at the end, which gives arm, module, arm and then module, payload, module.
TEST(LayerCheck, EachPairOfFoldersThatIncludeEachOtherIsACycleOfItsOwn) {
  TempDir dir;
  WriteTree(dir, {{"module/vessel.h", "#include \"arm/joint.h\"\n#include \"payload/grab.h\"\n"},
                  {"arm/joint.h", "#include \"module/vessel.h\"\n"},
                  {"payload/grab.h", "#include \"module/vessel.h\"\n"}});
  const auto cycles = treecheck::FindCycles(treecheck::ReadLayerGraph(dir.Path()));
  EXPECT_EQ(cycles, (std::vector<std::vector<std::string>>{{"arm", "module", "arm"},
                                                           {"module", "payload", "module"}}));
}

// Every include that must not count would add an edge or a folder to the expected text. A
// commented include read as real would add arm -> module and close a cycle with module -> arm. The
// include in joint.cpp resolves to arm/joint.h, inside its own folder, so it adds nothing to the
// counts.
TEST(LayerCheck, ADagPassesAndOnlyIncludesOfProductFilesAreEdges) {
  TempDir dir;
  WriteTree(dir, {{"host/oapi.h", "#pragma once\n#include <vector>\n"},
                  // A system header, a file of no tree, a test helper and a commented
                  // include are no edges; a name relative to the file's own folder is one.
                  {"arm/joint.h",
                   "#include <string>\n#include \"host/oapi.h\"\n#include \"nowhere/x.h\"\n"
                   "#include \"tests/support/helper.h\"\n// #include \"module/vessel.h\"\n"
                   "/* #include \"module/vessel.h\" */\n"},
                  {"arm/joint.cpp", "#include \"joint.h\"\n"},
                  {"module/vessel.h", "#include \"arm/joint.h\"\n#include \"../host/oapi.h\"\n"},
                  {"tests/support/helper.h", "#include \"module/vessel.h\"\n"},
                  {"build/gen.h", "#include \"module/vessel.h\"\n"},
                  {"tools/tool.cpp", "#include \"module/vessel.h\"\n"}});
  const treecheck::LayerGraph graph = treecheck::ReadLayerGraph(dir.Path());
  // The edge module -> host comes from "../host/oapi.h", so a path that climbs out of the folder
  // has to be resolved before its folder is taken.
  EXPECT_EQ(Edges(graph), "arm -> host 1\nmodule -> arm 1\nmodule -> host 1\n");
  EXPECT_TRUE(treecheck::FindCycles(graph).empty());
  std::ostringstream out;
  // Without a cycle the report stays silent, so a clean tree prints nothing at all.
  EXPECT_EQ(treecheck::ReportCycles(graph, out), 0);
  EXPECT_EQ(out.str(), "");
}

// sim and sim/world are separate nodes although one path lies inside the other. If files were
// grouped by their top folder alone, both includes would fall within sim and the cycle would
// vanish.
TEST(LayerCheck, AnIncludeOfAParentFolderIsAnEdgeToIt) {
  TempDir dir;
  WriteTree(dir, {{"sim/text_util.h", "#include \"sim/world/vessel.h\"\n"},
                  {"sim/world/vessel.h", "#pragma once\n"},
                  {"sim/world/vessel.cpp",
                   "#include \"sim/world/vessel.h\"\n#include \"sim/text_util.h\"\n"}});
  const treecheck::LayerGraph graph = treecheck::ReadLayerGraph(dir.Path());
  EXPECT_EQ(Edges(graph), "sim -> sim/world 1\nsim/world -> sim 1\n");
  EXPECT_EQ(treecheck::FindCycles(graph),
            (std::vector<std::vector<std::string>>{{"sim", "sim/world", "sim"}}));
}

// Each unused name is also planted where it must not count as a use: oapiUnused in a comment, in a
// string and in sim/, GetSize in a comment and in sim/, Pixel in a test. The host headers also
// hold what is no candidate at all: a macro, a typedef, an enum, constructors, deleted members and
// functions with a body.
TEST(HostUsage, NamesEachDeclarationTheModuleNeverUses) {
  TempDir dir;
  WriteTree(dir,
            {{"host/oapi.h",
              "#pragma once\n"
              "#define HOST_MACRO(x) (x)\n"
              "typedef void (*CALLBACK_FN)(int);\n"
              "enum Mode { MODE_A, MODE_B };\n"
              "// void oapiInAComment();\n"
              "double oapiUsed(int a);\n"
              "double oapiUnused(int a,\n"
              "                  int b = 0);\n"
              "inline double helper(double x) { return x; }\n"
              "struct V { double x; V() : x(0) {} double Norm() const { return x; } };\n"},
             {"host/vessel.h",
              "#pragma once\n"
              "namespace oapi {\n"
              "class Pad {\n"
              " public:\n"
              "  virtual ~Pad() = default;\n"
              "  virtual void Line(int x0, int y0) = 0;\n"
              "  virtual void Pixel(int x, int y) = 0;\n"
              "};\n"
              "}  // namespace oapi\n"
              "class VESSEL {\n"
              " public:\n"
              "  VESSEL(int h);\n"
              "  VESSEL(const VESSEL&) = delete;\n"
              "  VESSEL& operator=(const VESSEL&) = delete;\n"
              "  double GetSize() const;\n"
              "  void SetSize(double s) const;\n"
              "  virtual void clbkPostStep(double simt);\n"
              "  virtual void clbkPreStep(double simt);\n"
              " protected:\n"
              "  int handle_;\n"
              "};\n"},
             {"arm/arm.cpp",
              "// GetSize and oapiUnused are only named in this comment.\n"
              "const char* kText = \"oapiUnused\";\n"
              "void F(oapi::Pad* p, const VESSEL& v) { p->Line(0, 0); v.SetSize(oapiUsed(1)); }\n"
              "void Arm::clbkPostStep(double simt) {}\n"},
             {"sim/api.cpp", "double oapiUnused(int, int) { return GetSize(); }\n"},
             {"tests/arm_test.cpp", "void T() { Pixel(1, 2); }\n"}});
  std::ostringstream out;
  // Four remain because oapiUsed, Line and SetSize are called in arm.cpp and clbkPostStep is
  // defined there. The namespace oapi is left out of the printed scope, so the method reads
  // Pad::Pixel.
  EXPECT_EQ(treecheck::ReportUnusedHostDeclarations(dir.Path(), out), 4);
  EXPECT_EQ(
      out.str(),
      "host/oapi.h:7: oapiUnused is declared but the module never calls it\n"
      "host/vessel.h:7: Pad::Pixel is declared but the module never calls it\n"
      "host/vessel.h:15: VESSEL::GetSize is declared but the module never calls it\n"
      "host/vessel.h:18: VESSEL::clbkPreStep is declared but the module never overrides it\n");
}

}  // namespace
