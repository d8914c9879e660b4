// Ctrl+C and termination requests during a run: the run finishes its frame, writes its
// files and ends with 128 + the signal's number, instead of dying with its results unsaved.
#pragma once

namespace app {

// While it lives, SIGINT and SIGTERM set a flag instead of ending the process; the handler
// is taken down after the first signal, so a second Ctrl+C ends a run that hangs (writing to
// a FIFO nobody reads, say). SIGPIPE is ignored: a closed standard output makes writes to
// it fail, and the run's own files are still written. SIGXFSZ is ignored too: a file past
// the size limit fails its write, as a full disk does, instead of killing the run.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  // The signal received, 0 for none.
  static int Received();
};

}  // namespace app
