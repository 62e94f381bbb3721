// Positional formatting for log lines and messages: "{0} enemies killed - {1}".
// Booleans print as True/False, floats in their shortest round-trip form, enums through
// the caller (pass the name or the number).
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace engine {

namespace detail {

inline void AppendArg(std::string& out, std::string_view v) {
  out.append(v);
}
inline void AppendArg(std::string& out, const std::string& v) {
  out.append(v);
}
inline void AppendArg(std::string& out, const char* v) {
  out.append(v ? v : "");
}
inline void AppendArg(std::string& out, char v) {
  out.push_back(v);
}
inline void AppendArg(std::string& out, bool v) {
  out.append(v ? "True" : "False");
}

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
         !std::is_same_v<T, char>) void AppendArg(std::string& out, T v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// What std::to_chars(first, last, value) writes for a float or a double, for standard
// libraries without it (the web's); first must hold 64 characters. Returns the end.
char* ShortestFloatChars(char* first, float value);
char* ShortestFloatChars(char* first, double value);

template <class T>
requires std::is_floating_point_v<T>
void AppendArg(std::string& out, T v) {
  char buf[64];
#ifdef __cpp_lib_to_chars
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
#else
  using Narrow = std::conditional_t<std::is_same_v<T, float>, float, double>;
  out.append(buf, ShortestFloatChars(buf, static_cast<Narrow>(v)));
#endif
}

template <class T>
requires std::is_enum_v<T>
void AppendArg(std::string& out, T v) {
  AppendArg(out, static_cast<std::underlying_type_t<T>>(v));
}

void FormatImpl(std::string& out, std::string_view pattern,
                void (*const* appenders)(std::string&, const void*), const void* const* args,
                std::size_t count);

// Strings are seen through views: a copy of each would take the heap for every long one.
template <class T>
using Stored = std::conditional_t<std::is_array_v<T>, const char*,
                                  std::conditional_t<std::is_same_v<std::decay_t<T>, std::string>,
                                                     std::string_view, std::decay_t<T>>>;

template <class T>
void AppendErased(std::string& out, const void* p) {
  AppendArg(out, *static_cast<const T*>(p));
}

}  // namespace detail

// Appends the pattern with {N} replaced by the N-th argument; "{{" and "}}" stand for braces.
// A placeholder without an argument is kept as it stands.
template <class... Args>
void FormatTo(std::string& out, std::string_view pattern, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    detail::FormatImpl(out, pattern, nullptr, nullptr, 0);
  } else {
    using Fn = void (*)(std::string&, const void*);
    static constexpr Fn appenders[] = {&detail::AppendErased<detail::Stored<Args>>...};
    // Arrays (string literals) are passed as pointers to a pointer of their own.
    const std::tuple<detail::Stored<Args>...> stored{args...};
    const void* ptrs[sizeof...(Args)];
    std::size_t i = 0;
    std::apply([&](const auto&... v) { ((ptrs[i++] = static_cast<const void*>(&v)), ...); },
               stored);
    detail::FormatImpl(out, pattern, appenders, ptrs, sizeof...(Args));
  }
}

// FormatTo into a new string.
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  std::string out;
  out.reserve(pattern.size() + 16 * sizeof...(Args));
  FormatTo(out, pattern, args...);
  return out;
}

// Shortest round-trip text of a float ("0.05", "3", "-40").
std::string FloatText(float v);

}  // namespace engine
