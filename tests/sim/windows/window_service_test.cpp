#include "sim/windows/window_service.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "sim/files/resource_script.h"
#include "tests/support/sim_fixture.h"

namespace {

// A dialog procedure that remembers what it was sent and can close itself.
struct ProcLog {
  std::vector<UINT> messages;
  sim::WindowService* service = nullptr;
  bool closeOnCancel = false;
  int timerMessages = 0;
};
ProcLog* gLog = nullptr;

INT_PTR CALLBACK_Proc(HWND w, UINT msg, WPARAM wParam, LPARAM) {
  gLog->messages.push_back(msg);
  if (msg == WM_TIMER) ++gLog->timerMessages;
  if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL && gLog->closeOnCancel) {
    gLog->service->CloseDialog(w);  // closes its own window from inside its procedure
  }
  return TRUE;
}

// The module's resources for these tests: one dialog with a control of each kind used
// here, and the images of the project.
std::shared_ptr<const sim::ResourceScript> TestResources() {
  static const auto script = std::make_shared<const sim::ResourceScript>(sim::ParseResourceScript(
      "105 ICON \"icons/camera.ico\"\n116 BITMAP \"icons/parking.bmp\"\n"
      // Ids close together, some missing between; and ids far apart.
      "102 DIALOGEX 0, 0, 100, 100\nBEGIN\n"
      "  PUSHBUTTON \"A\", 1010, 1, 1, 10, 10\n"
      "  PUSHBUTTON \"B\", 1003, 1, 1, 10, 10\n"
      "  PUSHBUTTON \"C\", 1006, 1, 1, 10, 10\n"
      "  PUSHBUTTON \"D\", 1000, 1, 1, 10, 10\n"
      "END\n"
      "103 DIALOGEX 0, 0, 100, 100\nBEGIN\n"
      "  PUSHBUTTON \"E\", 900000, 1, 1, 10, 10\n"
      "  PUSHBUTTON \"F\", 7, 1, 1, 10, 10\n"
      "  PUSHBUTTON \"G\", 50000, 1, 1, 10, 10\n"
      "  PUSHBUTTON \"H\", 1, 1, 1, 10, 10\n"
      "END\n"
      "101 DIALOGEX 0, 0, 100, 100\nBEGIN\n"
      "  PUSHBUTTON \"Root\", 1005, 1, 1, 10, 10\n"
      "  AUTOCHECKBOX \"Camera\", 1020, 1, 20, 10, 10\n"
      "  COMBOBOX 1030, 1, 40, 10, 10, CBS_DROPDOWNLIST\n"
      "  CONTROL \"\", 1049, \"msctls_updown32\", 0, 1, 60, 10, 10\n"
      "END\n",
      "test.rc", simtest::DefaultWorldDef().dataRoot / "resources",
      [](const std::filesystem::path&) { return std::optional<std::string>(); }));
  return script;
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    log.service = &service;
    gLog = &log;
    service.SetResourceProvider(
        [this](HINSTANCE h) { return h == module ? TestResources() : nullptr; });
  }
  void TearDown() override { gLog = nullptr; }
  HWND Open(DWORD flags = DLG_ALLOWMULTI) {
    return service.OpenDialog(module, 101, CALLBACK_Proc, flags, &context);
  }
  sim::WindowService service;
  ProcLog log;
  HINSTANCE module = reinterpret_cast<HINSTANCE>(0x1234);
  int context = 7;
};

TEST_F(Windows, OpenSendsInitDialogBeforeReturningAndMessagesAreSynchronous) {
  const HWND dlg = Open();
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(log.messages, std::vector<UINT>{WM_INITDIALOG});
  EXPECT_EQ(service.DialogContext(dlg), &context);
  EXPECT_EQ(service.Messages().back().lParam, reinterpret_cast<LPARAM>(&context));
  EXPECT_EQ(service.Send(dlg, WM_APP + 4, 0, 99), TRUE);
  EXPECT_EQ(log.messages.back(), static_cast<UINT>(WM_APP + 4));  // ran before Send returned
  const sim::WindowMessage& m = service.Messages().back();
  EXPECT_EQ(m.window, dlg);
  EXPECT_EQ(m.msg, static_cast<UINT>(WM_APP + 4));
  EXPECT_EQ(m.lParam, 99);
  EXPECT_EQ(m.resourceId, 101);
}

// Taking and clearing forget the same messages, and what comes after is recorded from
// the start in both.
TEST_F(Windows, ClearingMessagesForgetsThemAsTakingDoes) {
  const HWND dlg = Open();
  ASSERT_NE(dlg, nullptr);
  service.Send(dlg, WM_APP + 1, 0, 1);
  const std::vector<sim::WindowMessage> taken = service.TakeMessages();
  ASSERT_EQ(taken.size(), 2u);  // WM_INITDIALOG, WM_APP + 1
  EXPECT_EQ(taken[1].lParam, 1);
  EXPECT_TRUE(service.Messages().empty());
  service.Send(dlg, WM_APP + 2, 0, 2);
  service.Send(dlg, WM_APP + 3, 0, 3);
  ASSERT_EQ(service.Messages().size(), 2u);
  service.ClearMessages();
  EXPECT_TRUE(service.Messages().empty());
  service.Send(dlg, WM_APP + 4, 0, 4);
  ASSERT_EQ(service.Messages().size(), 1u);
  EXPECT_EQ(service.Messages()[0].msg, static_cast<UINT>(WM_APP + 4));
  EXPECT_EQ(service.Messages()[0].lParam, 4);
  // A long stretch of messages is forgotten with its room.
  for (int i = 0; i < 3000; ++i) service.Send(dlg, WM_APP + 5, 0, i);
  service.ClearMessages();
  EXPECT_TRUE(service.Messages().empty());
  EXPECT_LE(service.Messages().capacity(), 1024u);
  service.Send(dlg, WM_APP + 6, 0, 6);
  ASSERT_EQ(service.Messages().size(), 1u);
  EXPECT_EQ(service.Messages()[0].lParam, 6);
}

// Told to keep a few kinds of message, the record keeps only those; every message still
// reaches its window and is answered as before, by handle and by the dialog's item id.
TEST_F(Windows, TheRecordKeepsTheMessagesItIsToldTo) {
  const HWND dlg = Open();
  ASSERT_NE(dlg, nullptr);
  const HWND root = service.Control(dlg, 1005);
  ASSERT_NE(root, nullptr);
  service.ClearMessages();
  service.RecordOnly(WM_APP + 1, WM_APP + 8);
  ASSERT_EQ(service.Press(root), sim::InputResult::Done);
  EXPECT_EQ(service.SendToControl(dlg, 1005, BM_GETSTATE, 0, 0), BST_PUSHED);
  EXPECT_EQ(service.Send(root, BM_GETSTATE, 0, 0), BST_PUSHED);
  EXPECT_EQ(service.SendToControl(dlg, 1006, BM_GETSTATE, 0, 0), 0) << "no such control";
  EXPECT_EQ(service.Send(dlg, WM_APP + 3, 0, 3), TRUE);
  EXPECT_EQ(service.SendToControl(dlg, 1005, WM_APP + 8, 0, 8), 0);
  EXPECT_EQ(service.Send(dlg, WM_APP + 9, 0, 9), TRUE);
  EXPECT_EQ(log.messages.back(), static_cast<UINT>(WM_APP + 9)) << "sent, not recorded";
  ASSERT_EQ(service.Messages().size(), 2u);
  EXPECT_EQ(service.Messages()[0].msg, static_cast<UINT>(WM_APP + 3));
  const sim::WindowMessage& toControl = service.Messages()[1];
  EXPECT_EQ(toControl.msg, static_cast<UINT>(WM_APP + 8));
  EXPECT_EQ(toControl.window, root);
  EXPECT_EQ(toControl.controlId, 1005);
  EXPECT_EQ(toControl.resourceId, 101);
  EXPECT_EQ(toControl.lParam, 8);

  service.RecordOnly(1, 0);  // none
  service.Send(dlg, WM_APP + 3, 0, 3);
  EXPECT_EQ(service.Messages().size(), 2u);
  service.RecordOnly(0, ~0u);  // every one again
  EXPECT_EQ(service.SendToControl(dlg, 1005, BM_GETSTATE, 0, 0), BST_PUSHED);
  ASSERT_EQ(service.Messages().size(), 3u);
  EXPECT_EQ(service.Messages()[2].msg, static_cast<UINT>(BM_GETSTATE));
  EXPECT_EQ(service.Messages()[2].controlId, 1005);
}

// Controls by id in a dialog whose ids lie close together and in one whose ids lie far
// apart: each id's control, none for an id the dialog lacks, between, at and past both
// ends of its ids.
TEST_F(Windows, ControlsAreFoundByIdWhereverTheIdsLie) {
  struct Case {
    int dialog, id;
    const char* caption;  // null: no control
  };
  const Case cases[] = {
      {102, 1000, "D"},       {102, 1003, "B"},     {102, 1010, "A"},     {102, 1006, "C"},
      {102, 999, nullptr},    {102, 1001, nullptr}, {102, 1011, nullptr}, {102, -1000, nullptr},
      {102, 0, nullptr},      {103, 1, "H"},        {103, 7, "F"},        {103, 900000, "E"},
      {103, 50000, "G"},      {103, 0, nullptr},    {103, 2, nullptr},    {103, 899999, nullptr},
      {103, 900001, nullptr}, {103, -7, nullptr},
  };
  const HWND close = service.OpenDialog(module, 102, CALLBACK_Proc, DLG_ALLOWMULTI, &context);
  const HWND apart = service.OpenDialog(module, 103, CALLBACK_Proc, DLG_ALLOWMULTI, &context);
  ASSERT_NE(close, nullptr);
  ASSERT_NE(apart, nullptr);
  for (const Case& c : cases) {
    const HWND h = service.Control(c.dialog == 102 ? close : apart, c.id);
    if (!c.caption) {
      EXPECT_EQ(h, nullptr) << c.dialog << " " << c.id;
      continue;
    }
    ASSERT_NE(h, nullptr) << c.dialog << " " << c.id;
    EXPECT_EQ(service.Text(h), c.caption) << c.dialog << " " << c.id;
    EXPECT_EQ(service.ControlId(h), c.id);
  }
  // Closed, the dialog has no controls to find; one opened after it finds its own.
  ASSERT_TRUE(service.CloseDialog(close));
  EXPECT_EQ(service.Control(close, 1000), nullptr);
  const HWND again = service.OpenDialog(module, 103, CALLBACK_Proc, DLG_ALLOWMULTI, &context);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(service.Text(service.Control(again, 7)), "F");
  EXPECT_EQ(service.Control(again, 1000), nullptr);
}

TEST_F(Windows, ClosedDialogHandleIsStaleEverywhere) {
  log.closeOnCancel = true;
  const HWND dlg = Open();
  const HWND button = service.Control(dlg, 1005);
  service.SetTimer(dlg, 1, 50, nullptr);
  service.Send(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(log.messages.back(), static_cast<UINT>(WM_DESTROY));
  EXPECT_FALSE(service.IsWindow(dlg));
  EXPECT_FALSE(service.IsWindow(button));
  EXPECT_EQ(service.TimerCount(), 0u);
  const size_t recorded = service.Messages().size();
  EXPECT_EQ(service.Send(dlg, WM_APP + 6, 0, 0), 0);
  EXPECT_EQ(service.Messages().size(), recorded);  // ignored, not recorded
  EXPECT_FALSE(service.CloseDialog(dlg));
  EXPECT_FALSE(service.SetText(button, "x"));
  EXPECT_EQ(service.Control(dlg, 1005), nullptr);
  // A new window in the same slot does not revive the old handle.
  const HWND again = Open();
  EXPECT_NE(again, dlg);
  EXPECT_FALSE(service.IsWindow(dlg));
  ASSERT_EQ(service.DialogEvents().size(), 3u);
  EXPECT_FALSE(service.DialogEvents()[1].opened);
}

TEST_F(Windows, WithoutAllowMultiASecondCopyIsRefused) {
  EXPECT_NE(Open(0), nullptr);
  EXPECT_EQ(Open(0), nullptr);
  EXPECT_NE(Open(DLG_ALLOWMULTI), nullptr);
}

TEST_F(Windows, ControlsKeepTheirState) {
  const HWND dlg = Open();
  const HWND check = service.Control(dlg, 1020);
  EXPECT_EQ(service.Control(dlg, 1020), check);  // created once, found again
  service.Send(check, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(service.Send(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  const HWND combo = service.Control(dlg, 1030);
  service.Send(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("none"));
  service.Send(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("rail"));
  EXPECT_EQ(service.Send(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(service.Send(combo, CB_SETCURSEL, 5, 0), CB_ERR);
  EXPECT_EQ(service.Send(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  const HWND spin = service.Control(dlg, 1049);
  service.Send(spin, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
  service.Send(spin, UDM_SETPOS, 0, MAKELPARAM(150, 0));
  EXPECT_EQ(service.Send(spin, UDM_GETPOS, 0, 0), 100);
  EXPECT_FALSE(service.Enable(check, false));
  EXPECT_TRUE(service.Enable(check, true));  // it was disabled
  service.SetText(check, "Highlight");
  EXPECT_EQ(service.Text(check), "Highlight");
}

TEST_F(Windows, TimersRunInSimulationTime) {
  const HWND dlg = Open();
  service.Tick(1.0);
  service.SetTimer(dlg, 1, 50, nullptr);
  for (int i = 1; i <= 60; ++i) service.Tick(1.0 + i / 60.0);  // one simulated second
  EXPECT_EQ(log.timerMessages, 20);
  // Missed periods come as one message, as the platform's timer messages do.
  service.Tick(10.0);
  EXPECT_EQ(log.timerMessages, 21);
  EXPECT_TRUE(service.KillTimer(dlg, 1));
  service.Tick(20.0);
  EXPECT_EQ(log.timerMessages, 21);
  EXPECT_EQ(service.SetTimer(reinterpret_cast<HWND>(0x999), 1, 50, nullptr), 0u);  // not a window
}

TEST_F(Windows, ResourcesAreCountedUntilReleased) {
  const HICON icon = service.LoadIcon(module, 105);
  const HBITMAP bitmap = service.LoadBitmap(module, 116);
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(static_cast<void*>(icon), static_cast<void*>(bitmap));
  EXPECT_EQ(service.LeakedResources(), (std::vector<std::string>{"icon 105", "bitmap 116"}));
  EXPECT_FALSE(service.ReleaseObject(icon));  // an icon is not a bitmap
  EXPECT_TRUE(service.ReleaseIcon(icon));
  EXPECT_FALSE(service.ReleaseIcon(icon));  // twice
  EXPECT_TRUE(service.ReleaseObject(bitmap));
  EXPECT_TRUE(service.LeakedResources().empty());
}

TEST_F(Windows, EditorRecordsPageRequests) {
  const HWND editor = service.EditorWindow();
  EditorPageSpec spec{};
  std::fill(std::begin(spec.btnlabel), std::end(spec.btnlabel), 'x');  // not terminated
  spec.ResId = 200;
  spec.TabProc = CALLBACK_Proc;
  EXPECT_EQ(service.Send(editor, WM_USER, ED_ADDPAGEBUTTON, reinterpret_cast<LPARAM>(&spec)), TRUE);
  ASSERT_EQ(service.EditorPages().size(), 1u);
  EXPECT_EQ(service.EditorPages()[0].label, std::string(32, 'x'));
  EXPECT_EQ(service.EditorPages()[0].resourceId, 200);
}

}  // namespace

namespace {

// A dialog with one control of each kind, its radio buttons in two groups, for the
// operator's input. Its procedure records the commands and notifications it gets and can
// refuse an up-down control's move.
struct InputLog {
  std::vector<std::pair<int, int>> commands;  // id, notification code
  std::vector<int> spinDeltas;
  LRESULT spinAnswer = 0;
  std::vector<OBJHANDLE> vesselsAsked;
  LPARAM initParam = 0;
  sim::WindowService* service = nullptr;
};
InputLog* gInput = nullptr;

INT_PTR InputProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    gInput->initParam = lParam;
    OBJHANDLE vessel = nullptr;
    gInput->service->Send(w, WM_USER, 4, reinterpret_cast<LPARAM>(&vessel));
    gInput->vesselsAsked.push_back(vessel);
  }
  if (msg == WM_COMMAND) gInput->commands.push_back({LOWORD(wParam), HIWORD(wParam)});
  if (msg == WM_NOTIFY) {
    const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
    if (nm->hdr.code == UDN_DELTAPOS) gInput->spinDeltas.push_back(nm->iDelta);
    return gInput->spinAnswer;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == 9) gInput->service->Beep(0xFFFFFFFF);
  return TRUE;
}

std::shared_ptr<const sim::ResourceScript> InputResources() {
  static const auto script = std::make_shared<const sim::ResourceScript>(sim::ParseResourceScript(
      "300 DIALOGEX 0, 0, 100, 100\nBEGIN\n"
      "  PUSHBUTTON \"Push\", 1, 0, 0, 10, 10\n"
      "  AUTOCHECKBOX \"Auto\", 2, 0, 0, 10, 10\n"
      "  CHECKBOX \"Plain\", 3, 0, 0, 10, 10\n"
      "  CONTROL \"\", 4, \"Button\", BS_AUTORADIOBUTTON | WS_GROUP, 0, 0, 10, 10\n"
      "  CONTROL \"\", 5, \"Button\", BS_AUTORADIOBUTTON, 0, 0, 10, 10\n"
      "  LTEXT \"starts a group\", 6, 0, 0, 10, 10\n"
      "  CONTROL \"\", 7, \"Button\", BS_AUTORADIOBUTTON, 0, 0, 10, 10\n"
      "  EDITTEXT 8, 0, 0, 10, 10\n"
      "  PUSHBUTTON \"Beep\", 9, 0, 0, 10, 10\n"
      "  COMBOBOX 10, 0, 0, 10, 10, CBS_DROPDOWNLIST\n"
      "  CONTROL \"\", 11, \"msctls_updown32\", 0, 0, 0, 10, 10\n"
      "  PUSHBUTTON \"Off\", 12, 0, 0, 10, 10, WS_DISABLED\n"
      "END\n",
      "input.rc", ".", [](const std::filesystem::path&) { return std::optional<std::string>(); }));
  return script;
}

class ControlInput : public ::testing::Test {
 protected:
  void SetUp() override {
    gInput = &log;
    log.service = &service;
    service.SetResourceProvider([](HINSTANCE) { return InputResources(); });
    dlg = service.OpenDialog(nullptr, 300, InputProc, DLG_ALLOWMULTI, nullptr);
    ASSERT_NE(dlg, nullptr);
  }
  void TearDown() override { gInput = nullptr; }
  HWND C(int id) { return service.Control(dlg, id); }
  sim::WindowService service;
  InputLog log;
  HWND dlg = nullptr;
};

TEST_F(ControlInput, OnlyTheTemplatesControlsExistWithTheTemplatesState) {
  EXPECT_EQ(service.Control(dlg, 99), nullptr);
  EXPECT_EQ(service.Text(C(1)), "Push");
  EXPECT_FALSE(service.IsEnabled(C(12)));
  EXPECT_EQ(service.OpenDialog(nullptr, 301, InputProc, DLG_ALLOWMULTI, nullptr), nullptr)
      << "no template, no dialog";
}

TEST_F(ControlInput, ButtonsClickAsThePlatformsDo) {
  // A push button is pushed while held and notifies when let go.
  EXPECT_EQ(service.Press(C(1)), sim::InputResult::Done);
  EXPECT_EQ(service.Send(C(1), BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  EXPECT_TRUE(log.commands.empty());
  EXPECT_EQ(service.Release(C(1)), sim::InputResult::Done);
  EXPECT_EQ(service.Send(C(1), BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  EXPECT_EQ(log.commands, (std::vector<std::pair<int, int>>{{1, BN_CLICKED}}));
  // An automatic check box ticks itself; a plain one only tells.
  service.Click(C(2));
  service.Click(C(3));
  EXPECT_EQ(service.CheckState(C(2)), BST_CHECKED);
  EXPECT_EQ(service.CheckState(C(3)), BST_UNCHECKED);
  service.Click(C(2));
  EXPECT_EQ(service.CheckState(C(2)), BST_UNCHECKED);
  // Radio buttons uncheck the others of their group only (6 starts a new group).
  service.Click(C(7));
  service.Click(C(4));
  EXPECT_EQ(service.CheckState(C(4)), BST_CHECKED);
  EXPECT_EQ(service.CheckState(C(7)), BST_CHECKED);
  service.Click(C(5));
  EXPECT_EQ(service.CheckState(C(4)), BST_UNCHECKED);
  EXPECT_EQ(service.CheckState(C(5)), BST_CHECKED);
  EXPECT_EQ(service.CheckState(C(7)), BST_CHECKED);
}

TEST_F(ControlInput, DisabledAndHiddenControlsTakeNoInput) {
  log.commands.clear();
  EXPECT_EQ(service.Click(C(12)), sim::InputResult::Disabled);
  service.Show(C(1), false);
  EXPECT_EQ(service.Click(C(1)), sim::InputResult::Hidden);
  service.Show(C(1), true);
  // Disabled while held: it lets go without a click.
  service.Press(C(1));
  service.Enable(C(1), false);
  EXPECT_EQ(service.Release(C(1)), sim::InputResult::Disabled);
  EXPECT_TRUE(log.commands.empty());
  EXPECT_EQ(service.Click(C(6)), sim::InputResult::NotApplicable) << "static text";
  EXPECT_EQ(service.Type(C(2), "x"), sim::InputResult::NotApplicable) << "a check box";
}

TEST_F(ControlInput, ListsEditsAndUpDownControls) {
  const HWND list = C(10);
  service.Send(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first"));
  service.Send(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("second item"));
  EXPECT_EQ(service.Send(list, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(service.Send(list, CB_GETLBTEXTLEN, 1, 0), 11);
  EXPECT_EQ(service.Send(list, CB_GETLBTEXTLEN, 2, 0), CB_ERR);
  char text[12];
  EXPECT_EQ(service.Send(list, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 11);
  EXPECT_STREQ(text, "second item");
  log.commands.clear();
  EXPECT_EQ(service.Select(list, 2), sim::InputResult::NoSuchItem);
  EXPECT_EQ(service.Select(list, 1), sim::InputResult::Done);
  EXPECT_EQ(service.Send(list, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(log.commands, (std::vector<std::pair<int, int>>{{10, CBN_SELCHANGE}}));

  // Typing stops at the edit's limit; the module's own text does not.
  service.Send(C(8), EM_LIMITTEXT, 4, 0);
  service.Type(C(8), "123456");
  EXPECT_EQ(service.Text(C(8)), "1234");
  service.Send(C(8), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("-1000000000000.00"));
  EXPECT_EQ(service.Send(C(8), WM_GETTEXTLENGTH, 0, 0), 17);

  // The up arrow of a control with the default range asks for a negative step; a dialog
  // that handles the notification keeps the position where it is.
  EXPECT_EQ(service.Spin(C(11), true), sim::InputResult::Done);
  EXPECT_EQ(service.Send(C(11), UDM_GETPOS, 0, 0), 0);  // 0 is the range's maximum already
  log.spinAnswer = 1;
  service.Spin(C(11), false);
  EXPECT_EQ(log.spinDeltas, (std::vector<int>{-1, 1}));
  EXPECT_EQ(service.Send(C(11), UDM_GETPOS, 0, 0), 0);
  log.spinAnswer = 0;
  service.Spin(C(11), false);
  EXPECT_EQ(service.Send(C(11), UDM_GETPOS, 0, 0), 1);
}

TEST_F(ControlInput, TheEditorPageLearnsItsVesselAndBeepsAreRecorded) {
  const auto vessel = reinterpret_cast<OBJHANDLE>(0x5678);
  const HWND page = service.OpenEditorPage({"Page", nullptr, 300, InputProc}, vessel);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(log.initParam, reinterpret_cast<LPARAM>(vessel));
  EXPECT_EQ(log.vesselsAsked.back(), vessel);
  EXPECT_EQ(service.EditedVessel(page), vessel);
  EXPECT_FALSE(service.IsWindow(dlg) && service.EditedVessel(dlg))
      << "a plain dialog edits nothing";
  service.Beep(MB_OK);
  EXPECT_EQ(service.Beeps().back().dialog, nullptr);
  service.Click(service.Control(page, 9));
  EXPECT_EQ(service.Beeps().back().dialog, page) << "the beep of the page's own command";
  EXPECT_EQ(service.Beeps().back().type, 0xFFFFFFFFu);
}

}  // namespace

namespace {

// An observer of the dialogs compares the change counts with those it saw last: every
// change of a text, check state, enable or visibility counts, for the service and for the
// control's dialog; what changes nothing the operator sees, or sets what a control already
// shows, does not.
TEST_F(ControlInput, EveryChangeOfWhatAControlShowsIsCounted) {
  struct Step {
    const char* what;
    std::function<void()> act;
    int dialogChanges, serviceChanges;
  };
  HWND other = nullptr;
  const std::vector<Step> steps = {
      {"SetText", [&] { service.SetText(C(1), "Pushed"); }, 1, 1},
      {"SetText to the same text", [&] { service.SetText(C(1), "Pushed"); }, 0, 0},
      {"WM_SETTEXT", [&] { service.Send(C(1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Other")); },
       1, 1},
      {"the dialog's caption", [&] { service.SetText(dlg, "Controls"); }, 1, 1},
      {"BM_SETCHECK", [&] { service.Send(C(2), BM_SETCHECK, BST_CHECKED, 0); }, 1, 1},
      {"BM_SETCHECK to the same state", [&] { service.Send(C(2), BM_SETCHECK, BST_CHECKED, 0); }, 0,
       0},
      {"a click on an automatic check box", [&] { service.Click(C(2)); }, 1, 1},
      {"a click on a plain check box", [&] { service.Click(C(3)); }, 0, 0},
      {"a radio button ticked, another unticked", [&] { service.Click(C(4)), service.Click(C(5)); },
       3, 3},
      {"typed", [&] { service.Type(C(8), "12"); }, 1, 1},
      {"typed the same", [&] { service.Type(C(8), "12"); }, 0, 0},
      {"disabled", [&] { service.Enable(C(1), false); }, 1, 1},
      {"disabled again", [&] { service.Enable(C(1), false); }, 0, 0},
      {"hidden", [&] { service.Show(C(1), false); }, 1, 1},
      {"pressed", [&] { service.Press(C(2)); }, 0, 0},
      {"another dialog opened",
       [&] { other = service.OpenDialog(nullptr, 300, InputProc, DLG_ALLOWMULTI, nullptr); }, 0, 1},
      {"a control of the other dialog", [&] { service.SetText(service.Control(other, 1), "x"); }, 0,
       1},
      {"the other dialog closed", [&] { service.CloseDialog(other); }, 0, 1},
  };
  for (const Step& s : steps) {
    const std::uint64_t dialogBefore = service.ChangeCount(dlg);
    const std::uint64_t serviceBefore = service.ChangeCount();
    s.act();
    EXPECT_EQ(service.ChangeCount(dlg) - dialogBefore, static_cast<std::uint64_t>(s.dialogChanges))
        << s.what;
    EXPECT_EQ(service.ChangeCount() - serviceBefore, static_cast<std::uint64_t>(s.serviceChanges))
        << s.what;
  }
  EXPECT_EQ(service.ChangeCount(other), 0u) << "a stale handle";
}

}  // namespace
