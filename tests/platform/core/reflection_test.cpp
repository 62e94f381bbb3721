// The type registry without the data layer: a name is taken once.
#include "platform/core/reflection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FirstOwner : public engine::Component {};
class SecondOwner : public engine::Component {};

// RegisterComponentType needs a describing function; the death test expects the name clash to end
// the program, whatever this would add.
void DescribeNothing(engine::TypeBuilder<SecondOwner>&) {}

}  // namespace

// Runs during static initialisation, so the name is already taken when the first test starts.
WB_REGISTER_COMPONENT(FirstOwner, "CoreTestTakenName") {}

namespace {

// Returns the message of the refusal, or an empty string if the type was accepted. Exceptions
// other than std::logic_error pass through and fail the test.
std::string AddTypeError(const char* name, std::type_index type) {
  try {
    engine::Reflection::AddType(name, type);
  } catch (const std::logic_error& e) {
    return e.what();
  }
  return "";
}

TEST(Reflection, ATakenNameOrTypeIsRefusedNamingBothAndTheFirstStays) {
  std::string error = AddTypeError("CoreTestTakenName", typeid(SecondOwner));
  // Searches for parts of the message, since the text of a type's name depends on the compiler.
  EXPECT_NE(error.find("FirstOwner"), std::string::npos) << error;
  EXPECT_NE(error.find("SecondOwner"), std::string::npos) << error;
  EXPECT_NE(error.find("\"CoreTestTakenName\""), std::string::npos) << error;

  error = AddTypeError("CoreTestOtherName", typeid(FirstOwner));
  EXPECT_NE(error.find("FirstOwner is registered twice"), std::string::npos) << error;

  const engine::TypeInfo* info = engine::Reflection::FindType("CoreTestTakenName");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->type, std::type_index(typeid(FirstOwner)));
  // A refused call must leave nothing behind, neither the new name nor an entry for SecondOwner.
  EXPECT_EQ(engine::Reflection::FindType("CoreTestOtherName"), nullptr);
  EXPECT_EQ(engine::Reflection::TypeOf(typeid(SecondOwner)), nullptr);
}

// What a second WB_REGISTER_COMPONENT under a taken name does while the program starts.
TEST(ReflectionDeathTest, ASecondTypeUnderATakenNameStopsTheProgramAtStartUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in a child process, so its exit does not end the test program.
  EXPECT_EXIT(engine::RegisterComponentType<SecondOwner>("CoreTestTakenName", &DescribeNothing),
              testing::ExitedWithCode(1),
              "\\[error\\] Component types .*FirstOwner and .*SecondOwner are both registered as "
              "\"CoreTestTakenName\"");
}

}  // namespace
