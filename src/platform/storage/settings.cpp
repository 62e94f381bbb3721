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
// Tries at taking the writers' lock, 5 ms apart: a write in play waits 10 ms at most, the one
// at exit a second.
constexpr int kPlayLockAttempts = 3;
constexpr int kExitLockAttempts = 200;

// Keys and their nodes come from the small pool, and the file's text, path and temporary name
// are kept between writes: a write in the middle of play (progress, a rating answer) takes
// nothing from the heap.
using Key = std::basic_string<char, std::char_traits<char>, PoolAllocator<char>>;
using Values = std::map<Key, int, std::less<>, PoolAllocator<std::pair<const Key, int>>>;

// What this game set (false) or deleted (true) since its last write reached the file.
using Changes = std::map<Key, bool, std::less<>, PoolAllocator<std::pair<const Key, bool>>>;

struct Store {
  std::string folder;
  Values values;
  Changes changes;
  bool cleared = false;  // DeleteAll since the last write
  Changes written;       // what the last write applied
  bool writtenCleared = false;
  Values merged;  // working room of a write
  std::string fileText, readError, folderScratch;
  Key key;
  bool folderMade = false;  // made, or found there, by this program's first write
  std::string text, path, lockPath, tmpPath, tmpPrefix;
  bool loaded = false;
  // The file exists but could not be read: it is left as it is and never written over.
  bool keepFile = false;
  // The last write failed; the next write or the exit tries again.
  bool unsaved = false;
  // The last write found the lock taken by another program; its changes wait.
  bool busy = false, busyReported = false;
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

// Reads the file as this program writes it (an object of integers, plain keys) without the
// heap: keys go to the small pool. False on anything else, which Parse then judges.
bool ParsePlain(std::string_view t, Values* out, Key* key) {
  out->clear();
  std::size_t i = 0;
  auto space = [&] {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\r' || t[i] == '\t')) ++i;
  };
  auto take = [&](char c) {
    space();
    if (i >= t.size() || t[i] != c) return false;
    ++i;
    return true;
  };
  if (!take('{')) return false;
  if (take('}')) {
    space();
    return i == t.size();
  }
  while (true) {
    if (!take('"')) return false;
    key->clear();
    while (i < t.size() && t[i] != '"') {
      const auto c = static_cast<unsigned char>(t[i]);
      if (c < 0x20 || c == 0x7f || c >= 0x80) return false;
      if (c == '\\') {
        if (++i >= t.size()) return false;
        switch (t[i]) {
          case '"':
          case '\\':
          case '/':
            key->push_back(t[i]);
            break;
          case 'n':
            key->push_back('\n');
            break;
          case 't':
            key->push_back('\t');
            break;
          default:
            return false;
        }
      } else {
        key->push_back(t[i]);
      }
      ++i;
    }
    if (i >= t.size()) return false;
    ++i;
    if (!take(':')) return false;
    space();
    bool negative = false;
    if (i < t.size() && t[i] == '-') {
      negative = true;
      ++i;
    }
    const std::size_t digits = i;
    long long n = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - digits < 12)
      n = n * 10 + (t[i++] - '0');
    if (i == digits || (i - digits > 1 && t[digits] == '0')) return false;
    if (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.' || t[i] == 'e' || t[i] == 'E'))
      return false;
    if (negative) n = -n;
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
    auto it = out->find(*key);
    if (it == out->end())
      out->emplace(*key, static_cast<int>(n));
    else
      it->second = static_cast<int>(n);
    if (take(',')) continue;
    if (!take('}')) return false;
    space();
    return i == t.size();
  }
}

// Makes the folder and those on its way, as mkdir -p does, in `scratch` (reserved by
// SetFolder): the first write, which makes a new data folder, may come in the middle of play.
bool MakeFolders(const std::string& folder, std::string& scratch) {
  scratch.assign(folder);
  for (std::size_t i = 1; i < scratch.size(); ++i) {
    if (scratch[i] != '/') continue;
    scratch[i] = '\0';
    ::mkdir(scratch.c_str(), 0755);  // one that is there already is fine
    scratch[i] = '/';
  }
  ::mkdir(scratch.c_str(), 0755);
  struct stat st;
  return ::stat(scratch.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DamagedName(const std::string& path) {
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  std::string base = path + ".damaged-" + stamp;
  std::string candidate = base;
  // Two damaged files within one second share a stamp; the second then gets the ending -2, the
  // next -3.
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
  WriterLock(const std::string& path, int attempts) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      error_ = SystemError(path);
      return;
    }
    for (int attempt = 0; attempt < attempts; ++attempt) {
      if (attempt > 0) ::usleep(5000);
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) {
        error_ = SystemError(path);
        return;
      }
    }
    busy_ = true;
  }
  // Another program holds the lock.
  bool Busy() const { return busy_; }
  ~WriterLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }
  bool Locked() const { return locked_; }
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
  bool busy_ = false;
  std::string error_;
};

// Replaces the file at `path` with `s.text`: a fresh temporary file beside it, flushed to
// the disk, then renamed over it. The caller holds the lock.
bool WriteReplacing(Store& s, std::string* error) {
  const std::string& path = s.path;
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
  if (s.unsaved || s.busy) Flush();
  s.folder = std::move(folder);
  // A folder that is there already needs no making (making it splits its path on the heap).
  struct stat st;
  s.folderMade = !s.folder.empty() && ::stat(s.folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  // Everything a write needs, ready before play: the first write may come in the middle of it.
  s.path = FilePath();
  s.lockPath = s.path + ".lock";
  s.tmpPrefix = s.path.empty() ? std::string() : fs::path(s.path).filename().string() + ".tmp-";
  s.tmpPath.reserve(s.path.size() + 16);
  s.folderScratch.reserve(s.folder.size() + 1);
  s.text.reserve(4096);
  // A write reads the file again; the read asks for twice the file's size, at least 4 KiB.
  s.fileText.reserve(16384);
  s.values.clear();
  s.changes.clear();
  s.cleared = false;
  s.loaded = false;
  s.keepFile = false;
  s.unsaved = false;
  s.busy = false;
  s.busyReported = false;
}

const std::string& Settings::Folder() {
  return S().folder;
}

std::string Settings::FilePath() {
  const std::string& f = S().folder;
  return f.empty() ? std::string() : (fs::path(f) / "settings.json").string();
}

std::string Settings::DefaultFolder(std::string* error) {
  char* p = SDL_GetPrefPath("whirlboom", "whirlboom");
  if (!p) {
    if (error) *error = SDL_GetError();
    return {};
  }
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

// Under the lock, the file is read again and only this game's changes are applied to it, so
// two games on one folder never undo each other's progress.
bool Settings::WriteMerged(int lockAttempts, std::string* error, bool* busy) {
  Store& s = S();
  *busy = false;
  WriterLock lock(s.lockPath, lockAttempts);
  if (!lock.Locked()) {
    *busy = lock.Busy();
    *error = lock.Busy() ? s.lockPath + ": another program holds the lock" : lock.Error();
    return false;
  }
  bool haveFile = false;
  switch (ReadRegularFile(s.path, kMaxFileBytes, &s.fileText, &s.readError)) {
    case ReadFileStatus::Ok:
      haveFile = true;
      break;
    case ReadFileStatus::Missing:
      break;
    case ReadFileStatus::NotRegular:
    case ReadFileStatus::TooLarge:
    case ReadFileStatus::Failed:
      // Something else took the file's place: never renamed over, never lost.
      *error = s.path + " " + s.readError;
      return false;
  }
  if (haveFile) {
    std::string reason;
    bool parsed = ParsePlain(s.fileText, &s.merged, &s.key);
    if (!parsed) {
      s.merged.clear();
      parsed = Parse(s.fileText, s.path, &s.merged, &reason);
    }
    if (parsed) {
      if (s.cleared) s.merged.clear();
      for (const auto& [k, deleted] : s.changes) {
        auto it = s.merged.find(k);
        if (deleted) {
          if (it != s.merged.end()) s.merged.erase(it);
        } else {
          const int v = s.values.find(k)->second;
          if (it == s.merged.end())
            s.merged.emplace(k, v);
          else
            it->second = v;
        }
      }
      s.values.swap(s.merged);
    }
    // A file damaged since it was read is written over with what this game knows.
    s.merged.clear();
  }
  WriteText(s.values, s.text);
  if (!WriteReplacing(s, error)) return false;
  // Kept for the write hook: the browser applies the same changes to its lasting copy.
  s.written.swap(s.changes);
  s.writtenCleared = s.cleared;
  s.changes.clear();
  s.cleared = false;
  return true;
}

void Settings::Save(int lockAttempts) {
  Store& s = S();
  if (s.path.empty() || s.keepFile) return;
  const std::string& path = s.path;
  auto makeFolder = [&s] { s.folderMade = MakeFolders(s.folder, s.folderScratch); };
  if (!s.folderMade) makeFolder();
  std::string error;
  bool busy = false;
  bool written = WriteMerged(lockAttempts, &error, &busy);
  if (!written && !busy && s.folderMade) {
    // The folder may have gone since it was made: make it again and try once more.
    makeFolder();
    if (s.folderMade) written = WriteMerged(lockAttempts, &error, &busy);
  }
  if (written) {
    if (s.unsaved) Log::Info(Format("Stored settings written to {0} again", path));
    s.unsaved = false;
    s.busyReported = false;
    if (s.afterWrite) s.afterWrite();
    return;
  }
  if (busy) {
    // Another game is writing: this change waits for the next write, or the exit, instead of
    // holding up the frame.
    if (!s.busyReported)
      Log::Info(
          Format("Stored settings file {0} is being written by another program; this "
                 "change is written at the next one or at exit",
                 path));
    s.busyReported = true;
    s.busy = true;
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
  if (!s.unsaved && !s.busy) return;
  s.busy = false;
  // At exit a second of waiting for another game's write costs nothing.
  Save(kExitLockAttempts);
  if (s.busy) {
    s.busy = false;
    s.unsaved = true;
  }
  if (s.unsaved)
    Log::Error(
        Format("Stored settings could not be written to {0}; this session's changes "
               "are lost",
               FilePath()));
}

std::string Settings::LastWriteChanges() {
  const Store& s = S();
  std::string out =
      s.writtenCleared ? "{\"cleared\": true, \"set\": {" : "{\"cleared\": false, \"set\": {";
  bool first = true;
  for (const auto& [k, deleted] : s.written) {
    auto it = s.values.find(k);
    if (deleted || it == s.values.end()) continue;
    if (!first) out += ", ";
    first = false;
    AppendJsonString(out, k);
    out += ": " + std::to_string(it->second);
  }
  out += "}, \"deleted\": [";
  first = true;
  for (const auto& [k, deleted] : s.written) {
    if (!deleted) continue;
    if (!first) out += ", ";
    first = false;
    AppendJsonString(out, k);
  }
  out += "]}";
  return out;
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
  NoteChange(key, false);
  Save(kPlayLockAttempts);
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
  NoteChange(key, true);
  Save(kPlayLockAttempts);
}

void Settings::DeleteAll() {
  EnsureLoaded();
  Store& s = S();
  s.values.clear();
  s.changes.clear();
  s.cleared = true;
  Save(kPlayLockAttempts);
}

void Settings::NoteChange(std::string_view key, bool deleted) {
  Changes& c = S().changes;
  auto it = c.find(key);
  if (it == c.end())
    c.emplace(Key(key.data(), key.size()), deleted);
  else
    it->second = deleted;
}

}  // namespace engine
