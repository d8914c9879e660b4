/*
 * Replaces the process's handling of four signals while a guard lives and puts the saved actions
 * back when it ends; the handler only stores the signal's number, which the run's loop polls
 * through Received.
 */
#include "app/run/interrupt.h"

#include <csignal>

namespace app {
namespace {

volatile std::sig_atomic_t g_signal = 0;

struct sigaction g_previousInt, g_previousTerm, g_previousPipe, g_previousFileSize;

extern "C" void OnSignal(int signal) { g_signal = signal; }

}  // namespace

InterruptGuard::InterruptGuard() {
  // Cleared before the handlers go in, so that a signal arriving right after them is not lost.
  g_signal = 0;
  struct sigaction on {};
  on.sa_handler = OnSignal;
  sigemptyset(&on.sa_mask);
  on.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &on, &g_previousInt);
  sigaction(SIGTERM, &on, &g_previousTerm);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &g_previousPipe);
  sigaction(SIGXFSZ, &ignore, &g_previousFileSize);
}

InterruptGuard::~InterruptGuard() {
  sigaction(SIGINT, &g_previousInt, nullptr);
  sigaction(SIGTERM, &g_previousTerm, nullptr);
  sigaction(SIGPIPE, &g_previousPipe, nullptr);
  sigaction(SIGXFSZ, &g_previousFileSize, nullptr);
}

int InterruptGuard::Received() { return g_signal; }

}  // namespace app
