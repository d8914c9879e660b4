// Errors and warnings about users' files: always "file:line: what is wrong".
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

struct Diagnostic {
  std::string file;
  int line = 0;  // 0: the file as a whole
  std::string message;
  // "file:line: message" (or "file: message"), every control byte shown as '?'.
  std::string Text() const;
};

// Thrown at the file-reading edge, caught by the command line (exit 3).
class InputError : public std::runtime_error {
 public:
  explicit InputError(Diagnostic d);
  const Diagnostic& Where() const { return diag_; }

 private:
  Diagnostic diag_;
};

class Diagnostics {
 public:
  void Add(Diagnostic d) { items_.push_back(std::move(d)); }
  const std::vector<Diagnostic>& Items() const { return items_; }
  void Clear() { items_.clear(); }

 private:
  std::vector<Diagnostic> items_;
};

}  // namespace sim
