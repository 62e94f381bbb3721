// Frame pacing of a run with a window, on the offscreen video driver with a pretended display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "test_support.h"

namespace {

using testing_support::RunGameBinary;

// Sets environment variables for one test (the game binary inherits them).
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had)
        setenv(it->name, it->value.c_str(), 1);
      else
        unsetenv(it->name);
    }
  }

 private:
  struct Saved {
    const char* name;
    std::string value;
    bool had;
  };
  std::vector<Saved> saved_;
};

class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir();
    env_.Set("SDL_VIDEODRIVER", "offscreen");
    env_.Set("SDL_AUDIODRIVER", "dummy");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  int Run(std::vector<std::string> args) {
    args.insert(args.end(), {"--scene", "EngineDemo", "--timings", "--data-dir", dir_});
    return RunGameBinary(args, &out_, &err_);
  }
  std::string dir_, out_, err_;
  ScopedEnv env_;
};

TEST_F(WindowRun, AFastDisplayPlaysAtTheGamesOwnRateAndReleasesReachTheScreenInTheirFrame) {
  env_.Set("WB_DISPLAY_REFRESH", "120");
  const std::string input = dir_ + "/input.txt";
  // Early frames: a slow machine (a sanitizer build under load) still plays them within the second.
  std::ofstream(input) << "2 press\n3 release\n5 press\n6 release\n";
  ASSERT_EQ(Run({"--seconds", "1", "--summary", "--input", input}), 0) << err_;
  EXPECT_NE(err_.find("[info] Frame pacing: 60 frames a second on a 120 Hz display (a frame "
                      "every 2 refreshes)"),
            std::string::npos)
      << err_;
  // A second of play: about 60 frames, never the display's 120. (A loaded machine may drop
  // some, so only the upper bound is a property of the pacing.)
  auto summary = nlohmann::json::parse(out_.substr(out_.rfind('{')));
  EXPECT_LE(summary["frames"].get<int>(), 66) << summary.dump();
  EXPECT_NE(err_.find("over 2 releases (from the frame's input poll)"), std::string::npos) << err_;
  EXPECT_NE(err_.find("[info] Start-up: the first frame was done "), std::string::npos) << err_;
}

TEST_F(WindowRun, ThePacingFollowsTheDisplay) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"60", "60 frames a second on a 60 Hz display (a frame every refresh)"},
      {"240", "60 frames a second on a 240 Hz display (a frame every 4 refreshes)"},
      {"144", "60 frames a second on a 144 Hz display (a frame every refresh)"},
      {"50", "50 frames a second on a 50 Hz display (a frame every refresh)"},
  };
  for (const auto& [hz, expected] : cases) {
    env_.Set("WB_DISPLAY_REFRESH", hz);
    ASSERT_EQ(Run({"--frames", "3"}), 0) << err_;
    EXPECT_NE(err_.find(expected), std::string::npos) << hz << " Hz:\n" << err_;
  }
}

}  // namespace
