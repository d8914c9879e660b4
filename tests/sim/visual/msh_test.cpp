// The .msh reader, writer and the global mesh cache.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "sim/visual/mesh_cache.h"
#include "sim/visual/msh_reader.h"
#include "sim/visual/msh_writer.h"

namespace {

using ::testing::HasSubstr;
using namespace std::string_view_literals;

// Two groups: a quad with vertex lines of 3, 5, 6 and 8 numbers, then a triangle that
// inherits material and texture and has no normals at all.
constexpr const char* kGoodMesh = R"(MSHX1   ; header
STATICMESH
GROUPS2
LABEL   deck
MATERIAL 2
texture 1
GEOM 4 2            ; quad in the y = 0 plane
0 0 0
0 0 1  0.25 0.5
1 0 1  0 3 0
1 0 0  0 2 0  1 1
0 1 2
0 2 3

NONORMAL
GEOM 3 1
0 0 0  0.5 0.5
0 1 0
1 0 0
0 1 2
MATERIALS 2
hull
stripe
MATERIAL hull
0.8 0.8 0.8 1
0.8 0.8 0.8
0.2 0.2 0.2 1 10
0 0 0 1
MATERIAL red_name_not_matched
1 0 0 1
1 0 0 1
0 0 0 1
0 0 0 0.5
TEXTURES 1
deck.dds
)";

// Takes the expected direction in double and compares each component within 1e-6, since the stored
// normal is in single precision and may carry rounding from being normalised.
void ExpectNormal(const NTVERTEX& v, double nx, double ny, double nz) {
  EXPECT_NEAR(v.nx, nx, 1e-6);
  EXPECT_NEAR(v.ny, ny, 1e-6);
  EXPECT_NEAR(v.nz, nz, 1e-6);
}

// Parses kGoodMesh once and follows it through three stages: the groups as stored, the materials
// and textures listed after them, and last the views that HostGroup and HostMaterial give of the
// same model. The model is not const because those views are taken from it.
TEST(MshReader, ReadsEverySpellingAndCompletesWhatIsMissing) {
  sim::MeshModel m = sim::ReadMesh(kGoodMesh, "good.msh");
  ASSERT_EQ(m.groups.size(), 2u);
  const sim::MeshGroup& quad = m.groups[0];
  EXPECT_EQ(quad.label, "deck");
  EXPECT_EQ(quad.materialIndex, 2);
  EXPECT_EQ(quad.textureIndex, 1);
  ASSERT_EQ(quad.vertices.size(), 4u);
  EXPECT_EQ(quad.indices, (std::vector<WORD>{0, 1, 2, 0, 2, 3}));
  // Five numbers are x y z u v.
  EXPECT_FLOAT_EQ(quad.vertices[1].z, 1);
  EXPECT_FLOAT_EQ(quad.vertices[1].tu, 0.25f);
  EXPECT_FLOAT_EQ(quad.vertices[1].tv, 0.5f);
  // Given normals are normalised; eight numbers carry u v.
  ExpectNormal(quad.vertices[2], 0, 1, 0);
  // The lines give 0 3 0 for vertex 2 and 0 2 0 for vertex 3; both must come out with length 1.
  ExpectNormal(quad.vertices[3], 0, 1, 0);
  EXPECT_FLOAT_EQ(quad.vertices[3].tu, 1);
  // Missing normals come from the faces: clockwise seen from +y (left-handed), so +y.
  ExpectNormal(quad.vertices[0], 0, 1, 0);
  // Worked for triangle 0 1 2: a is (0,0,0), b is (0,0,1), c is (1,0,1), so (b - a) x (c - a) =
  // (0,1,0). Vertex 1 is used by that triangle alone, vertex 0 by both, and both triangles face
  // +y.
  ExpectNormal(quad.vertices[1], 0, 1, 0);

  // The second group states neither label, material nor texture, so what is found here is what the
  // reader carries over or resets between groups.
  const sim::MeshGroup& tri = m.groups[1];
  EXPECT_EQ(tri.label, "") << "a label names one group only";
  EXPECT_EQ(tri.materialIndex, 2) << "material carries over";
  EXPECT_EQ(tri.textureIndex, 1) << "texture carries over";
  // (0,0,0) (0,1,0) (1,0,0): clockwise seen from -z, so its normal is -z.
  for (const NTVERTEX& v : tri.vertices) ExpectNormal(v, 0, 0, -1);
  // The first vertex line has five numbers, so it brings its own u v even though the group is
  // marked NONORMAL.
  EXPECT_FLOAT_EQ(tri.vertices[0].tu, 0.5f);

  ASSERT_EQ(m.materials.size(), 2u);
  EXPECT_EQ(m.materials[0].name, "hull");
  // The second block's own header says red_name_not_matched, yet the name kept is the second one
  // in the list.
  EXPECT_EQ(m.materials[1].name, "stripe") << "blocks pair with names by position";
  // Ambient is the block's second colour line, which has only three numbers here. The power
  // checked next is the fifth number of the third line.
  EXPECT_FLOAT_EQ(m.materials[0].colours.ambient.a, 1) << "alpha defaults to 1";
  EXPECT_FLOAT_EQ(m.materials[0].colours.power, 10);
  EXPECT_FLOAT_EQ(m.materials[1].colours.emissive.a, 0.5f);
  EXPECT_EQ(m.textures, (std::vector<std::string>{"deck.dds"}));

  // The interface's views: 0-based material, stable vertex pointer.
  MESHGROUP* view = m.HostGroup(0);
  ASSERT_NE(view, nullptr);
  // The file counts materials from 1 and the interface from 0, so the stored index 2 is seen as 1.
  EXPECT_EQ(view->MtrlIdx, 1u);
  EXPECT_EQ(view->nVtx, 4u);
  EXPECT_EQ(view->nIdx, 6u);
  // The view points into the group's own vector rather than at a copy, so anything that makes that
  // vector reallocate leaves Vtx dangling.
  EXPECT_EQ(view->Vtx, m.groups[0].vertices.data());
  // Two groups and two materials make index 1 the last valid one; index 2 gives null, not an
  // error.
  EXPECT_EQ(m.HostGroup(2), nullptr);
  EXPECT_EQ(m.HostMaterial(2), nullptr);
}

// The group names material 7 while the file has no material list at all. Reading still succeeds,
// and the fallback shows in the interface view.
TEST(MshReader, MaterialPastTheListFallsBackToTheDefault) {
  sim::MeshModel m =
      sim::ReadMesh("MSHX1\nGROUPS 1\nMATERIAL 7\nGEOM 3 1\n0 0 0\n0 1 0\n1 0 0\n0 1 2\n", "m.msh");
  EXPECT_EQ(m.HostGroup(0)->MtrlIdx, SPEC_DEFAULT);
  EXPECT_TRUE(m.materials.empty());
}

// One malformed input and the error it must raise. The line is counted from 1; when a declared
// count exceeds the lines left, it is the line of the declaration, not the place where the text
// runs out.
struct BrokenCase {
  const char* what;
  std::string_view text;  // may hold NUL bytes
  int line;
  const char* message;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }

class MshReaderBroken : public ::testing::TestWithParam<BrokenCase> {};

// Only InputError is caught, so an exception of another type fails the case. The location is
// checked twice, as fields and as the "bad.msh:5: " style prefix of the message, because the two
// could drift apart.
TEST_P(MshReaderBroken, SaysFileLineAndWhatIsWrong) {
  const BrokenCase& c = GetParam();
  try {
    sim::ReadMesh(c.text, "bad.msh");
    FAIL() << c.what << ": no error";
  } catch (const sim::InputError& e) {
    EXPECT_EQ(e.Where().file, "bad.msh") << c.what;
    EXPECT_EQ(e.Where().line, c.line) << c.what << ": " << e.what();
    EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
    EXPECT_THAT(e.what(), HasSubstr("bad.msh:" + std::to_string(c.line) + ": ")) << c.what;
  }
}

// The body of a one-triangle group, three vertex lines and one index line, to go after a "GEOM 3
// 1" line.
constexpr const char* kTri = "0 0 0\n0 1 0\n1 0 0\n0 1 2\n";

INSTANTIATE_TEST_SUITE_P(
    Inputs, MshReaderBroken,
    ::testing::Values(
        BrokenCase{"empty file", "", 1, "missing MSHX1"},
        BrokenCase{"no header", "GROUPS 1\n", 1, "missing MSHX1"},
        BrokenCase{"negative group count", "MSHX1\nGROUPS -2\n", 2, "negative"},
        BrokenCase{"group count not a number", "MSHX1\nGROUPS two\n", 2, "not a whole number"},
        BrokenCase{"lying group count", "MSHX1\nGROUPS 4000000000\nGEOM 0 0\n", 2,
                   "only 1 lines follow"},
        BrokenCase{"lying vertex count", "MSHX1\nGROUPS 1\nGEOM 60000 1\n0 0 0\n", 3,
                   "only 1 lines follow"},
        BrokenCase{"too many vertices for 16-bit indices", "MSHX1\nGROUPS 1\nGEOM 70000 0\n", 3,
                   "at most 65536"},
        BrokenCase{"negative triangle count", "MSHX1\nGROUPS 1\nGEOM 3 -1\n", 3, "negative"},
        BrokenCase{"fewer vertex lines than declared",
                   "MSHX1\nGROUPS 2\nGEOM 4 1\n0 0 0\n0 1 0\n1 0 0\n0 1 2\nGEOM 3 1\n0 0 0\n0 1 "
                   "0\n1 0 0\n0 1 2\n",
                   8, "expected a triangle line"},
        BrokenCase{"fewer triangle lines than declared",
                   "MSHX1\nGROUPS 1\nGEOM 3 2\n0 0 0\n0 1 0\n1 0 0\n0 1 2\n", 3,
                   "3 vertices and 2 triangles, but only 4 lines follow"},
        BrokenCase{"fewer triangle lines than declared, a group follows",
                   "MSHX1\nGROUPS 2\nGEOM 3 2\n0 0 0\n0 1 0\n1 0 0\n0 1 2\nGEOM 3 1\n0 0 0\n0 1 "
                   "0\n1 0 0\n0 1 2\n",
                   8, "expected a triangle line, found 'GEOM 3 1'"},
        BrokenCase{"truncated file", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n0 1", 3,
                   "only 2 lines follow"},
        BrokenCase{"bad number", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n0 1x 0\n1 0 0\n0 1 2\n", 5,
                   "'1x'"},
        BrokenCase{"not finite", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n0 nan 0\n1 0 0\n0 1 2\n", 5,
                   "'nan'"},
        BrokenCase{"past single precision",
                   "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n0 1e39 0\n1 0 0\n0 1 2\n", 5,
                   "number '1e39' is too large for a mesh"},
        BrokenCase{"four numbers on a vertex line",
                   "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0 1\n0 1 0\n1 0 0\n0 1 2\n", 4,
                   "3, 5, 6 or 8 numbers"},
        BrokenCase{"triangle index past the vertices",
                   "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n0 1 0\n1 0 0\n0 1 3\n", 7,
                   "index 3 is past the group's 3 vertices"},
        BrokenCase{"triangle with two indices",
                   "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n0 1 0\n1 0 0\n0 1\n", 7, "3 vertex indices"},
        BrokenCase{"more groups than declared",
                   "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n0 1 0\n1 0 0\n0 1 2\nGEOM 0 0\n", 8,
                   "expected MATERIALS"},
        BrokenCase{"fewer groups than declared", "MSHX1\nGROUPS 2\nGEOM 0 0\nMATERIALS 0\n", 4,
                   "'MATERIALS' comes after 1"},
        BrokenCase{"material blocks missing", "MSHX1\nGROUPS 0\nMATERIALS 2\nhull\nred\n", 3,
                   "ends before their names and blocks"},
        BrokenCase{
            "material block header missing",
            "MSHX1\nGROUPS 0\nMATERIALS 1\nhull\n1 1 1 1\n1 1 1 1\n1 1 1 1\n1 1 1 1\n1 1 1 1\n", 5,
            "expected material block 1 of 1"},
        BrokenCase{"short colour line",
                   "MSHX1\nGROUPS 0\nMATERIALS 1\nhull\nMATERIAL hull\n1 1\n1 1 1\n1 1 1\n1 1 1\n",
                   6, "a colour line has 3 to 4 numbers"},
        BrokenCase{"truncated texture list", "MSHX1\nGROUPS 0\nMATERIALS 0\nTEXTURES 3\na.dds\n", 4,
                   "only 1 lines follow"},
        BrokenCase{"binary garbage",
                   "MSHX1\nGROUPS 1\n\x7f"
                   "ELF\x02\x01\0\0\x03"sv,
                   3, "binary data"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "16-bit" becomes "16_bit".
      // Descriptions must still differ after this, as duplicate names are rejected.
      std::string name;
      for (char c : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Equal text alone would not catch a field that the writer drops, since it would be missing both
// times. That is why single values are compared after the second read as well.
TEST(MshWriter, RoundTripIsExact) {
  sim::MeshModel m = sim::ReadMesh(kGoodMesh, "good.msh");
  // The label, flags and wrap bits are set by hand because kGoodMesh gives this group none of
  // them.
  m.groups[1].label = "wedge";
  m.groups[1].flags = 0x1A;
  m.groups[1].texWrap = sim::kTexWrapU | sim::kTexWrapV;
  m.groups[1].vertices[2].x = 0.1f;  // a value with no short decimal form
  const std::string text = sim::MeshText(m);
  const sim::MeshModel back = sim::ReadMesh(text, "round.msh");
  EXPECT_EQ(sim::MeshText(back), text);
  ASSERT_EQ(back.groups.size(), 2u);
  EXPECT_EQ(back.groups[1].flags, 0x1Au);
  EXPECT_EQ(back.groups[1].texWrap, 3);
  EXPECT_EQ(back.groups[1].label, "wedge");
  // Compared exactly, not within a tolerance: the written digits must lead back to the same float.
  EXPECT_EQ(back.groups[1].vertices[2].x, 0.1f);
  EXPECT_EQ(back.groups[0].vertices[1].tv, 0.5f);
  EXPECT_EQ(back.materials[1].colours.emissive.a, 0.5f);
}

// ---- the global mesh cache ------------------------------------------------------

class MeshCacheTest : public ::testing::Test {
 protected:
  // The process id and test name keep tests that run at the same time out of each other's folder.
  // The folder is emptied first in case an earlier run with the same id left files behind.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vexa_mesh_cache_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "Sub");
    Write("Sub/Thing.msh", std::string("MSHX1\nGROUPS 1\nGEOM 3 1\n") + kTri);
    // Declares three vertices and a triangle but supplies one line, so the file is found and then
    // fails to parse.
    Write("broken.msh", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the text is on disk before a test
  // calls Load.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

  std::filesystem::path dir_;
  sim::MeshCache cache_;
  sim::Diagnostics warnings_;
};

// Slash direction, letter case and the .msh ending must all lead to one cache entry. Comparing
// pointers proves that the model is the same object, not an equal copy.
TEST_F(MeshCacheTest, OneCopyPerFileWhateverTheSpelling) {
  sim::MeshModel* a = cache_.Load("Sub\\Thing", dir_, warnings_);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache_.Load("sub/thing", dir_, warnings_), a);
  EXPECT_EQ(cache_.Load("SUB\\THING.MSH", dir_, warnings_), a);
  EXPECT_TRUE(cache_.Owns(a->Handle()));
  EXPECT_EQ(cache_.LoadedCount(), 1u);
  EXPECT_TRUE(warnings_.Items().empty());
}

// Each name is loaded twice: both calls must give null, but only one warning may appear, so the
// cache has to remember failures too. The last two names must be refused for their form, not
// reported as missing files.
TEST_F(MeshCacheTest, MissingBrokenOrUnsafeNamesGiveNullAndOneWarning) {
  struct Case {
    const char* name;
    const char* message;
  };
  for (const Case& c :
       {Case{"nothing", "nothing.msh: mesh file not found"},
        Case{"broken", "broken.msh:3: GEOM declares 3 vertices and 1 triangles, but only 1 lines"},
        Case{"../Sub/Thing", "must be a path inside the mesh folder"},
        Case{"/etc/passwd", "must be a path inside the mesh folder"}}) {
    // Emptied for each name, so that the count of one below belongs to this case alone.
    warnings_.Clear();
    EXPECT_EQ(cache_.Load(c.name, dir_, warnings_), nullptr) << c.name;
    EXPECT_EQ(cache_.Load(c.name, dir_, warnings_), nullptr) << c.name;
    ASSERT_EQ(warnings_.Items().size(), 1u) << c.name;
    EXPECT_THAT(warnings_.Items()[0].Text(), HasSubstr(c.message)) << c.name;
  }
  EXPECT_FALSE(cache_.Owns(nullptr));
}

}  // namespace
