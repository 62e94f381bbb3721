// Reading synthesis data: each object of a sound or music file is read through a
// ParamReader, which knows the file and the field path, so every problem comes out as one
// DataError "<file>: <field>: <problem>". Unknown keys are errors (a typo must not pass
// silently as a default).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/data/reflect.h"

namespace engine::audio {

class ParamReader {
 public:
  // Fails unless `j` is an object. `path` is the field path of `j` inside the file ("" = top).
  ParamReader(const Json& j, std::string file, std::string path);

  void AllowOnly(std::initializer_list<std::string_view> keys) const;
  bool Has(std::string_view key) const { return j_.contains(key); }
  const Json& At(std::string_view key) const;

  float Number(std::string_view key, float fallback, float lo, float hi) const;
  int Integer(std::string_view key, int fallback, int lo, int hi) const;
  bool Bool(std::string_view key, bool fallback) const;
  std::string Text(std::string_view key, std::string fallback) const;

  // The field path of a key ("layers[0].freq").
  std::string PathOf(std::string_view key) const;
  const std::string& File() const { return file_; }
  [[noreturn]] void Fail(std::string_view key, std::string_view problem) const;

 private:
  const Json& j_;
  std::string file_;
  std::string path_;
};

// Throws DataError "<file>: <path>: <problem>" (without the path part when it is empty).
[[noreturn]] void FailAt(const std::string& file, const std::string& path,
                         std::string_view problem);

}  // namespace engine::audio
