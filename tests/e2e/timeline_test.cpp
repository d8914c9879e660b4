// What a user reads from vexa-sim: the README's sample timeline as the demo prints it,
// approaches that end or cannot start, slips in a script or a view named back with the
// name meant, and a data root laid out as the README says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/cli_test.h"

namespace {

namespace fs = std::filesystem;
using clitest::CliResult;
using clitest::ReadFile;

class Timeline : public clitest::CliTest {};

const std::string kSource = VEXA_DEFAULT_DATA_ROOT;

// The README's sample is the demo's timeline, line for line: the script that writes it
// finds the README holding what the demo prints now.
TEST_F(Timeline, TheReadmeSampleIsWhatTheDemoPrints) {
  const std::string cmd = "TMPDIR='" + dir_.string() + "' '" + kSource +
                          "/scripts/readme-timeline' --check '" VEXA_SIM_EXE "' 2>'" +
                          (dir_ / "check.txt").string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << Read("check.txt");
  // And what it holds is brief: no line of the dialog's states, none as wide as those were.
  const std::string readme = ReadFile(kSource + "/README.md");
  const size_t begin = readme.find("<!-- The demo's timeline, written by scripts/readme-timeline");
  const size_t end = readme.find("<!-- (end of the demo's timeline) -->");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string sample = readme.substr(begin, end - begin);
  for (const char* line : {"   1.52 s  VEXA1  joints moving: shoulder\n",
                           "   5.95 s  VEXA1  joints stopped: root 3.3 deg, shoulder 20.5 deg\n",
                           "  32.02 s  VEXA1  approaching CARGO1 (5.50 m away)\n",
                           "  55.37 s  VEXA1  grappled CARGO1 (850 kg)\n"}) {
    EXPECT_NE(sample.find(line), std::string::npos) << line << " not in\n" << sample;
  }
  for (const char* text : {"IDC_", "enabled:", "ticked", "status ", "approach ended"}) {
    EXPECT_EQ(sample.find(text), std::string::npos) << text << " in\n" << sample;
  }
}

// An arm on a station in free space, with one vessel beside it.
std::string Scene(const std::string& other) {
  return "BEGIN_ENVIRONMENT\n  Gravity Off\nEND_ENVIRONMENT\n"
         "BEGIN_FOCUS\n  Ship VEXA1\nEND_FOCUS\n"
         "BEGIN_SHIPS\n"
         "STATION:Station\n  RPOS 0 0 0\n  RVEL 0 0 0\nEND\n"
         "VEXA1:VEXA\n  RPOS 0 0 0\n  RVEL 0 0 0\n  MAIN_STATUS 0\n  JOYSTICK_STATUS 0\n"
         "  PLATFORM_MESH 1\n  CORE_NAME STATION\n"
         "  CORE_PARAMS 0 1.1 -28 0 1.1 28 0.5\nEND\n" +
         other + "END_SHIPS\n";
}

// G sends the arm to its closest object. When the checks fail on arrival the approach says
// why it ended (not that a target was reached); when there is nothing it can reach, it says
// so at once.
TEST_F(Timeline, ApproachesThatEndOrCannotStartSayWhy) {
  struct Case {
    const char* name;
    std::string other;
    std::vector<std::string> lines;
  } cases[] = {
      {"spinning cargo in reach",
       "CARGO1:Cargo\n  RPOS 0 6 3\n  RVEL 0 0 0\n  VROT 0 40 0\nEND\n",
       {"   1.02 s  VEXA1  approaching CARGO1 (5.61 m away)\n",
        "  32.37 s  VEXA1  approach ended: too fast rotation\n"}},
      {"cargo out of reach",
       "FAR:Cargo\n  RPOS 0 40 3\n  RVEL 0 0 0\nEND\n",
       {"   1.02 s  VEXA1  nothing to approach: FAR is out of the arm's reach (39.00 m away)\n"}},
      {"nothing near",
       "",
       {"   1.02 s  VEXA1  nothing to approach: no object near the end effector\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("a.scn", Scene(c.other));
    Write("g.vxs", "1 key G\n");
    const CliResult r = RunSim("run a.scn --script g.vxs");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& line : c.lines) {
      EXPECT_NE(r.out.find(line), std::string::npos) << "missing '" << line << "' in\n" << r.out;
    }
    EXPECT_EQ(r.out.find("target reached"), std::string::npos) << r.out;
  }
}

// A slip in a script names the word meant; a scenario given as the script is told so; the
// view's errors read as every other.
TEST_F(Timeline, SlipsAreNamedBackWithTheNameMeant) {
  Write("a.scn", Scene(""));
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"1 key SPCAE\n", "error: s.vxs:1: unknown key 'SPCAE' (did you mean SPACE?)\n"},
      {"1 key CTRL+SPACEE\n", "error: s.vxs:1: unknown key 'SPACEE' (did you mean SPACE?)\n"},
      {"1 hold KP_AD 2\n", "error: s.vxs:1: unknown key 'KP_AD' (did you mean KP_ADD?)\n"},
      {"1 kye J\n", "error: s.vxs:1: unknown verb 'kye' (did you mean key?)\n"},
      {"1 trust TUG 0 1 5\n", "error: s.vxs:1: unknown verb 'trust' (did you mean thrust?)\n"},
      {"1 manual pich 0.5 2\n",
       "error: s.vxs:1: unknown manual control group 'pich' (did you mean pitch?)\n"},
      {"1 manual sideways 0.5 2\n",
       "error: s.vxs:1: unknown manual control group 'sideways' (pitchup, pitchdown, yawleft, "
       "yawright, bankleft, bankright, pitch, yaw, bank)\n"},
      {"1 dialog VEXA1 clik IDC_STOW\n",
       "error: s.vxs:1: unknown dialog action 'clik' (did you mean click?)\n"},
      {"1 mfd lefft 3\n", "error: s.vxs:1: unknown display 'lefft' (did you mean left?)\n"},
  };
  for (const Case& c : cases) {
    Write("s.vxs", c.script);
    const CliResult r = RunSim("run a.scn --script s.vxs");
    EXPECT_EQ(r.exitCode, 3) << c.script;
    EXPECT_EQ(r.err, c.error);
  }

  const CliResult scenario = RunSim("run a.scn --script a.scn");
  EXPECT_EQ(scenario.exitCode, 3);
  EXPECT_EQ(scenario.err,
            "error: a.scn: this is a scenario, not a timeline script: give it without --script "
            "(vexa-sim run a.scn)\n");

  const CliResult missing = RunSim("view nothere.jsonl");
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_EQ(missing.err,
            "error: nothere.jsonl: cannot open the trace: No such file or directory\n");
  Write("bad.jsonl", "{\"t\": 1}\n");
  const CliResult bad = RunSim("view bad.jsonl");
  EXPECT_EQ(bad.exitCode, 3);
  EXPECT_EQ(bad.err.rfind("error: bad.jsonl:1: ", 0), 0u) << bad.err;
}

// A data root made of the folders the README lists, copied from the source tree, runs the
// demo and the dialogs' scenario (its templates, their ids and icons); one without them is
// told which folders it needs, in the README's words.
TEST_F(Timeline, ADataRootLaidOutAsTheReadmeSaysRuns) {
  const std::string readme = ReadFile(kSource + "/README.md");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(readme, m,
                                std::regex(R"(Data are found under the data root \(([^)]*)\))")));
  std::vector<std::string> folders;
  const std::string list = m[1];
  const std::regex folder("`([a-z]+)/`");
  for (std::sregex_iterator it(list.begin(), list.end(), folder), end; it != end; ++it) {
    folders.push_back((*it)[1]);
  }
  EXPECT_EQ(folders, (std::vector<std::string>{"config", "meshes", "scenarios", "resources"}));
  const fs::path root = dir_ / "data";
  fs::create_directories(root);
  for (const std::string& f : folders)
    fs::copy(kSource + "/" + f, root / f, fs::copy_options::recursive);

  const std::string env = "VEXA_DATA_ROOT='" + root.string() + "'";
  const CliResult demo = RunSim("run --quiet", env);
  EXPECT_EQ(demo.exitCode, 0) << demo.err;
  EXPECT_EQ(demo.err, "");
  const CliResult dialogs = RunSim(
      "run scenarios/dialog_controls.scn --script scenarios/dialog_controls.vxs --quiet", env);
  EXPECT_EQ(dialogs.exitCode, 0) << dialogs.err;
  EXPECT_EQ(dialogs.err, "");
  EXPECT_TRUE(fs::exists(dir_ / "editor_placement.png"));

  fs::create_directories(dir_ / "empty");
  const CliResult none =
      RunSim("run --quiet", "VEXA_DATA_ROOT='" + (dir_ / "empty").string() + "'");
  EXPECT_EQ(none.exitCode, 3);
  EXPECT_NE(none.err.find("(set VEXA_DATA_ROOT to the folder that holds config/, meshes/, "
                          "scenarios/ and resources/)"),
            std::string::npos)
      << none.err;
}

}  // namespace
