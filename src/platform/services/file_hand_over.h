// How a finished file reaches the player. On the desktop a file written into the player's own
// folders has reached them already. In a browser the game's files live in the page's memory,
// out of the player's reach, so the page hands the file over (the system's share sheet where
// the browser offers one, else a download) and the answer comes later, between frames.
#pragma once

#include <functional>
#include <string>

namespace engine {

enum class HandOverResult {
  kKept,        // already where the player keeps files (the desktop)
  kShared,      // given to the share sheet, and the player picked where it went
  kDownloaded,  // handed to the browser's downloads
  kCancelled,   // the player closed the share sheet: nothing happened, they may try again
  kFailed,      // it did not reach the player; detail says why
};

struct HandOverOutcome {
  HandOverResult result = HandOverResult::kKept;
  std::string detail;
};

using HandOverDone = std::function<void(const HandOverOutcome&)>;
// Takes the written file at `path`, offered to the player as `name`; calls done exactly once.
using HandOverHandler = std::function<void(const std::string& path, const std::string& name,
                                           const std::string& mimeType, HandOverDone done)>;

class FileHandOver {
 public:
  // Installed by the browser backend; none on the desktop.
  static void SetHandler(HandOverHandler handler);
  static bool HasHandler();
  // Hands the file over; without a handler the file is kept where it is, and done hears so at
  // once.
  static void HandOver(const std::string& path, const std::string& mimeType, HandOverDone done);
};

}  // namespace engine
