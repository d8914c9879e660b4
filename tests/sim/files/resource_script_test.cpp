// The resource-script reader: the project's own VEXA.rc, and broken scripts.
#include "sim/files/resource_script.h"

#include <gtest/gtest.h>

#include <map>

#include "sim/base/diagnostics.h"
#include "tests/support/sim_fixture.h"

namespace {

using sim::ControlKind;
using sim::DluRect;
namespace style = sim::style;

// Parsed at the first call and then shared, which is fine as the tests only read it; the reference
// stays valid until the process ends. If the load throws, the static stays unset and the next call
// tries again, so each test using it reports the error itself.
const sim::ResourceScript& ProjectScript() {
  static const sim::ResourceScript script =
      sim::LoadResourceScript(simtest::DefaultWorldDef().dataRoot / "resources" / "VEXA.rc");
  return script;
}

// Keeps the order of the controls in the script, which is the tab order in a dialog. Unnamed
// controls all give -1, so an id may occur more than once in the result.
std::vector<int> ControlIds(const sim::DialogTemplate& d) {
  std::vector<int> ids;
  for (const sim::ControlTemplate& c : d.controls) ids.push_back(c.id);
  return ids;
}

TEST(ResourceScript, TheProjectsDialogsHaveTheirFramesFontsAndTabOrder) {
  const sim::ResourceScript& rc = ProjectScript();
  struct Frame {
    int id;
    DluRect rect;
    const char* caption;
    const char* face;
    DWORD style, exStyle;
  };
  // The dialog's style is compared whole, so an extra flag fails just as a missing one does. This
  // differs from the controls below, where only chosen bits are checked.
  constexpr DWORD kToolStyle = style::kSetFont | 0x80 /* DS_MODALFRAME */ | 0x8 /* DS_FIXEDSYS */ |
                               style::kPopup | style::kCaption | style::kSysMenu;
  const Frame frames[] = {
      {101,
       {0, 0, 120, 378},
       "Manipulator controls",
       "MS Shell Dlg",
       kToolStyle,
       style::kExToolWindow},
      {201,
       {0, 0, 121, 346},
       "Manipulator controls",
       "MS Shell Dlg",
       kToolStyle,
       style::kExToolWindow},
      {200, {2, 2, 263, 235}, "", "MS Sans Serif", style::kSetFont | style::kChild, 0},
      {202, {2, 2, 263, 235}, "", "MS Sans Serif", style::kSetFont | style::kChild, 0},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.id);
    const sim::DialogTemplate* d = rc.Dialog(f.id);
    // Stops the test, since the pointer is used in the lines that follow; the same goes for the
    // optional font.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->rect, f.rect);
    EXPECT_EQ(d->caption, f.caption);
    ASSERT_TRUE(d->font.has_value());
    EXPECT_EQ(d->font->face, f.face);
    EXPECT_EQ(d->font->pointSize, 8);
    EXPECT_EQ(d->style, f.style);
    EXPECT_EQ(d->exStyle, f.exStyle);
  }
  // Tab and radio-group order; -1 are the unnamed group boxes.
  const std::vector<int> order101 = {
      1002, 1003, 1005, 1006, -1,   1007, 1008, -1,   1009, 1010, 1011, 1012, -1,   1013,
      1014, 1015, 1016, -1,   -1,   1004, 1019, 1024, 1021, 1023, 1025, 1026, 1027, 1028,
      1017, 1018, 1020, 1029, 1022, -1,   1035, 1036, 1037, 1038, 1030, 1031, 1039};
  EXPECT_EQ(ControlIds(*rc.Dialog(101)), order101);
  // Dialog 201 is checked as 101 less four controls, so a change to the common part of the list
  // has to be made only once.
  std::vector<int> order201 = order101;
  std::erase(order201, 1002);
  std::erase(order201, 1003);
  std::erase(order201, 1029);
  // Removed by position, because std::erase with -1 would take out all the unnamed boxes. The
  // index counts on 1002 and 1003 being gone already: 1016 is then at 14 and the box at 15.
  // Dropping 1029 does not matter here, as it stands further back.
  order201.erase(order201.begin() + 15);  // the Platform box, after 1016
  EXPECT_EQ(ControlIds(*rc.Dialog(201)), order201);
  // The same id exists in dialog 101, so a lookup must stay within its own dialog.
  EXPECT_EQ(rc.Dialog(201)->Find(1029), nullptr);
}

TEST(ResourceScript, TheProjectsControlsHaveTheirKindsRectanglesAndStyles) {
  const sim::ResourceScript& rc = ProjectScript();
  // One control and what is expected of it. The dialog is part of the key, because ids repeat
  // between dialogs: 1025 is a radio button in 101 and an edit field in 200, and 1004 is 86 units
  // wide in 101 but 71 in 201.
  struct Case {
    int dialog, id;
    ControlKind kind;
    DluRect rect;
    DWORD styleBits;  // must all be set
    const char* text;
  };
  const Case cases[] = {
      {101, 1002, ControlKind::PushButton, {43, 254, 15, 17}, style::kIcon | style::kTabStop, ""},
      {101, 1004, ControlKind::PushButton, {17, 224, 86, 14}, style::kTabStop, "Stow"},
      {201, 1004, ControlKind::PushButton, {17, 224, 71, 14}, style::kTabStop, "Stow"},
      {101,
       1020,
       ControlKind::RadioButton,
       {96, 252, 15, 14},
       style::kIcon | style::kPushLike | style::kAutoRadioButton,
       ""},
      {201, 1020, ControlKind::RadioButton, {96, 222, 15, 14}, style::kIcon | style::kPushLike, ""},
      {101,
       1025,
       ControlKind::RadioButton,
       {9, 80, 15, 14},
       style::kGroup | style::kAutoRadioButton,
       ""},
      {101, 1017, ControlKind::RadioButton, {96, 80, 15, 14}, style::kGroup, ""},
      {101,
       1029,
       ControlKind::CheckBox,
       {9, 254, 19, 17},
       style::kBitmap | style::kPushLike | style::kAutoCheckBox,
       ""},
      {101,
       1039,
       ControlKind::CheckBox,
       {9, 34, 19, 17},
       style::kIcon | style::kPushLike | style::kAutoCheckBox,
       ""},
      {101,
       1021,
       ControlKind::CheckBox,
       {9, 338, 102, 15},
       style::kAutoCheckBox,
       "Highlight closest object"},
      {201, 1023, ControlKind::Static, {9, 257, 98, 45}, style::kGroup, ""},
      {101, 1024, ControlKind::GroupBox, {4, 278, 112, 93}, style::kGroupBox, "Payload"},
      {200,
       305,
       ControlKind::ComboBox,
       {50, 21, 140, 57},
       style::kDropDownList | style::kVScroll | style::kTabStop,
       ""},
      {200,
       1025,
       ControlKind::Edit,
       {19, 98, 37, 14},
       style::kBorder | 0x80 /* ES_AUTOHSCROLL */,
       ""},
      {200, 1037, ControlKind::UpDown, {69, 93, 11, 24}, 0x20 /* UDS_ARROWKEYS */, ""},
      {200,
       1030,
       ControlKind::RadioButton,
       {19, 151, 71, 10},
       style::kGroup | style::kAutoRadioButton,
       "yaw (rudder) style"},
      {200, 1003, ControlKind::PushButton, {0, 221, 50, 14}, style::kTabStop, "<< Done"},
      {202,
       1038,
       ControlKind::CheckBox,
       {13, 22, 80, 10},
       style::kAutoCheckBox,
       "Rail path enable"},
      {202, 1051, ControlKind::Static, {12, 114, 91, 13}, 0, "Parking position, % of path"},
      {202, 1045, ControlKind::UpDown, {236, 75, 11, 24}, 0x20, ""},
      {202, 1048, ControlKind::Edit, {113, 111, 39, 14}, style::kBorder, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dialog << "/" << c.id);
    const sim::ControlTemplate* t = rc.Dialog(c.dialog)->Find(c.id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Kind(), c.kind);
    EXPECT_EQ(t->rect, c.rect);
    // Masking lets a control carry flags that the row does not name. With styleBits 0, as for
    // 1051, this check passes whatever the style is.
    EXPECT_EQ(t->style & c.styleBits, c.styleBits);
    // Asked of each control in the table, so the rows need not repeat these two flags.
    EXPECT_TRUE(t->Has(style::kChild | style::kVisible));
    EXPECT_EQ(t->text, c.text);
  }
  // Every id is written by its name from the one list of ids.
  for (const sim::DialogTemplate& d : rc.dialogs) {
    for (const sim::ControlTemplate& c : d.controls) {
      // -1 marks a control that has no id of its own, so it has no name to ask for.
      if (c.id != -1) {
        // An empty idName means that the script gives the bare number, which would not follow a
        // change in the list of ids.
        EXPECT_FALSE(c.idName.empty()) << d.id << "/" << c.id << " is a number";
      }
    }
  }
  // Ties names to numbers, so a renumbered header shows up here and not only as a control that
  // cannot be found.
  EXPECT_EQ(rc.Symbol("IDC_STOW"), 1004);
  EXPECT_EQ(rc.Symbol("IDD_PAGE_PLACEMENT"), 202);
  // 116 is left out of the icons because it is a bitmap, checked below.
  for (int id : {105, 107, 108, 109, 110, 111, 112, 113, 114, 115, 117}) {
    EXPECT_NE(rc.Icon(id), nullptr) << id;
  }
  ASSERT_NE(rc.Bitmap(116), nullptr);
  // The stored path must lead to a real file from the test's working folder, not merely repeat the
  // name in the script.
  EXPECT_TRUE(std::filesystem::exists(rc.Bitmap(116)->file));
}

// Parses text as "t.rc" in a folder with "ids.h" (IDC_A 10, IDC_B 11) and "a.ico".
std::string ErrorOf(const std::string& text) {
  // Must live until the parse is over, since the script's files are looked up in it; each call
  // gets a new folder, so cases cannot affect one another.
  simtest::TempDir dir;
  simtest::WriteFile(dir / "ids.h", "#define IDC_A 10\n#define IDC_B 11\n");
  simtest::WriteFile(dir / "a.ico", "x");
  // Stands in for the parser's file access. A missing file gives nullopt and not an exception,
  // which leaves it to the parser to report the include with its script line.
  auto read = [](const std::filesystem::path& file) -> std::optional<std::string> {
    if (!std::filesystem::exists(file)) return std::nullopt;
    return simtest::ReadFile(file);
  };
  try {
    // The result is dropped, as only the error matters here.
    sim::ParseResourceScript(text, "t.rc", dir.Path(), read);
  } catch (const sim::InputError& e) {
    return e.what();
  }
  // Differs from all the expected messages, so a broken script that is accepted fails the
  // comparison and says so.
  return "no error";
}

TEST(ResourceScript, BrokenScriptsSayWhereAndWhat) {
  const std::string dlg = "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"1 ICON \"missing.ico\"\n", "t.rc:1: icon file 'missing.ico' not found"},
      {"#include \"ids.h\"\n\nIDC_C ICON \"a.ico\"\n",
       "t.rc:3: unknown resource id 'IDC_C' (not defined by an included header)"},
      {"#include \"nothere.h\"\n", "t.rc:1: cannot read the included file 'nothere.h'"},
      {"#if 1\n", "t.rc:1: preprocessor directive '#if' is not supported"},
      {"#define X 1\n#define X 2\n", "t.rc:2: X is defined again as 2 (it was 1)"},
      {"1 MENU\n",
       "t.rc:1: resource type 'MENU' is not supported (ICON, BITMAP, DIALOGEX, DIALOG)"},
      {"1 DIALOGEX 0, 0 10, 10\n", "t.rc:1: missing ',' after the dialog's y"},
      {"1 DIALOGEX 0, 0, 10, 10\nCAPTION \"open\nBEGIN\nEND\n", "t.rc:2: unterminated string"},
      {"1 DIALOGEX 0, 0, 10, 10\nTITLE \"x\"\n",
       "t.rc:2: expected BEGIN or a dialog option (STYLE, "
       "EXSTYLE, CAPTION, FONT), found 'TITLE'"},
      {"1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_POPUP | WS_BOGUS\n",
       "t.rc:2: unknown name 'WS_BOGUS' in the dialog's style"},
      {dlg + "  PUSHBUTTON \"a\", 5, 1, 2, 3, 4\n",
       "t.rc:4: missing END of dialog 1 (begun at line 1)"},
      {dlg + "  SLIDER \"a\", 5, 1, 2, 3, 4\nEND\n", "t.rc:3: unknown control statement 'SLIDER'"},
      {dlg + "  PUSHBUTTON \"a\" 5, 1, 2, 3, 4\nEND\n",
       "t.rc:3: missing ',' after the control's text"},
      {"#include \"ids.h\"\n" + dlg +
           "  PUSHBUTTON \"a\", IDC_A, 1, 2, 3, 4\n  LTEXT \"b\", IDC_A, 1, 2, 3, 4\nEND\n",
       "t.rc:5: control id 10 appears twice in dialog 1 (first at line 4)"},
      {dlg + "  EDITTEXT 5, 1, 2, 3\nEND\n", "t.rc:4: missing ',' after the control's width"},
      {dlg + "  CONTROL \"\", 5, Slider, 0, 1, 2, 3, 4\nEND\n",
       "t.rc:3: missing the window class (found 'Slider')"},
      {dlg + "END\n1 DIALOGEX 0, 0, 5, 5\nBEGIN\nEND\n",
       "t.rc:4: dialog 1 is defined twice (first at line 1)"},
      {"1 DIALOGEX 0, 0, 10, 10\nFONT 0, \"x\"\n", "t.rc:2: font size 0 is out of range"},
      {"/* open\n\n", "t.rc:1: unterminated comment"},
      {"1 ICON \"a.ico\" $\n", "t.rc:1: unexpected character '$'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Compares the whole message, unlike the scenario tests, so a change in its wording must be
    // made in the table too.
    EXPECT_EQ(ErrorOf(c.text), c.error);
  }
}

}  // namespace
