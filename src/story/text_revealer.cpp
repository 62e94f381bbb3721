#include "story/text_revealer.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_manager.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"
#include "platform/ui/font.h"
#include "platform/ui/ui.h"

namespace {

constexpr std::string_view kHiddenOpen = "<color=#00000000>";
constexpr std::string_view kClose = "</color>";
constexpr float kLetterSoundInterval = 0.15f;
// The ticking stops this many characters before a paragraph's end.
constexpr int kLetterSoundStopBefore = 4;

void AppendHexByte(std::string& out, int value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out.push_back(kDigits[(value >> 4) & 15]);
  out.push_back(kDigits[value & 15]);
}

// A channel of 0..1 as a byte, rounded to nearest with halves to even.
int ChannelByte(float channel) {
  return std::clamp(static_cast<int>(std::nearbyint(channel * 255.0f)), 0, 255);
}

void AppendOpenTag(std::string& out, engine::Color rgb, int alpha) {
  out.append("<color=#");
  AppendHexByte(out, ChannelByte(rgb.r));
  AppendHexByte(out, ChannelByte(rgb.g));
  AppendHexByte(out, ChannelByte(rgb.b));
  AppendHexByte(out, alpha);
  out.push_back('>');
}

}  // namespace

void AppendPartiallyRevealedString(std::string& out, std::string_view original, float keyCharIndex,
                                   int minIndex, int maxIndex, int fadeLength, engine::Color base,
                                   std::vector<engine::MarkupSpan>& spans) {
  out.clear();
  const float k = keyCharIndex;
  const int shown = std::max(static_cast<int>(std::ceil(k)), minIndex - 1) + 1;
  const int hiddenFrom = std::max(
      static_cast<int>(std::min(static_cast<float>(fadeLength) + k, static_cast<float>(maxIndex))) +
          1,
      shown);
  // The text's own colours are resolved by the same parser the widget uses; a run in the
  // widget's colour is written as it is, any other run inside a tag of its colour.
  const engine::Color plain(base.r, base.g, base.b, 1);
  engine::ParseMarkup(original, plain, spans);
  int index = 0;
  bool wroteHidden = false;
  for (const engine::MarkupSpan& span : spans) {
    const std::string_view s = span.text;
    const bool isPlain = span.color == plain;
    std::size_t pos = 0;
    while (pos < s.size()) {
      const std::size_t from = pos;
      if (index < shown) {
        while (pos < s.size() && index < shown) {
          engine::NextCodePoint(s, pos);
          ++index;
        }
        if (isPlain) {
          out.append(s.substr(from, pos - from));
        } else {
          AppendOpenTag(out, span.color, ChannelByte(span.color.a));
          out.append(s.substr(from, pos - from));
          out.append(kClose);
        }
      } else if (index < hiddenFrom) {
        engine::NextCodePoint(s, pos);
        // a is negative; its low 8 bits (256 + a) make the character next to the edge the most
        // opaque and the band's last one the faintest.
        const float a = (k - static_cast<float>(index)) * 255.0f / static_cast<float>(fadeLength);
        int alpha = static_cast<int>(std::nearbyint(a)) & 0xFF;
        if (span.color.a < 1)
          alpha = ChannelByte(static_cast<float>(alpha) / 255.0f * span.color.a);
        AppendOpenTag(out, span.color, alpha);
        out.append(s.substr(from, pos - from));
        out.append(kClose);
        ++index;
      } else {
        // One transparent tag per run, so that runs never join into a tag of their own.
        out.append(kHiddenOpen);
        out.append(s.substr(from));
        out.append(kClose);
        wroteHidden = true;
        break;
      }
    }
  }
  if (!wroteHidden) {
    out.append(kHiddenOpen);
    out.append(kClose);
  }
}

void TextRevealer::Wake() {
  // Room for the longest line a dialogue says with its fading band, so that revealing one
  // grows nothing in play.
  constexpr std::size_t kLineRoom = 512;
  constexpr std::size_t kMarkupRoom = 4096;
  originalString.reserve(kLineRoom);
  characters_.reserve(kLineRoom);
  markup_.reserve(kMarkupRoom);
  spans_.reserve(64);
  if (engine::Text* widget = text.get()) {
    widget->SetText("");
    widget->text.reserve(kMarkupRoom);
  } else {
    engine::Log::Warning(
        engine::Format("TextRevealer on '{0}' has no text widget to write to", object().Path()));
  }
}

void TextRevealer::RestartWith(std::string_view strText) {
  if (isRevealing) {
    isRevealing = false;
    CancelInvoke("PlayLetterSound");
  }
  originalString.assign(strText);
  characters_.clear();
  engine::ParseMarkup(originalString, engine::Color{}, spans_);
  for (const engine::MarkupSpan& span : spans_)
    for (std::size_t pos = 0; pos < span.text.size();)
      characters_.push_back(engine::NextCodePoint(span.text, pos));
  nRevealedCharacters = 0;
  RevealNextParagraphInUpdate();
}

void TextRevealer::RevealNextParagraphInUpdate() {
  if (nRevealedCharacters >= Length() || isRevealing) return;
  paragraphEnd = GetNextParagraphEnd(nRevealedCharacters);
  if (paragraphEnd < 0) return;
  isRevealing = true;
  keyCharEnd = paragraphEnd;
  speed = 0;
  secondsElapsed = 0;
  // The band slides in from the paragraph's first character.
  keyChar = static_cast<float>(nRevealedCharacters - numCharactersFade);
  // Shown at once, so a new text never leaves the old one up for a frame.
  ShowEdge();
  if (playSound)
    InvokeRepeating("PlayLetterSound", 0, kLetterSoundInterval, [this] { PlayLetterSound(); });
}

void TextRevealer::Update() {
  if (!isRevealing) return;
  const float end = static_cast<float>(keyCharEnd);
  if (keyChar >= end) {
    FinishParagraph(paragraphEnd);
    return;
  }
  const float dt = engine::Time::UnscaledDeltaTime();
  secondsElapsed += dt;
  if (charsPerSecond <= 0) {
    speed = 0;
    keyChar = end;  // no speed to move at: show the paragraph rather than stall
  } else {
    if (smoothSeconds <= 0) {
      speed = charsPerSecond;
    } else if (secondsElapsed <= smoothSeconds) {
      speed = engine::Lerp(0, charsPerSecond, secondsElapsed / smoothSeconds);
    } else {
      const float remaining = (end - keyChar) / charsPerSecond;
      if (remaining < smoothSeconds) {
        speed = engine::Lerp(charsPerSecond, charsPerSecond * 0.1f, 1 - remaining / smoothSeconds);
      } else if (speed <= 0) {
        speed = charsPerSecond;  // a first frame longer than the ramp never set a speed
      }
    }
    const float step = speed * dt;
    keyChar = end - keyChar <= step ? end : keyChar + step;
  }
  ShowEdge();
  const int p = static_cast<int>(keyChar);
  if (p != lastRevealedCharacterIndex) {
    lastRevealedCharacterIndex = p;
    if (p >= paragraphEnd - kLetterSoundStopBefore) CancelInvoke("PlayLetterSound");
  }
}

void TextRevealer::FinishParagraph(int end) {
  nRevealedCharacters = end + 1;
  while (nRevealedCharacters < Length() &&
         characters_[static_cast<std::size_t>(nRevealedCharacters)] == U'\n')
    ++nRevealedCharacters;
  // Listeners still see the reveal running; a listener that throws does not leave it so.
  struct Settle {
    TextRevealer* self;
    ~Settle() {
      self->isRevealing = false;
      self->CancelInvoke("PlayLetterSound");
    }
  } settle{this};
  if (IsAllRevealed()) allRevealed.Raise();
}

void TextRevealer::ShowEverythingWithoutAnimation() {
  StopAllRoutines();
  SetWidgetText(originalString);
  isRevealing = false;
  nRevealedCharacters = Length();
  CancelInvoke("PlayLetterSound");
  allRevealed.Raise();
}

void TextRevealer::ShowNextParagraphWithoutAnimation() {
  if (IsAllRevealed()) return;
  StopAllRoutines();
  const int e = GetNextParagraphEnd(nRevealedCharacters);
  AppendPartiallyRevealedString(markup_, originalString, static_cast<float>(e), nRevealedCharacters,
                                e, 0, WidgetColor(), spans_);
  SetWidgetText(markup_);
  FinishParagraph(e);
}

int TextRevealer::GetNextParagraphEnd(int startingFrom) const {
  for (int i = std::max(startingFrom, 0); i < Length(); ++i)
    if (characters_[static_cast<std::size_t>(i)] == U'\n') return i;
  if (startingFrom < Length()) return Length() - 1;
  return -1;
}

std::string TextRevealer::BuildPartiallyRevealedString(std::string_view original,
                                                       float keyCharIndex, int minIndex,
                                                       int maxIndex, int fadeLength) const {
  std::string out;
  std::vector<engine::MarkupSpan> spans;
  AppendPartiallyRevealedString(out, original, keyCharIndex, minIndex, maxIndex, fadeLength,
                                WidgetColor(), spans);
  return out;
}

void TextRevealer::PlayLetterSound() {
  Whirlboom::Audio::PlaySoundIfAny(soundType);
}

void TextRevealer::ShowEdge() {
  AppendPartiallyRevealedString(markup_, originalString, keyChar, nRevealedCharacters, paragraphEnd,
                                numCharactersFade, WidgetColor(), spans_);
  SetWidgetText(markup_);
}

void TextRevealer::SetWidgetText(const std::string& markup) {
  // Assigning keeps the widget's buffer, so a reveal does not allocate every frame.
  if (engine::Text* widget = text.get()) widget->text = markup;
}

engine::Color TextRevealer::WidgetColor() const {
  if (const engine::Text* widget = text.get()) return widget->color;
  return engine::Color{1, 1, 1, 1};
}

WB_REGISTER_COMPONENT(TextRevealer, "TextRevealer") {
  t.WB_FIELD(numCharactersFade)
      .WB_FIELD(charsPerSecond)
      .WB_FIELD(smoothSeconds)
      .WB_FIELD(text)
      .WB_FIELD(playSound)
      .WB_FIELD(soundType)
      .Op("RestartWithText", &TextRevealer::RestartWithText)
      .Op("RevealNextParagraphInUpdate", &TextRevealer::RevealNextParagraphInUpdate)
      .Op("ShowEverythingWithoutAnimation", &TextRevealer::ShowEverythingWithoutAnimation)
      .Op("ShowNextParagraphWithoutAnimation", &TextRevealer::ShowNextParagraphWithoutAnimation)
      .Op("PlayLetterSound", &TextRevealer::PlayLetterSound);
}
