// Writes a text into a UI text widget as if it were being written, one paragraph at a time:
// an edge uncovers the characters, a short band ahead of it fades in, a letter sound ticks.
//
// Rules:
// - the whole text is in the widget from the first frame; characters not yet uncovered are
//   drawn fully transparent, so line breaks and wrapping never move while it is revealed;
// - positions count the characters a reader sees: colour tags already in the text take no
//   place, keep their colours in the shown part and in the fading band, and are left out of
//   the hidden rest (a text whose plain characters spell a colour tag is not supported);
// - a paragraph ends with a line feed (included) or with the text's last character; each
//   start reveals one paragraph, and blank lines after it count as revealed at once;
// - the edge moves on unscaled time (text keeps appearing while the game is paused); the
//   letter sound is a repeating delayed call on scaled time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audio/sound_effect_type.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/ui/markup.h"

namespace engine {
class Text;
}

// Appends to `out` (cleared first) the markup that shows `original` with its edge at
// `keyCharIndex`: characters up to the edge as they are, the next ones up to `maxIndex`
// fading over `fadeLength` characters, the rest transparent. Characters before `minIndex`
// are always shown. `base` is the widget's colour; `spans` is reused scratch.
void AppendPartiallyRevealedString(std::string& out, std::string_view original, float keyCharIndex,
                                   int minIndex, int maxIndex, int fadeLength, engine::Color base,
                                   std::vector<engine::MarkupSpan>& spans);

class TextRevealer : public engine::Component {
 public:
  int numCharactersFade = 3;
  float charsPerSecond = 30;
  // Length of the speed ramp at the start and of the slow-down before a paragraph's end.
  float smoothSeconds = 0.75f;
  engine::Ref<engine::Text> text;
  // Raised when the last character of the text has been revealed.
  engine::Event<> allRevealed;
  bool playSound = true;
  Whirlboom::Audio::SoundEffectType soundType = Whirlboom::Audio::SoundEffectType::ShotgunShot;

  // Replaces the text and starts revealing its first paragraph (a reveal in progress is
  // dropped). An empty text starts nothing and leaves the widget as it is.
  void RestartWithText(std::string strText) { RestartWith(strText); }
  // The same, copying the text into storage kept between texts.
  void RestartWith(std::string_view text);
  // Starts revealing the next paragraph; the edge then moves once per frame.
  void RevealNextParagraphInUpdate();
  void ShowEverythingWithoutAnimation();
  void ShowNextParagraphWithoutAnimation();
  bool IsAllRevealed() const { return nRevealedCharacters >= Length(); }
  bool IsRevealing() const { return isRevealing; }
  // Index of the line feed ending the paragraph that starts at `startingFrom`, the last
  // character's index when no line feed follows, or -1 past the end.
  int GetNextParagraphEnd(int startingFrom) const;
  // The markup for one edge position, in the widget's current colour.
  std::string BuildPartiallyRevealedString(std::string_view original, float keyCharIndex,
                                           int minIndex, int maxIndex, int fadeLength) const;
  void PlayLetterSound();

  // The characters of the text, markup left out.
  int Length() const { return static_cast<int>(characters_.size()); }
  const std::string& OriginalString() const { return originalString; }
  // The edge, as a fractional character index, and its current speed in characters a second.
  float EdgePosition() const { return keyChar; }
  float EdgeSpeed() const { return speed; }

 protected:
  void Wake() override;
  void Update() override;

 private:
  void FinishParagraph(int end);
  void ShowEdge();
  void SetWidgetText(const std::string& markup);
  engine::Color WidgetColor() const;

  std::string originalString;
  int nRevealedCharacters = 0;
  bool isRevealing = false;
  int paragraphEnd = 0;
  float keyChar = 0;
  int keyCharEnd = 0;
  float speed = 0;
  float secondsElapsed = 0;
  int lastRevealedCharacterIndex = 0;

  std::vector<char32_t> characters_;  // what a reader sees of originalString
  // Reused every frame so that revealing allocates nothing once warm.
  std::string markup_;
  std::vector<engine::MarkupSpan> spans_;
};
