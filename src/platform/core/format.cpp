#include "platform/core/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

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

namespace {

bool ReadsBackAs(const char* text, float value) {
  return std::strtof(text, nullptr) == value;
}
bool ReadsBackAs(const char* text, double value) {
  return std::strtod(text, nullptr) == value;
}

// The shortest digits that read back as the value, then whichever of the fixed and the
// scientific spellings is shorter (fixed on a tie), as std::to_chars does.
template <class T>
char* Shortest(char* first, T value) {
  char* p = first;
  if (std::signbit(value)) *p++ = '-';
  if (std::isnan(value)) return std::strcpy(p, "nan") + 3;
  if (std::isinf(value)) return std::strcpy(p, "inf") + 3;
  if (value == 0) {
    *p = '0';
    return p + 1;
  }
  const T magnitude = std::fabs(value);
  char digits[24];
  int count = 0, exponent = 0;
  for (int precision = 0; precision < std::numeric_limits<T>::max_digits10; ++precision) {
    // The nearest decimal of that many digits, "d.ddde+XX", split into digits and exponent.
    char sci[48];
    std::snprintf(sci, sizeof sci, "%.*e", precision, static_cast<double>(magnitude));
    count = 0;
    const char* c = sci;
    for (; *c != 'e'; ++c)
      if (*c != '.') digits[count++] = *c;
    exponent = std::atoi(c + 1);
    if (ReadsBackAs(sci, magnitude)) break;
    // Next to a power of two the gap below is half the gap above: the nearest may miss
    // while the next one up still reads back.
    unsigned long long m = std::strtoull(std::string(digits, count).c_str(), nullptr, 10) + 1;
    char up[48];
    std::snprintf(up, sizeof up, "%llue%d", m, exponent - precision);
    if (ReadsBackAs(up, magnitude) && std::to_string(m).size() == static_cast<std::size_t>(count)) {
      std::memcpy(digits, std::to_string(m).c_str(), static_cast<std::size_t>(count));
      break;
    }
  }
  while (count > 1 && digits[count - 1] == '0') --count;

  char scientific[32];
  int s = 0;
  scientific[s++] = digits[0];
  if (count > 1) {
    scientific[s++] = '.';
    for (int i = 1; i < count; ++i) scientific[s++] = digits[i];
  }
  s += std::snprintf(scientific + s, sizeof scientific - s, "e%c%02d", exponent < 0 ? '-' : '+',
                     std::abs(exponent));
  const int fixedLength =
      exponent < 0 ? 1 - exponent + count : std::max(count, exponent + 1) + (count > exponent + 1);
  if (fixedLength > s) {
    std::memcpy(p, scientific, static_cast<std::size_t>(s));
    return p + s;
  }
  if (exponent >= count - 1) {
    // A whole number keeps all of its exact digits, as printf's %f writes it.
    return p + std::snprintf(p, 64 - static_cast<std::size_t>(p - first), "%.0f",
                             static_cast<double>(magnitude));
  }
  if (exponent < 0) {
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *p++ = '0';
  }
  for (int i = 0; i < count; ++i) {
    if (exponent >= 0 && i == exponent + 1) *p++ = '.';
    *p++ = digits[i];
  }
  return p;
}

}  // namespace

char* ShortestFloatChars(char* first, float value) {
  return Shortest(first, value);
}
char* ShortestFloatChars(char* first, double value) {
  return Shortest(first, value);
}

}  // namespace detail

std::string FloatText(float v) {
  std::string s;
  detail::AppendArg(s, v);
  return s;
}

}  // namespace engine
