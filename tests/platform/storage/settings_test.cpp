#include "platform/storage/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using engine::Settings;
using testing_support::LogCapture;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir();
    Settings::SetFolder(dir_);
  }
  void TearDown() override {
    Settings::SetFolder("");
    fs::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(SettingsTest, ValuesSurviveAReloadAndDeletesToo) {
  EXPECT_EQ(Settings::GetInt("WB_SelectedWeapon", 1), 1);
  Settings::SetInt("WB_SelectedWeapon", 2);
  Settings::SetInt("WB_IntroFinished", 1);
  Settings::SetInt("Negative", -7);
  Settings::DeleteKey("WB_IntroFinished");
  Settings::DeleteKey("NeverThere");
  Settings::SetFolder(dir_);  // forget the memory copy, read the file again
  EXPECT_EQ(Settings::GetInt("WB_SelectedWeapon", 1), 2);
  EXPECT_EQ(Settings::GetInt("Negative"), -7);
  EXPECT_FALSE(Settings::HasKey("WB_IntroFinished"));
  // The file is a JSON object a person can read, and no temporary file is left behind.
  std::string text = ReadAll(dir_ + "/settings.json");
  EXPECT_NE(text.find("\"WB_SelectedWeapon\": 2"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir_ + "/settings.json.tmp"));
}

TEST_F(SettingsTest, ADamagedFileIsKeptAsideWithOneWarningAndDefaultsApply) {
  struct Case {
    const char* name;
    const char* text;
  };
  for (const Case& c :
       {Case{"bad JSON", "{\"WB_IntroFinished\": 1,"},
        Case{"not an integer", "{\"WB_IntroFinished\": 1.5}"}, Case{"not an object", "[1, 2]"}}) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    std::ofstream(dir_ + "/settings.json") << c.text;
    Settings::SetFolder(dir_);
    LogCapture log;
    EXPECT_EQ(Settings::GetInt("WB_IntroFinished", 0), 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines()[0];
    EXPECT_NE(line.find("[warning]"), std::string::npos);
    EXPECT_NE(line.find(dir_ + "/settings.json "), std::string::npos) << line;
    std::string aside;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) aside = e.path();
    ASSERT_FALSE(aside.empty());
    EXPECT_NE(line.find(aside), std::string::npos) << line;
    EXPECT_EQ(ReadAll(aside), c.text);        // nothing lost
    Settings::SetInt("WB_IntroFinished", 1);  // the game goes on and writes a sound file
    Settings::SetFolder(dir_);
    EXPECT_EQ(Settings::GetInt("WB_IntroFinished", 0), 1);
  }
}

TEST_F(SettingsTest, TheWriteHookRunsAfterEachWriteThatReachedTheFile) {
  int writes = 0;
  std::string seen;
  Settings::SetWriteHook([&] {
    ++writes;
    seen = ReadAll(dir_ + "/settings.json");  // the file is complete when the hook runs
  });
  Settings::GetInt("A");
  Settings::HasKey("A");
  EXPECT_EQ(writes, 0);  // reading writes nothing
  Settings::SetInt("A", 1);
  EXPECT_EQ(writes, 1);
  EXPECT_NE(seen.find("\"A\": 1"), std::string::npos) << seen;
  Settings::DeleteKey("Absent");
  Settings::DeleteKey("A");
  Settings::DeleteAll();
  EXPECT_EQ(writes, 3);
  // A write that fails to reach the file is an error, and nothing is copied.
  std::ofstream(dir_ + "/blocker") << "a file where the folder would be";
  Settings::SetFolder(dir_ + "/blocker/inside");
  {
    LogCapture log;
    Settings::SetInt("A", 2);
    EXPECT_EQ(log.Errors(), 1) << log.Joined();
  }
  EXPECT_EQ(writes, 3);
  Settings::SetWriteHook({});
}

TEST(SettingsInMemory, WorkWithoutAFolder) {
  Settings::SetFolder("");
  Settings::SetInt("K", 5);
  EXPECT_EQ(Settings::GetInt("K"), 5);
  Settings::DeleteAll();
  EXPECT_FALSE(Settings::HasKey("K"));
}

}  // namespace
