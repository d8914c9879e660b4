// Cost of the timeline's watch over the dialogs: one DialogWatch::Observe with the arm's
// control dialog open, in a frame where nothing in the dialog changed (what almost every
// frame of a run pays) and in one where the status text changed (what a refresh pays).
#include <benchmark/benchmark.h>

#include <string>

#include "app/run/dialog_watch.h"
#include "app/trace/timeline.h"
#include "bench/allocation_count.h"
#include "bench/bench_world.h"
#include "resources/resource_ids.h"

namespace {

using bench::kDt;

// On-line with its control dialog open, after a few frames: the dialog has been told
// everything it shows, its status text too.
std::unique_ptr<bench::ArmWorld> ArmWithDialog() {
  auto w = bench::ArmWorld::FromText(bench::OneArmScenario(
      "  MAIN_STATUS 2\n  JOYSTICK_STATUS 0\n  SHOULDER_ROT 2 60 0\n  ELBOW_ROT 2 150 0\n"));
  VEXA& arm = w->Arm("Arm");
  arm.OpenControlDialog();
  for (int i = 0; i < 10; ++i) w->World().Step(kDt);
  SendMessage(arm.ControlDialog(), WM_APP + 2, 0, reinterpret_cast<LPARAM>(&arm));
  return w;
}

void BM_ObserveDialogUnchanged(benchmark::State& state) {
  auto w = ArmWithDialog();
  app::Timeline timeline;
  app::DialogWatch watch;
  watch.Observe(w->World(), timeline);  // the first look only remembers
  const long before = bench::AllocationCount();
  for (auto _ : state) watch.Observe(w->World(), timeline);
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
  state.counters["entries"] = static_cast<double>(timeline.Entries().size());
}
BENCHMARK(BM_ObserveDialogUnchanged);

// The status text takes one of two texts in turn before every look, as a refresh that
// brings news does.
void BM_ObserveDialogStatusChanged(benchmark::State& state) {
  auto w = ArmWithDialog();
  const HWND status = GetDlgItem(w->Arm("Arm").ControlDialog(), IDC_STATUS_TEXT);
  const std::string texts[2] = {"CARGO1\r\nmass   850 kg\r\ndistance 3.00 m\r\n\r\n",
                                "CARGO1\r\nmass   850 kg\r\ndistance 2.99 m\r\n\r\n"};
  app::Timeline timeline;
  app::DialogWatch watch;
  watch.Observe(w->World(), timeline);
  int turn = 0;
  for (auto _ : state) {
    SetWindowText(status, texts[turn ^= 1].c_str());
    watch.Observe(w->World(), timeline);
  }
  state.counters["entries"] = static_cast<double>(timeline.Entries().size());
}
BENCHMARK(BM_ObserveDialogStatusChanged);

}  // namespace
