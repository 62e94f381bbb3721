/*
 * Gives typed access to one JSON object: an absent key yields the caller's fallback, while a
 * present one must have the right type and, for numbers, the right range. Fallbacks are returned
 * without a range check. Failures inside the object go through Fail, which adds the field path and
 * ends in FailAt, the one place that throws. The reader keeps only a reference to the JSON, so
 * that must outlive it.
 */
#include "platform/audio/params.h"

#include <cmath>

#include "platform/data/load_context.h"

namespace engine::audio {

void FailAt(const std::string& file, const std::string& path, std::string_view problem) {
  std::string text = file;
  if (!path.empty()) text += ": " + path;
  text += ": ";
  text += problem;
  throw DataError(text);
}

ParamReader::ParamReader(const Json& j, std::string file, std::string path)
    : j_(j), file_(std::move(file)), path_(std::move(path)) {
  if (!j_.is_object()) FailAt(file_, path_, "expected an object, got " + JsonTypeName(j_));
}

void ParamReader::AllowOnly(std::initializer_list<std::string_view> keys) const {
  for (auto it = j_.begin(); it != j_.end(); ++it) {
    bool known = false;
    for (std::string_view k : keys) known = known || it.key() == k;
    if (known) continue;
    std::string list;
    for (std::string_view k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
    Fail(it.key(), "unknown key (known keys: " + list + ")");
  }
}

const Json& ParamReader::At(std::string_view key) const {
  auto it = j_.find(key);
  // Fail does not return, so the end iterator is never dereferenced.
  if (it == j_.end()) Fail(key, "is missing");
  return *it;
}

std::string ParamReader::PathOf(std::string_view key) const {
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

void ParamReader::Fail(std::string_view key, std::string_view problem) const {
  FailAt(file_, PathOf(key), problem);
}

float ParamReader::Number(std::string_view key, float fallback, float lo, float hi) const {
  auto it = j_.find(key);
  if (it == j_.end()) return fallback;
  if (!it->is_number()) Fail(key, "expected a number, got " + JsonTypeName(*it));
  double v = it->get<double>();
  // NaN compares false with both bounds, so only the finite test catches it. The check runs on the
  // double, before narrowing to float.
  if (!std::isfinite(v) || v < lo || v > hi)
    Fail(key, Format("{0} is out of range ({1} to {2})", v, lo, hi));
  return static_cast<float>(v);
}

int ParamReader::Integer(std::string_view key, int fallback, int lo, int hi) const {
  auto it = j_.find(key);
  if (it == j_.end()) return fallback;
  if (!it->is_number_integer()) Fail(key, "expected an integer, got " + JsonTypeName(*it));
  // Read wide first: a value beyond int, such as 3000000000, meets the range check instead of
  // being cut down by the cast.
  long long v = it->get<long long>();
  if (v < lo || v > hi) Fail(key, Format("{0} is out of range ({1} to {2})", v, lo, hi));
  return static_cast<int>(v);
}

bool ParamReader::Bool(std::string_view key, bool fallback) const {
  auto it = j_.find(key);
  if (it == j_.end()) return fallback;
  if (!it->is_boolean()) Fail(key, "expected true or false, got " + JsonTypeName(*it));
  return it->get<bool>();
}

std::string ParamReader::Text(std::string_view key, std::string fallback) const {
  auto it = j_.find(key);
  if (it == j_.end()) return fallback;
  if (!it->is_string()) Fail(key, "expected a text, got " + JsonTypeName(*it));
  return it->get<std::string>();
}

}  // namespace engine::audio
