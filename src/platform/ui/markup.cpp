/*
 * Splits marked-up text into runs in a single pass that both public functions share, so they agree
 * on what counts as a tag. At each '<' the walker tries only the tags its current state allows; a
 * match hands over the run gathered so far and then changes the state, while anything else stays
 * inside the run. ParseMarkup keeps the runs with their look, and StripMarkup joins their text.
 */
#include "platform/ui/markup.h"

namespace engine {
namespace {

constexpr std::string_view kOpen = "<color=#";
constexpr std::string_view kClose = "</color>";
constexpr std::string_view kBoldOpen = "<b>";
constexpr std::string_view kBoldClose = "</b>";
constexpr std::string_view kLinkOpen = "<a href=\"";
constexpr std::string_view kLinkClose = "</a>";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// An opening tag at the start of s: its length and colour, or 0 when s does not start with one.
std::size_t MatchOpen(std::string_view s, Color* color) {
  if (!StartsWith(s, kOpen)) return 0;
  std::size_t digits = 0;
  unsigned value = 0;
  // Reads up to nine digits, so a longer number fails the length check below.
  while (kOpen.size() + digits < s.size() && digits <= 8) {
    int d = HexDigit(s[kOpen.size() + digits]);
    if (d < 0) break;
    value = value * 16 + static_cast<unsigned>(d);
    ++digits;
  }
  std::size_t end = kOpen.size() + digits;
  if ((digits != 6 && digits != 8) || end >= s.size() || s[end] != '>') return 0;
  // Six digits carry no opacity, so FF8000 becomes FF8000FF, fully opaque.
  if (digits == 6) value = (value << 8) | 0xFFu;
  *color = Color::FromRGBA(value);
  return end + 1;
}

// <a href="address"> at the start of s: its length and the address, or 0.
std::size_t MatchLinkOpen(std::string_view s, std::string_view* href) {
  if (!StartsWith(s, kLinkOpen)) return 0;
  std::size_t quote = s.find('"', kLinkOpen.size());
  if (quote == std::string_view::npos || quote + 1 >= s.size() || s[quote + 1] != '>') return 0;
  std::string_view address = s.substr(kLinkOpen.size(), quote - kLinkOpen.size());
  // Without this check a missing quote could pair with one in a later tag and swallow the text
  // between them.
  if (address.find_first_of("<>") != std::string_view::npos) return 0;
  *href = address;
  return quote + 2;
}

// State of the run being gathered. The colour is filled in from the stack just before a run is
// handed over.
struct Look {
  Color color;
  int bold = 0;  // bold levels open
  int link = -1;
  std::string_view href;
};

// Walks the text, calling onRun(run, look) for each run between valid tags.
template <class F>
void Walk(std::string_view text, Color base, F&& onRun) {
  // One slot more than the depth limit, because slot 0 holds the base colour and is never popped.
  Color stack[kMaxMarkupDepth + 1];
  int depth = 0;
  stack[0] = base;
  Look look{base};
  int links = 0;
  std::size_t runStart = 0;
  std::size_t i = text.find('<');
  // Must run before a tag changes depth, bold or link, since the run ending at i still has the old
  // look.
  auto flush = [&] {
    look.color = stack[depth];
    onRun(text.substr(runStart, i - runStart), look);
  };
  while (i != std::string_view::npos) {
    std::string_view rest = text.substr(i);
    std::size_t tagLength = 0;
    Color tag;
    std::string_view href;
    if (depth < kMaxMarkupDepth && (tagLength = MatchOpen(rest, &tag)) > 0) {
      flush();
      // Opacity multiplies the base, not the enclosing tag: with base 0.5, a tag of 0.5 gives 0.25
      // at any depth.
      stack[depth + 1] = Color(tag.r, tag.g, tag.b, tag.a * base.a);
      ++depth;
    } else if (depth > 0 && StartsWith(rest, kClose)) {
      tagLength = kClose.size();
      flush();
      --depth;
    } else if (look.bold < kMaxMarkupDepth && StartsWith(rest, kBoldOpen)) {
      tagLength = kBoldOpen.size();
      flush();
      ++look.bold;
    } else if (look.bold > 0 && StartsWith(rest, kBoldClose)) {
      tagLength = kBoldClose.size();
      flush();
      --look.bold;
    } else if (look.link < 0 && (tagLength = MatchLinkOpen(rest, &href)) > 0) {
      flush();
      // Numbers follow the opening tags, so a link with no text still uses one up.
      look.link = links++;
      look.href = href;
    } else if (look.link >= 0 && StartsWith(rest, kLinkClose)) {
      tagLength = kLinkClose.size();
      flush();
      look.link = -1;
      look.href = {};
    }
    if (tagLength > 0) {
      runStart = i + tagLength;
      i = text.find('<', runStart);
    } else {
      // Not a tag: runStart stays put, so this '<' remains in the current run.
      i = text.find('<', i + 1);
    }
  }
  look.color = stack[depth];
  // The tail after the last tag, or the whole text if it has none. Tags left open still shape its
  // look.
  onRun(text.substr(runStart), look);
}

}  // namespace

void ParseMarkup(std::string_view text, Color base, std::vector<MarkupSpan>& out) {
  out.clear();
  Walk(text, base, [&](std::string_view run, const Look& look) {
    // Adjacent tags, or a tag at either end of the text, produce empty runs.
    if (!run.empty()) out.push_back({run, look.color, look.bold > 0, look.link, look.href});
  });
}

void StripMarkup(std::string_view text, std::string& out) {
  out.clear();
  Walk(text, Color{}, [&](std::string_view run, const Look&) { out.append(run); });
}

}  // namespace engine
