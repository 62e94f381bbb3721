// Stored settings: integers under text keys, kept in one person-readable file,
// settings.json, a JSON object of key -> integer. Every write replaces the file atomically
// (a temporary file of its own, flush, rename) under an advisory lock on settings.json.lock,
// so a crash or a second game writing at the same time leaves the old or the new file. Under
// the lock the file is read again and only the keys this game set or deleted are applied,
// so two games on one folder keep each other's progress; when another game holds the lock,
// the change waits for the next write or the exit instead of stalling the frame. A
// failed write is retried at the next write and at exit. A damaged file (anything but an
// object of integers) is set aside under a new name, one warning names both files, and the
// game goes on with defaults. A file that cannot be read (no permission, not a regular file,
// larger than 1 MB) is reported and left alone: nothing is written over it. Without a folder
// (tests) the values live in memory only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Settings {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // The folder of settings.json; empty keeps values in memory only. Reloads on change.
  static void SetFolder(std::string folder);
  static const std::string& Folder();
  static std::string FilePath();
  // The per-user data folder of the platform (created when missing); empty, with the reason
  // in *error, when there is none or it cannot be made.
  static std::string DefaultFolder(std::string* error = nullptr);
  // Writes again what a failed write left unsaved (the run calls it at exit).
  static void Flush();
  // Called after each write that reached the file (the browser copies the folder to its
  // lasting storage here); an empty hook removes it. Returns the previous hook.
  using WriteHook = std::function<void()>;
  static WriteHook SetWriteHook(WriteHook hook);
  // What the last write applied, for the hook: {"cleared": false, "set": {"key": 1, ...},
  // "deleted": ["key", ...]}. The browser applies it to its lasting copy in one step, so that
  // two tabs merge as two games do.
  static std::string LastWriteChanges();

 private:
  static void EnsureLoaded();
  static void NoteChange(std::string_view key, bool deleted);
  static bool WriteMerged(int lockAttempts, std::string* error, bool* busy);
  static void Save(int lockAttempts);
};

}  // namespace engine
