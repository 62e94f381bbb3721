/*
 * Reads regular files within a size limit and replaces them through a temporary file, directly on
 * POSIX calls. A read opens the path first and then judges the open descriptor, so checks and
 * bytes concern the same file. A replacement runs as Open, then Write calls, then Commit: a write
 * error waits in problem_ until Commit reports it, and Drop clears away a leftover temporary file.
 * WhyNotWritable probes a path without creating anything.
 */
#include "platform/core/files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is not a regular file";
}

long SystemWrite(int fd, const void* data, std::size_t size) {
  return static_cast<long>(::write(fd, data, size));
}

}  // namespace

std::string ByteSizeText(std::size_t bytes) {
  constexpr std::size_t kMb = std::size_t{1} << 20;
  // Only whole megabytes are shortened, so the figure stays exact: 16777216 gives "16 MB", 1572864
  // stays "1572864 bytes", and 0 gives "0 bytes".
  if (bytes >= kMb && bytes % kMb == 0) return std::to_string(bytes / kMb) + " MB";
  return std::to_string(bytes) + " bytes";
}

ReadFileStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string* out,
                               std::string* error) {
  out->clear();
  // Non-blocking, so that opening a named pipe returns at once instead of waiting for a
  // writer; for a regular file the flag changes nothing.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // A file in place of one of the folders on the way means nothing is there either.
    const int e = errno;
    const bool missing = e == ENOENT || e == ENOTDIR;
    *error = missing ? "does not exist" : std::string("cannot be opened: ") + std::strerror(e);
    return missing ? ReadFileStatus::Missing : ReadFileStatus::Failed;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *error = std::string("cannot be read: ") + std::strerror(errno);
    ::close(fd);
    return ReadFileStatus::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = KindOf(st.st_mode);
    ::close(fd);
    return ReadFileStatus::NotRegular;
  }
  // Made only when needed: a settings write in play reads the file and takes nothing from
  // the heap.
  auto tooLarge = [maxBytes] { return "is larger than " + ByteSizeText(maxBytes); };
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
    *error = tooLarge();
    ::close(fd);
    return ReadFileStatus::TooLarge;
  }
  out->resize(static_cast<std::size_t>(st.st_size));
  std::size_t used = 0;
  // The file may grow while it is read: read up to one byte past the limit to notice.
  while (true) {
    if (used == out->size()) {
      if (out->size() > maxBytes) break;
      // A full buffer does not prove that the end was reached, so it grows until read returns 0.
      // With a limit of 1000 and a 100-byte file it goes from 100 to 1001 bytes, the next read
      // gives 0, and the final resize cuts it back to 100. The 4096 floor matters for a reported
      // size of 0, which doubling would leave at 0.
      out->resize(std::min(maxBytes + 1, std::max<std::size_t>(out->size() * 2, 4096)));
    }
    ssize_t n = ::read(fd, out->data() + used, out->size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = std::string("cannot be read: ") + std::strerror(errno);
      ::close(fd);
      out->clear();
      return ReadFileStatus::Failed;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (used > maxBytes) {
    *error = tooLarge();
    out->clear();
    return ReadFileStatus::TooLarge;
  }
  out->resize(used);
  return ReadFileStatus::Ok;
}

bool WriteAll(int fd, std::string_view data, std::string* error, WriteFunction write) {
  if (!write) write = &SystemWrite;
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    errno = 0;
    long n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = std::strerror(errno);
      return false;
    }
    if (n == 0) {
      *error = "the system wrote nothing";
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

// Where the file goes and its name, as given ("shot.png" lies in ".").
void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  // "/a.txt" gives "/" and "a.txt", since cutting at slash 0 would leave no folder; "out/" gives
  // "out" and an empty name.
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = path;
  } else {
    *folder = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

std::string CannotWrite(const std::string& path, const std::string& why) {
  return path + ": cannot be written (" + why + ")";
}

}  // namespace

std::string WhyNotWritable(const std::string& path) {
  if (path.empty()) return "no file name was given";
  std::string folder, name;
  SplitPath(path, &folder, &name);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return std::string("it ") + KindOf(st.st_mode);
  } else if (name.empty()) {
    return "no file name was given";
  }
  if (::stat(folder.c_str(), &st) != 0) {
    if (errno == ENAMETOOLONG) return "the path is too long for the file system";
    return "the folder " + folder + " does not exist";
  }
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  // pathconf returns -1 when there is no limit or it cannot tell; the length is then not judged.
  if (nameMax > 0 && static_cast<long>(name.size()) > nameMax)
    return "its name is longer than the file system allows (" + std::to_string(nameMax) +
           " characters)";
  if (path.size() >= PATH_MAX) return "the path is too long for the file system";
  // A rename changes the folder's entries, so the folder's write and search rights count, not
  // those of the old file.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return "no permission to write in its folder";
  return {};
}

FileReplacer::FileReplacer(std::string path, WriteFunction write)
    : path_(std::move(path)), write_(write) {}

FileReplacer::~FileReplacer() {
  Drop();
}

// Both members are reset, so a second call does nothing. A successful Commit has already emptied
// tmp_, which keeps the destructor from unlinking anything.
void FileReplacer::Drop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tmp_.empty()) ::unlink(tmp_.c_str());
  tmp_.clear();
}

bool FileReplacer::Open(std::string* error) {
  Drop();
  problem_.clear();
  std::string folder, name;
  SplitPath(path_, &folder, &name);
  // A short name of its own: a target name near the file system's limit still fits.
  tmp_ = (folder == "/" ? "" : folder) + "/.whirlboom-XXXXXX";
  // mkostemp fills in the X's inside tmp_ itself, so tmp_ then names the real file. The file
  // starts out private to its owner, hence the wider mode set afterwards.
  fd_ = ::mkostemp(tmp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    *error = CannotWrite(path_, std::strerror(errno));
    tmp_.clear();
    return false;
  }
  ::fchmod(fd_, 0644);
  return true;
}

void FileReplacer::Write(std::string_view data) {
  if (fd_ < 0 || !problem_.empty() || data.empty()) return;
  WriteAll(fd_, data, &problem_, write_);
}

bool FileReplacer::Commit(std::string* error) {
  if (fd_ < 0 && problem_.empty()) {
    *error = CannotWrite(path_, "it was not opened");
    return false;
  }
  // The data is flushed before the rename, so that a crash does not leave the target's name on
  // contents that never reached the disk.
  if (problem_.empty() && ::fsync(fd_) != 0) problem_ = std::strerror(errno);
  // The descriptor is given up whatever close returns, so Drop cannot close the same number twice.
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && problem_.empty()) problem_ = std::strerror(errno);
  if (problem_.empty()) {
    struct stat st;
    // rename would replace a pipe or a device without complaint, so the target is checked just
    // before it. When stat fails, as for a new file, rename decides.
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      problem_ = S_ISDIR(st.st_mode) ? "it is a folder" : std::string("it ") + KindOf(st.st_mode);
    else if (::rename(tmp_.c_str(), path_.c_str()) != 0)
      problem_ = std::strerror(errno);
    else
      tmp_.clear();
  }
  if (problem_.empty()) return true;
  *error = CannotWrite(path_, problem_);
  Drop();
  return false;
}

bool WriteFileReplacing(const std::string& path, std::string_view data, std::string* error) {
  FileReplacer file(path);
  if (!file.Open(error)) return false;
  file.Write(data);
  return file.Commit(error);
}

}  // namespace engine
