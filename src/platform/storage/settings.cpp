#include "platform/storage/settings.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/files.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/pool.h"
#include "platform/data/assets.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// Far above what a handful of integers needs: a larger file is not ours to read.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

// Keys and their nodes come from the small pool, and the file's text, path and temporary name
// are kept between writes: a write in the middle of play (progress, a rating answer) takes
// nothing from the heap.
using Key = std::basic_string<char, std::char_traits<char>, PoolAllocator<char>>;
using Values = std::map<Key, int, std::less<>, PoolAllocator<std::pair<const Key, int>>>;

struct Store {
  std::string folder;
  Values values;
  bool folderMade = false;  // made, or found there, by this program's first write
  std::string text, path, lockPath, tmpPath, tmpPrefix;
  bool loaded = false;
  // The file exists but could not be read: it is left as it is and never written over.
  bool keepFile = false;
  // The last write failed; the next write or the exit tries again.
  bool unsaved = false;
  Settings::WriteHook afterWrite;
};

Store& S() {
  static Store s;
  return s;
}

// Parses the file; returns false with a reason when it is damaged.
bool Parse(const std::string& text, const std::string& path, Values* out, std::string* reason) {
  nlohmann::json j;
  try {
    j = ParseJsonText(text, path, /*allowComments=*/false);
  } catch (const std::exception& e) {
    // The message starts with the path, which the warning names already.
    std::string what = e.what();
    if (what.rfind(path, 0) == 0) what = what.substr(path.size());
    while (!what.empty() && (what[0] == ':' || what[0] == ' ')) what.erase(0, 1);
    *reason = "it is not valid JSON: " + what;
    return false;
  }
  if (!j.is_object()) {
    *reason = "it is not a JSON object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const auto& v = it.value();
    bool ok = v.is_number_integer();
    long long n = 0;
    if (ok) {
      n = v.is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                       v.get<unsigned long long>(), 1ull << 40))
                                 : v.get<long long>();
      ok = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    }
    if (!ok) {
      *reason = Format("the value of \"{0}\" is not an integer", it.key());
      return false;
    }
    out->insert_or_assign(Key(it.key().data(), it.key().size()), static_cast<int>(n));
  }
  return true;
}

std::string DamagedName(const std::string& path) {
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  std::string base = path + ".damaged-" + stamp;
  std::string candidate = base;
  for (int i = 2; fs::exists(candidate); ++i) candidate = base + "-" + std::to_string(i);
  return candidate;
}

std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// Holds the advisory lock that writers of one settings file take in turn. A writer that
// keeps it longer than a second (a stopped process) makes this write fail, not hang.
class WriterLock {
 public:
  explicit WriterLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      error_ = SystemError(path);
      return;
    }
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) {
        error_ = SystemError(path);
        return;
      }
      ::usleep(5000);
    }
    error_ = path + ": another program has held the lock for more than a second";
  }
  ~WriterLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }
  bool Locked() const { return locked_; }
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
  std::string error_;
};

// Replaces the file at `path` with `text`: a fresh temporary file beside it, flushed to the
// disk, then renamed over it.
bool WriteReplacing(Store& s, std::string* error) {
  const std::string& path = s.path;
  WriterLock lock(s.lockPath);
  if (!lock.Locked()) {
    *error = lock.Error();
    return false;
  }
  // Temporary files are only made under the lock, so any left now are from a writer that
  // crashed.
  if (DIR* dir = ::opendir(s.folder.c_str())) {
    while (const dirent* e = ::readdir(dir))
      if (std::strncmp(e->d_name, s.tmpPrefix.c_str(), s.tmpPrefix.size()) == 0)
        ::unlinkat(::dirfd(dir), e->d_name, 0);
    ::closedir(dir);
  }

  std::string& tmp = s.tmpPath;
  tmp.assign(path).append(".tmp-XXXXXX");
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = SystemError(tmp);
    return false;
  }
  ::fchmod(fd, 0644);
  std::string problem;
  bool ok = WriteAll(fd, s.text, &problem);
  if (ok && ::fsync(fd) != 0) {
    problem = std::strerror(errno);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    problem = std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    *error = tmp + ": " + problem;
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    *error = SystemError(path);
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename reaches the disk with the folder's own entry.
  int dir = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// The file's text as the JSON library writes it (two-space indent, keys in order).
void AppendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        if (c < 0x20) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04x", c);
          out.append(hex);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

void WriteText(const Values& values, std::string& out) {
  out.clear();
  if (values.empty()) {
    out.append("{}\n");
    return;
  }
  out.append("{\n");
  bool first = true;
  for (const auto& [k, v] : values) {
    if (!first) out.append(",\n");
    first = false;
    out.append("  ");
    AppendJsonString(out, k);
    char number[16];
    const int n = std::snprintf(number, sizeof number, ": %d", v);
    out.append(number, static_cast<std::size_t>(n));
  }
  out.append("\n}\n");
}

}  // namespace

void Settings::SetFolder(std::string folder) {
  Store& s = S();
  if (s.unsaved) Flush();
  s.folder = std::move(folder);
  // A folder that is there already needs no making (making it splits its path on the heap).
  struct stat st;
  s.folderMade = !s.folder.empty() && ::stat(s.folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  // Everything a write needs, ready before play: the first write may come in the middle of it.
  s.path = FilePath();
  s.lockPath = s.path + ".lock";
  s.tmpPrefix = s.path.empty() ? std::string() : fs::path(s.path).filename().string() + ".tmp-";
  s.tmpPath.reserve(s.path.size() + 16);
  s.text.reserve(4096);
  s.values.clear();
  s.loaded = false;
  s.keepFile = false;
  s.unsaved = false;
}

const std::string& Settings::Folder() {
  return S().folder;
}

std::string Settings::FilePath() {
  const std::string& f = S().folder;
  return f.empty() ? std::string() : (fs::path(f) / "settings.json").string();
}

std::string Settings::DefaultFolder() {
  char* p = SDL_GetPrefPath("whirlboom", "whirlboom");
  if (!p) return {};
  std::string path = p;
  SDL_free(p);
  return path;
}

void Settings::EnsureLoaded() {
  Store& s = S();
  if (s.loaded) return;
  s.loaded = true;
  s.values.clear();
  std::string path = FilePath();
  if (path.empty()) return;
  std::string text, error;
  switch (ReadRegularFile(path, kMaxFileBytes, &text, &error)) {
    case ReadFileStatus::Ok:
      break;
    case ReadFileStatus::Missing:
      return;
    case ReadFileStatus::NotRegular:
    case ReadFileStatus::TooLarge:
    case ReadFileStatus::Failed:
      // Not damage: the player's progress may well be in there.
      s.keepFile = true;
      Log::Error(
          Format("Stored settings file {0} {1}; left it as it is and using defaults, and "
                 "nothing will be saved until the game starts again",
                 path, error));
      return;
  }
  Values parsed;
  std::string reason;
  if (Parse(text, path, &parsed, &reason)) {
    s.values = std::move(parsed);
    return;
  }
  std::string aside = DamagedName(path);
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) {
    Log::Warning(
        Format("Stored settings file {0} is damaged ({1}) and could not be moved "
               "aside to {2}: {3}; using defaults",
               path, reason, aside, ec.message()));
  } else {
    Log::Warning(
        Format("Stored settings file {0} is damaged ({1}); kept it as {2} and "
               "started from defaults",
               path, reason, aside));
  }
}

void Settings::Save() {
  Store& s = S();
  if (s.path.empty() || s.keepFile) return;
  const std::string& path = s.path;
  auto makeFolder = [&s] {
    std::error_code ec;
    fs::create_directories(s.folder, ec);
    s.folderMade = !ec;
  };
  if (!s.folderMade) makeFolder();
  WriteText(s.values, s.text);
  std::string error;
  bool written = WriteReplacing(s, &error);
  if (!written && s.folderMade) {
    // The folder may have gone since it was made: make it again and try once more.
    makeFolder();
    if (s.folderMade) written = WriteReplacing(s, &error);
  }
  if (written) {
    if (s.unsaved) Log::Info(Format("Stored settings written to {0} again", path));
    s.unsaved = false;
    if (s.afterWrite) s.afterWrite();
    return;
  }
  // Reported once while writes keep failing; every write tries again.
  if (!s.unsaved)
    Log::Error(
        Format("Cannot write stored settings to {0}: {1}; trying again at the next "
               "change and at exit",
               path, error));
  s.unsaved = true;
}

void Settings::Flush() {
  Store& s = S();
  if (!s.unsaved) return;
  Save();
  if (s.unsaved)
    Log::Error(
        Format("Stored settings could not be written to {0}; this session's changes "
               "are lost",
               FilePath()));
}

Settings::WriteHook Settings::SetWriteHook(WriteHook hook) {
  WriteHook previous = std::move(S().afterWrite);
  S().afterWrite = std::move(hook);
  return previous;
}

int Settings::GetInt(std::string_view key, int defaultValue) {
  EnsureLoaded();
  auto& v = S().values;
  auto it = v.find(key);
  return it == v.end() ? defaultValue : it->second;
}

void Settings::SetInt(std::string_view key, int value) {
  EnsureLoaded();
  Values& values = S().values;
  auto it = values.find(key);
  if (it == values.end())
    values.emplace(Key(key.data(), key.size()), value);
  else
    it->second = value;
  Save();
}

bool Settings::HasKey(std::string_view key) {
  EnsureLoaded();
  return S().values.count(key) > 0;
}

void Settings::DeleteKey(std::string_view key) {
  EnsureLoaded();
  auto& v = S().values;
  auto it = v.find(key);
  if (it == v.end()) return;
  v.erase(it);
  Save();
}

void Settings::DeleteAll() {
  EnsureLoaded();
  S().values.clear();
  Save();
}

}  // namespace engine
