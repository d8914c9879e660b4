#include "sim/base/diagnostics.h"

namespace sim {

namespace {

// Messages quote users' files: a control byte among them would drive the terminal.
std::string WithoutControlBytes(std::string s) {
  for (char& c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return s;
}

}  // namespace

std::string Diagnostic::Text() const {
  std::string out = file;
  if (line > 0) out += ":" + std::to_string(line);
  out += ": " + message;
  return WithoutControlBytes(std::move(out));
}

InputError::InputError(Diagnostic d) : std::runtime_error(d.Text()), diag_(std::move(d)) {}

}  // namespace sim
