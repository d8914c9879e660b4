/*
 * Turns a diagnostic into exception text, which is read before the diagnostic is moved into the
 * error.
 */
#include "sim/diagnostics.h"

namespace sim {

std::string Diagnostic::Text() const {
  std::string out = file;
  if (line > 0) out += ":" + std::to_string(line);
  out += ": " + message;
  return out;
}

InputError::InputError(Diagnostic d) : std::runtime_error(d.Text()), diag_(std::move(d)) {}

}  // namespace sim
