// Bad data: the message names the file and the place in it. The world counts one that escapes
// a component's call as bad data (Log::BadData), so the run ends as a damaged scene does.
#pragma once

#include <stdexcept>

namespace engine {

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine
