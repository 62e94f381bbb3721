#include "platform/core/files.h"

#include <fcntl.h>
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
  const std::string tooLarge = "is larger than " + ByteSizeText(maxBytes);
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
    *error = tooLarge;
    ::close(fd);
    return ReadFileStatus::TooLarge;
  }
  out->resize(static_cast<std::size_t>(st.st_size));
  std::size_t used = 0;
  // The file may grow while it is read: read up to one byte past the limit to notice.
  while (true) {
    if (used == out->size()) {
      if (out->size() > maxBytes) break;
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
    *error = tooLarge;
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

}  // namespace engine
