// Reading the values of a JSON line (a trace line, a plot's line) with a clear word on what
// is wrong: each reader throws a Fault naming the value, and the caller that knows the file
// and line turns it into "file:line: what".
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace app::json_fields {

// What is wrong with one value of a line.
struct Fault {
  std::string what;
};

[[noreturn]] void Fail(const std::string& what);

// The member key of object; a Fault "<where> has no \"key\"" when it is missing.
const nlohmann::json& Member(const nlohmann::json& object, const char* key,
                             const std::string& where);
// The member key of object, or null when it is missing or null.
const nlohmann::json* Optional(const nlohmann::json& object, const char* key);
// The value as a finite number, a whole number, a text; what names it in the Fault.
double Number(const nlohmann::json& v, const std::string& what);
int Integer(const nlohmann::json& v, const std::string& what);
std::string Text(const nlohmann::json& v, const std::string& what);

}  // namespace app::json_fields
