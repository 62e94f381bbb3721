#include "platform/storage/settings.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/format.h"
#include "platform/core/log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

struct Store {
  std::string folder;
  std::map<std::string, int, std::less<>> values;
  bool loaded = false;
  Settings::WriteHook afterWrite;
};

Store& S() {
  static Store s;
  return s;
}

// Parses the file; returns false with a reason when it is damaged.
bool Parse(const std::string& text, std::map<std::string, int, std::less<>>* out,
           std::string* reason) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    *reason = "it is not valid JSON";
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
    (*out)[it.key()] = static_cast<int>(n);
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

}  // namespace

void Settings::SetFolder(std::string folder) {
  Store& s = S();
  s.folder = std::move(folder);
  s.values.clear();
  s.loaded = false;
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
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::map<std::string, int, std::less<>> parsed;
  std::string reason;
  if (Parse(buffer.str(), &parsed, &reason)) {
    s.values = std::move(parsed);
    return;
  }
  std::string aside = DamagedName(path);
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
  std::string path = FilePath();
  if (path.empty()) return;
  std::error_code ec;
  fs::create_directories(S().folder, ec);
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [k, v] : S().values) j[k] = v;
  std::string text = j.dump(2) + "\n";
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error(Format("Cannot write stored settings to {0}: {1}", tmp, std::strerror(errno)));
    return;
  }
  const char* data = text.data();
  std::size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    Log::Error(Format("Cannot write stored settings to {0}: {1}", path, std::strerror(errno)));
    ::unlink(tmp.c_str());
    return;
  }
  if (S().afterWrite) S().afterWrite();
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
  S().values[std::string(key)] = value;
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
