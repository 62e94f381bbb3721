/*
 * Splits text into coloured runs in one pass without copying it. Walk finds each '<', lets
 * MatchOpen test for an opening tag, and tracks enclosing colours on a fixed stack. ParseMarkup
 * and StripMarkup share Walk, so both agree on what counts as a tag.
 */
#include "platform/ui/markup.h"

namespace engine {
namespace {

constexpr std::string_view kOpen = "<color=#";
constexpr std::string_view kClose = "</color>";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An opening tag at the start of s: its length and colour, or 0 when s does not start with one.
std::size_t MatchOpen(std::string_view s, Color* color) {
  if (s.substr(0, kOpen.size()) != kOpen) return 0;
  std::size_t digits = 0;
  unsigned value = 0;
  // Reads up to nine digits, so that a ninth is noticed and the tag rejected below.
  while (kOpen.size() + digits < s.size() && digits <= 8) {
    int d = HexDigit(s[kOpen.size() + digits]);
    if (d < 0) break;
    value = value * 16 + static_cast<unsigned>(d);
    ++digits;
  }
  std::size_t end = kOpen.size() + digits;
  if ((digits != 6 && digits != 8) || end >= s.size() || s[end] != '>') return 0;
  // Six digits get full opacity appended: FF8000 becomes FF8000FF.
  if (digits == 6) value = (value << 8) | 0xFFu;
  *color = Color::FromRGBA(value);
  return end + 1;
}

// Walks the text, calling text(run, colour) for each run between valid tags.
template <class F>
void Walk(std::string_view text, Color base, F&& onRun) {
  // One slot more than the depth limit, because slot 0 holds the base colour.
  Color stack[kMaxMarkupDepth + 1];
  int depth = 0;
  stack[0] = base;
  std::size_t runStart = 0;
  std::size_t i = text.find('<');
  while (i != std::string_view::npos) {
    std::string_view rest = text.substr(i);
    std::size_t tagLength = 0;
    Color tag;
    if (depth < kMaxMarkupDepth && (tagLength = MatchOpen(rest, &tag)) > 0) {
      onRun(text.substr(runStart, i - runStart), stack[depth]);
      // Opacity multiplies the base's, not the enclosing tag's, so nested opacities do not
      // compound.
      stack[depth + 1] = Color(tag.r, tag.g, tag.b, tag.a * base.a);
      ++depth;
    } else if (depth > 0 && rest.substr(0, kClose.size()) == kClose) {
      tagLength = kClose.size();
      onRun(text.substr(runStart, i - runStart), stack[depth]);
      --depth;
    }
    if (tagLength > 0) {
      runStart = i + tagLength;
      i = text.find('<', runStart);
    } else {
      // Resumes just after this '<', so a real tag directly behind a stray one is still found.
      i = text.find('<', i + 1);
    }
  }
  // The tail after the last tag, possibly empty; ParseMarkup filters out empty runs.
  onRun(text.substr(runStart), stack[depth]);
}

}  // namespace

void ParseMarkup(std::string_view text, Color base, std::vector<MarkupSpan>& out) {
  out.clear();
  Walk(text, base, [&](std::string_view run, Color c) {
    if (!run.empty()) out.push_back({run, c});
  });
}

void StripMarkup(std::string_view text, std::string& out) {
  out.clear();
  Walk(text, Color{}, [&](std::string_view run, Color) { out.append(run); });
}

}  // namespace engine
