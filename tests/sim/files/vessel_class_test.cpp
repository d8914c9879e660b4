// Vessel class files: the keys, thrusters in group order, lists, errors with file:line,
// and file names found without regard to case.
#include "sim/files/vessel_class.h"

#include <gtest/gtest.h>

#include "sim/base/diagnostics.h"
#include "sim/base/text_util.h"
#include "sim/files/vessel_class_registry.h"
#include "tests/support/sim_fixture.h"

namespace {

// One text exercises many rules of the parser, and each expectation below leans on a particular
// line of it. The unknown SomeFutureKey must pass without an error. The second Mass line is not a
// number, so it would throw if reading went on past END_PARSE.
TEST(SimVesselClass, ReadsKeysListsAndThrusters) {
  sim::VesselClassDef def = sim::ParseVesselClass(
      "; a comment line\n"
      "ClassName = Shuttle\n"
      "module = Ferry        ; keys without regard to case\n"
      "MeshName = Ships\\Shuttle\n"
      "Mass = 1500\n"
      "Size = 3.5\n"
      "Inertia = 1 2 3\n"
      "PropellantResource2 = 40\n"
      "MaxMainThrust = 1000\n"
      "MEngineRef1 = -1 0 -2\n"
      "MEngineRef2 = 1 0 -2\n"
      "MaxHoverThrust = 300\n"
      "MaxAttitudeThrust = 10\n"
      "SomeFutureKey = whatever\n"
      "BEGIN_DOCKLIST\n"
      "0 0 2   0 0 1   0 1 0   588\n"
      "END_DOCKLIST\n"
      "BEGIN_ATTACHMENT\n"
      "P 0 1 0   0 2 0   0 0 1   GS\n"
      "C 0 0 -5  0 0 -1  0 1 0   XS\n"
      "END_ATTACHMENT\n"
      "END_PARSE\n"
      "Mass = not read after END_PARSE\n",
      "Shuttle.cfg");
  EXPECT_EQ(def.className, "Shuttle");
  // The key is written in lower case, and both the trailing comment and the spaces before it are
  // cut from the value.
  EXPECT_EQ(def.module, "Ferry");
  // The literal holds a single backslash, which the parser keeps: the name stays as written in the
  // file.
  EXPECT_EQ(def.meshName, "Ships\\Shuttle");
  EXPECT_EQ(def.mass, 1500);
  EXPECT_EQ(def.size, 3.5);
  EXPECT_EQ(def.pmi.z, 3);
  // Only resource 2 is given. Indices count from 1, so it lands in element 1, and the gap before
  // it is filled with 0.
  EXPECT_EQ(def.propellant, (std::vector<double>{0, 40}));
  // Two engines come from the MEngineRef lines, one hover thruster from MaxHoverThrust although no
  // position is given, and 24 from MaxAttitudeThrust: 27 in all. The indices below depend on this
  // count and order.
  ASSERT_EQ(def.thrusters.size(), 2u + 1u + 24u);
  // MaxMainThrust = 1000 over two engines gives 1000 / 2 = 500 each.
  EXPECT_EQ(def.thrusters[0].maxThrust, 500) << "a group's thrust is shared by its engines";
  EXPECT_EQ(def.thrusters[1].pos.x, 1);
  EXPECT_EQ(def.thrusters[2].group, THGROUP_HOVER);
  EXPECT_EQ(def.thrusters[2].dir.y, 1);
  // The attitude thrusters start after the two mains and the hover, at 2 + 1 = 3, and run to index
  // 26.
  EXPECT_EQ(def.thrusters[3].group, THGROUP_ATT_PITCHUP);
  EXPECT_EQ(def.thrusters.back().group, THGROUP_ATT_BACK);
  ASSERT_EQ(def.docks.size(), 1u);
  // The tenth number of the row. It may be left out: a row of nine numbers in the bad cases below
  // gets as far as the check for zero vectors.
  EXPECT_EQ(def.docks[0].idsChannel, 588);
  ASSERT_EQ(def.attachments.size(), 2u);
  EXPECT_TRUE(def.attachments[0].toParent);
  // The row gives (0, 2, 0), which is stored as (0, 1, 0).
  EXPECT_EQ(def.attachments[0].dir.y, 1) << "directions are made unit";
  EXPECT_EQ(def.attachments[1].id, "XS");
}

// A text that must be refused, with the place and the start of the message expected for it.
struct BadLine {
  const char* text;
  int line;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadLine. Without it a failing case would be shown as raw bytes.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.message; }

class SimVesselClassBad : public ::testing::TestWithParam<BadLine> {};

TEST_P(SimVesselClassBad, NamesFileAndLine) {
  const BadLine& c = GetParam();
  try {
    sim::ParseVesselClass(std::string("ClassName = X\n") + c.text, "X.cfg");
    // Reached only if the parser took the bad text. An exception of a type other than InputError
    // is not caught below and fails the test too.
    FAIL() << "accepted";
  } catch (const sim::InputError& e) {
    EXPECT_EQ(e.Where().line, c.line) << e.what();
    // Searches for a part of the message, so a case may give just its beginning, but file, line
    // and message must follow each other exactly, as in "X.cfg:2: Size must be positive".
    EXPECT_NE(std::string(e.what()).find("X.cfg:" + std::to_string(c.line) + ": " + c.message),
              std::string::npos)
        << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimVesselClassBad,
    ::testing::Values(
        BadLine{"Mass = heavy\n", 2, "Mass: expected a number"},
        BadLine{"Mass = inf\n", 2, "Mass: expected a number: 'inf' is not a finite"},
        // A control byte of the file never reaches the terminal.
        BadLine{"Mass = \x1b[2J\x07\n", 2, "Mass: expected a number: '?[2J?' is not a number"},
        BadLine{"Inertia = nan 1 1\n", 2, "Inertia: expected three numbers"},
        BadLine{"MaxMainThrust = 1e999\n", 2,
                "MaxMainThrust: expected a number: '1e999' is too large for a number"},
        BadLine{"BEGIN_DOCKLIST\n0 0 0 0 0 1 0 1 nan\nEND_DOCKLIST\n", 3,
                "dock port: expected a number: 'nan' is not a finite number"},
        BadLine{"Size = -1\n", 2, "Size must be positive"},
        BadLine{"\nInertia = 1 2\n", 3, "Inertia: expected three numbers"},
        BadLine{"MaxMainThrust = -5\n", 2, "MaxMainThrust must not be negative"},
        BadLine{"MEngineRef0 = 0 0 0\n", 2, "MEngineRef0: index must be"},
        BadLine{"just words\n", 2, "expected 'Key = value'"},
        BadLine{"BEGIN_DOCKLIST\n0 0 0 0 0 1\nEND_DOCKLIST\n", 3, "dock port: expected"},
        BadLine{"BEGIN_DOCKLIST\n0 0 0  0 0 0  0 1 0\nEND_DOCKLIST\n", 3,
                "dock port: direction and rotation must not be zero"},
        BadLine{"BEGIN_ATTACHMENT\nQ 0 0 0 0 0 1 0 1 0 ID\nEND_ATTACHMENT\n", 3,
                "attachment: expected P or C"},
        BadLine{"BEGIN_ATTACHMENT\nC 0 0 0 0 0 1 0 1 0 TOOLONGID\nEND_ATTACHMENT\n", 3,
                "attachment: id 'TOOLONGID' is longer than 8 characters"},
        BadLine{"Mass = 5\nBEGIN_ATTACHMENT\nC 0 0 0 0 0 1 0 1 0 A\n", 3,
                "BEGIN_ATTACHMENT without END_ATTACHMENT"}));

TEST(SimVesselClass, FilesAreFoundWithoutRegardToCase) {
  simtest::TempDir root;
  // The file's name differs in case from both spellings looked up below. A single Mass line is
  // enough for a class file.
  simtest::WriteFile(root / "config" / "vessels" / "deltaGLIDER.CFG", "Mass = 7000\n");
  simtest::WriteFile(root / "meshes" / "Sub" / "Arm.msh", "MSHX1\n");
  sim::VesselClassRegistry classes(root.Path());
  const sim::VesselClassDef* def = classes.Find("DeltaGlider");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->mass, 7000);
  // The same pointer shows that the lookup ignores case in its cache as well as on disk.
  EXPECT_EQ(classes.Find("deltaglider"), def) << "read once";
  EXPECT_EQ(classes.Find("NoSuchClass"), nullptr);
  // Folder and file are both in the wrong case, and a backslash serves as separator like a slash.
  EXPECT_TRUE(sim::FindFileNoCase(root / "meshes", "sub\\ARM.msh"));
  EXPECT_TRUE(sim::FindFileNoCase(root / "meshes", "Sub/Arm.msh"));
  // This path would lead to the file that was just found, so the refusal comes from the ".."
  // itself.
  EXPECT_FALSE(sim::FindFileNoCase(root / "meshes", "Sub/../Sub/Arm.msh"))
      << "stays below the root";
  EXPECT_FALSE(sim::FindFileNoCase(root / "meshes", "Sub")) << "a folder is not a file";
}

TEST(SimVesselClass, ShippedClassesAreSoundAndMissingMeshesOnlyWarn) {
  simtest::SimHarness h;
  for (const char* name : {"Station", "Cargo", "Tug"}) {
    // A throw while the class is read or the vessel is made fails the test here. The "My" names
    // are what the harness looks vessels up by below.
    sim::Vessel& v = h.World().CreateVessel(std::string("My") + name, name);
    EXPECT_GT(v.Mass(), 0) << name;
  }
  EXPECT_EQ(h.Vessel("MyStation").Docks().size(), 4u);
  EXPECT_EQ(h.Vessel("MyCargo").Points(true)[0]->id, "GS");
  EXPECT_GT(h.Vessel("MyCargo").ThrusterCount(), 0u);
  // Main engines come first in a class's thruster order, so a class that has any shows one at
  // index 0.
  EXPECT_EQ(h.Vessel("MyTug").ThrusterAt(0)->def.group, THGROUP_MAIN);
}

}  // namespace
