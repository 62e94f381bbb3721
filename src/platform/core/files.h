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

// "1 MB", "16 MB", "512 bytes": a size limit as a person reads it.
std::string ByteSizeText(std::size_t bytes);

}  // namespace engine
