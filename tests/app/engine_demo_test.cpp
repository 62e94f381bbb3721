// The engine demo scene as a whole: loaded by the game binary, run headless with scripted
// clicks on its button.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support.h"

namespace {

int CountLines(const std::string& log, const std::string& start) {
  std::istringstream in(log);
  int n = 0;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(start, 0) == 0) ++n;
  return n;
}

TEST(EngineDemo, ButtonAndTriggerWorkForAWholeHeadlessRun) {
  std::string dir = testing_support::MakeTempDir();
  // Two clicks on the button and a tap on the arena, which the button must not swallow.
  std::ofstream(dir + "/input.txt") << "60 click Canvas/Button\n"
                                       "70 press\n75 release\n"
                                       "200 click Canvas/Button\n";
  std::string out, err;
  int code =
      testing_support::RunGameBinary({"--headless", "--scene", "EngineDemo", "--frames", "300",
                                      "--input", dir + "/input.txt", "--data-dir", dir},
                                     &out, &err);
  std::filesystem::remove_all(dir);

  EXPECT_EQ(code, 0) << err;
  EXPECT_EQ(CountLines(err, "[info] Button clicked (1)"), 1) << err;
  EXPECT_EQ(CountLines(err, "[info] Button clicked (2)"), 1) << err;
  // The barrel crosses the rug twice every 200 frames: more than one entry shows that it keeps
  // rolling after its first bounces.
  EXPECT_GE(CountLines(err, "[info] Trigger entered by Barrel"), 2) << err;
  EXPECT_EQ(CountLines(err, "[info] Pointer pressed at frame 70"), 1) << err;
  EXPECT_EQ(CountLines(err, "[error]"), 0) << err;
}

}  // namespace
