#include "sim/window_service.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A dialog procedure that remembers what it was sent and can close itself.
struct ProcLog {
  std::vector<UINT> messages;
  sim::WindowService* service = nullptr;
  // Off by default, so IDCANCEL is only logged unless a test asks for the close.
  bool closeOnCancel = false;
  int timerMessages = 0;
};
// The procedure is a plain function and cannot carry the fixture's state, so it reaches the
// current log through this pointer.
ProcLog* gLog = nullptr;

// Dereferences gLog unchecked, so the pointer must be set before a dialog is opened. The message
// is logged before it is acted on, which keeps WM_COMMAND ahead of the WM_DESTROY that closing
// causes.
INT_PTR CALLBACK_Proc(HWND w, UINT msg, WPARAM wParam, LPARAM) {
  gLog->messages.push_back(msg);
  if (msg == WM_TIMER) ++gLog->timerMessages;
  if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL && gLog->closeOnCancel) {
    gLog->service->CloseDialog(w);  // closes its own window from inside its procedure
  }
  return TRUE;
}

class Windows : public ::testing::Test {
 protected:
  // Runs before the test body, so even the WM_INITDIALOG sent while a dialog opens finds its log.
  void SetUp() override {
    log.service = &service;
    gLog = &log;
  }
  void TearDown() override { gLog = nullptr; }
  // Passes the address of context, so a test can check that the same pointer comes back.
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

TEST_F(Windows, ClosedDialogHandleIsStaleEverywhere) {
  log.closeOnCancel = true;
  const HWND dlg = Open();
  const HWND button = service.Control(dlg, 1005);
  service.SetTimer(dlg, 1, 50, nullptr);
  service.Send(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  // The close happened inside Send, during the WM_COMMAND, and the destroy message had reached the
  // procedure by the time Send returned.
  EXPECT_EQ(log.messages.back(), static_cast<UINT>(WM_DESTROY));
  EXPECT_FALSE(service.IsWindow(dlg));
  // Closing the dialog also ends its controls and its timers, not just its own handle.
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
  // Opened, closed, opened again: the entry at index 1 is the close.
  ASSERT_EQ(service.DialogEvents().size(), 3u);
  EXPECT_FALSE(service.DialogEvents()[1].opened);
}

TEST_F(Windows, WithoutAllowMultiASecondCopyIsRefused) {
  EXPECT_NE(Open(0), nullptr);
  EXPECT_EQ(Open(0), nullptr);
  // A copy is still open here, so it is the flag of the new request that decides.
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
  // The list has two entries, so index 5 is out of range. The failed call also clears the earlier
  // selection of 1, as the next line shows.
  EXPECT_EQ(service.Send(combo, CB_SETCURSEL, 5, 0), CB_ERR);
  EXPECT_EQ(service.Send(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  const HWND spin = service.Control(dlg, 1049);
  // The low word is the upper end and the high word the lower one, so the range is 0 to 100 and a
  // position of 150 is held at 100.
  service.Send(spin, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
  service.Send(spin, UDM_SETPOS, 0, MAKELPARAM(150, 0));
  EXPECT_EQ(service.Send(spin, UDM_GETPOS, 0, 0), 100);
  // The result tells whether the control was disabled before the call, not whether the call
  // worked.
  EXPECT_FALSE(service.Enable(check, false));
  EXPECT_TRUE(service.Enable(check, true));  // it was disabled
  service.SetText(check, "Highlight");
  EXPECT_EQ(service.Text(check), "Highlight");
}

TEST_F(Windows, TimersRunInSimulationTime) {
  const HWND dlg = Open();
  // Sets the clock to 1.0 before the timer starts, so its 50 ms periods count from there.
  service.Tick(1.0);
  service.SetTimer(dlg, 1, 50, nullptr);
  for (int i = 1; i <= 60; ++i) service.Tick(1.0 + i / 60.0);  // one simulated second
  // A period of 0.05 s is three frames of 1/60 s, so 60 frames give 20 messages.
  EXPECT_EQ(log.timerMessages, 20);
  // Missed periods come as one message, as the platform's timer messages do.
  service.Tick(10.0);
  // The jump from 2.0 to 10.0 spans 160 periods but adds one message.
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
  // The refused call must leave the icon held, since the proper release after it still succeeds.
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
  // The label field has no terminator, so the copy must stop at the field's 32 characters.
  EXPECT_EQ(service.EditorPages()[0].label, std::string(32, 'x'));
  EXPECT_EQ(service.EditorPages()[0].resourceId, 200);
}

}  // namespace
