// The Win32 and dialog host calls on a stand-in world.
#include <gtest/gtest.h>

#include "host/host.h"
#include "sim/files/resource_script.h"
#include "sim/host_api/host_extras.h"
#include "sim/windows/window_service.h"
#include "tests/support/sim_fixture.h"

namespace {

constexpr const char* kStation = "BEGIN_SHIPS\nSTATION:Station\n  RPOS 0 0 0\nEND\nEND_SHIPS\n";

// A dialog procedure for the host-call test: counts what it is sent.
int gInits = 0, gApp6 = 0, gTimers = 0;
INT_PTR TestDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    ++gInits;
    SetTimer(dlg, 1, 50, nullptr);
  }
  if (msg == WM_APP + 6) ++gApp6;
  if (msg == WM_TIMER) ++gTimers;
  if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
    return oapiDefDialogProc(dlg, msg, wParam, 0);
  return TRUE;
}

TEST(WindowWorld, HostCallsReachTheCurrentWorldsWindowsAndTimersRunWithItsFrames) {
  simtest::SimHarness sim(simtest::FreeSpaceWorldDef());
  sim.Load(kStation);
  // A dialog template for the instance the test opens its dialog with.
  const auto rc = std::make_shared<const sim::ResourceScript>(sim::ParseResourceScript(
      "101 DIALOGEX 0, 0, 100, 100\nBEGIN\n  LTEXT \"\", 1023, 1, 1, 90, 40\nEND\n", "test.rc", ".",
      [](const std::filesystem::path&) { return std::optional<std::string>(); }));
  sim.World().Windows().SetResourceProvider(
      [rc](HINSTANCE h) { return h == nullptr ? rc : nullptr; });
  gInits = gApp6 = gTimers = 0;
  int context = 0;
  const HWND dlg = oapiOpenDialogEx(nullptr, 101, TestDialogProc, DLG_ALLOWMULTI, &context);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(gInits, 1);  // before oapiOpenDialogEx returned
  EXPECT_EQ(oapiGetDialogContext(dlg), &context);
  SendMessage(dlg, WM_APP + 6, 0, 0);
  EXPECT_EQ(gApp6, 1);
  SetDlgItemText(dlg, 1023, "a status text longer than the buffer");
  char text[8];
  EXPECT_EQ(GetDlgItemText(dlg, 1023, text, sizeof text), 7u);
  EXPECT_STREQ(text, "a statu");  // cut and terminated
  sim.Step(60);                   // one simulated second: twenty 50 ms periods
  EXPECT_EQ(gTimers, 20);
  SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);  // the default procedure closes it
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_EQ(SendMessage(dlg, WM_APP + 6, 0, 0), 0);
  EXPECT_EQ(gApp6, 1);
  sim.Step(60);
  EXPECT_EQ(gTimers, 20);  // its timer went with it
  EXPECT_TRUE(MessageBeep(MB_OK));
  EXPECT_EQ(sim.World().Windows().BeepCount(), 1);
}

}  // namespace
