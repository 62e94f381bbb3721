/*
 * Passes a file's path, name and type to one process-wide handler, or reports kKept at once when
 * none is set.
 */
#include "platform/services/file_hand_over.h"

#include <filesystem>
#include <utility>

namespace engine {
namespace {

HandOverHandler& Handler() {
  static HandOverHandler handler;
  return handler;
}

}  // namespace

void FileHandOver::SetHandler(HandOverHandler handler) {
  Handler() = std::move(handler);
}

bool FileHandOver::HasHandler() {
  return static_cast<bool>(Handler());
}

void FileHandOver::HandOver(const std::string& path, const std::string& mimeType,
                            HandOverDone done) {
  if (!Handler()) {
    done({HandOverResult::kKept, {}});
    return;
  }
  // The name is the path's last part: "out/a.gif" gives "a.gif". Calling done is now the handler's
  // job.
  Handler()(path, std::filesystem::path(path).filename().string(), mimeType, std::move(done));
}

}  // namespace engine
