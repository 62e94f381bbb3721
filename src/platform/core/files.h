// Reading and writing files that come from outside the program (stored settings, input
// scripts, data files): only a regular file of a bounded size is read, opening never waits
// (a named pipe would block for ever), and a write loop always ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

enum class ReadFileStatus {
  Ok,
  Missing,     // nothing at the path
  NotRegular,  // a folder, a pipe, a device, ...
  TooLarge,
  Failed,  // it exists but could not be opened or read (permissions, I/O)
};

// Reads the whole regular file at `path`, at most `maxBytes`. On anything but Ok, *error
// says why in words that follow the path ("is a folder, not a file").
ReadFileStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string* out,
                               std::string* error);

// The system's write(2) or a stand-in with its contract (tests).
using WriteFunction = long (*)(int fd, const void* data, std::size_t size);

// Writes all of `data` to `fd`, continuing after short writes and interruptions. False with
// the reason when the system refuses or stops writing (a write of nothing is a failure).
bool WriteAll(int fd, std::string_view data, std::string* error, WriteFunction write = nullptr);

// Why this program cannot write a file at `path`, or empty when it can: something other than
// a regular file is there (a folder, a pipe, a device), its folder is missing or closed to
// us, or a name is too long for the file system. Words follow the path ("it is a folder").
std::string WhyNotWritable(const std::string& path);

// A file written whole or not at all. The bytes go to a temporary file of its own beside the
// target (so never into a pipe or a device, and never half over the old file); every write,
// the flush to the disk and the close are checked, and Commit renames the result over a
// regular file or nothing: anything else at the path is refused and left as it is.
class FileReplacer {
 public:
  explicit FileReplacer(std::string path, WriteFunction write = nullptr);
  ~FileReplacer();  // an uncommitted temporary file is removed
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // Makes the temporary file; false with the reason ("PATH: cannot be written (...)").
  bool Open(std::string* error);
  bool IsOpen() const { return fd_ >= 0; }
  // The first failure is kept and reported by Commit; later writes are dropped.
  void Write(std::string_view data);
  bool Failed() const { return !problem_.empty(); }
  // Flushes, closes and renames; false with the reason. The temporary file never stays.
  bool Commit(std::string* error);
  const std::string& Path() const { return path_; }

 private:
  void Drop();
  std::string path_, tmp_, problem_;
  WriteFunction write_;
  int fd_ = -1;
};

// Writes `data` as the whole file at `path` through a FileReplacer.
bool WriteFileReplacing(const std::string& path, std::string_view data, std::string* error);

// "1 MB", "16 MB", "512 bytes": a size limit as a person reads it.
std::string ByteSizeText(std::size_t bytes);

}  // namespace engine
