/*
 * Expands a pattern in one left-to-right pass, with argument types hidden behind parallel arrays
 * of append functions and value pointers that share an index.
 */
#include "platform/core/format.h"

namespace engine {
namespace detail {

void FormatImpl(std::string& out, std::string_view pattern,
                void (*const* appenders)(std::string&, const void*), const void* const* args,
                std::size_t count) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
      out.push_back('{');
      ++i;
      continue;
    }
    if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
      out.push_back('}');
      ++i;
      continue;
    }
    if (c == '{') {
      // An empty "{}" or an unclosed "{" is no placeholder and is copied as plain text.
      std::size_t close = pattern.find('}', i);
      if (close != std::string_view::npos && close > i + 1) {
        std::size_t index = 0;
        bool digits = true;
        for (std::size_t k = i + 1; k < close; ++k) {
          if (pattern[k] < '0' || pattern[k] > '9') {
            digits = false;
            break;
          }
          index = index * 10 + static_cast<std::size_t>(pattern[k] - '0');
        }
        // With two arguments, "{1}" appends args[1] and jumps to its closing brace; "{2}" fails
        // the bound, so its brace is copied and scanning goes on with the digit.
        if (digits && index < count) {
          appenders[index](out, args[index]);
          i = close;
          continue;
        }
      }
    }
    out.push_back(c);
  }
}

}  // namespace detail

std::string FloatText(float v) {
  std::string s;
  detail::AppendArg(s, v);
  return s;
}

}  // namespace engine
