// What the payload handler did during a call, for the arm to act on afterwards: the
// handler tells no dialog itself. Events accumulate as bits until the arm takes them.
#pragma once

namespace payload_event {

enum : unsigned {
  // Grapple-or-release has run (the dialog's button and lines change).
  COMMAND_DONE = 1u << 0,
  // The payload left the end effector without a command.
  PAYLOAD_LOST = 1u << 1,
  // The status lines' refresh period has passed (the dialog rereads them).
  STATUS_REFRESH = 1u << 2,
};

}  // namespace payload_event
