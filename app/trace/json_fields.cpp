/*
 * Looks up and type-checks values of parsed JSON, throwing a Fault at the first that does not fit;
 * the wording is built from the names the caller passes in.
 */
#include "app/trace/json_fields.h"

#include <fmt/format.h>

#include <cmath>

namespace app::json_fields {

using json = nlohmann::json;

void Fail(const std::string& what) { throw Fault{what}; }

const json& Member(const json& object, const char* key, const std::string& where) {
  // find also gives end() on a value that is not an object, so a list or a number is reported as
  // lacking the key.
  const auto it = object.find(key);
  if (it == object.end()) Fail(fmt::format("{} has no \"{}\"", where, key));
  return *it;
}

const json* Optional(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

double Number(const json& v, const std::string& what) {
  if (!v.is_number()) Fail(fmt::format("{} is not a number", what));
  const double x = v.get<double>();
  if (!std::isfinite(x)) Fail(fmt::format("{} is not finite", what));
  return x;
}

int Integer(const json& v, const std::string& what) {
  // A number written as 2.0 is refused too: the parser keeps it as floating point.
  if (!v.is_number_integer()) Fail(fmt::format("{} is not a whole number", what));
  return v.get<int>();
}

std::string Text(const json& v, const std::string& what) {
  if (!v.is_string()) Fail(fmt::format("{} is not a text", what));
  return v.get<std::string>();
}

}  // namespace app::json_fields
