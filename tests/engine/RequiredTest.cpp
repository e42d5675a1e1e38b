// SPDX-License-Identifier: MIT
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Required.h"

namespace {

struct Part {
    static inline Part* Instance = nullptr;
    int calls = 0;
};

// Takes the absences and the error lines for one test, instead of failing it.
class RequiredTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = engine::Required::SetObserver(
            [this](std::string_view part, std::string_view where) { seen.push_back(std::string(part) + " @ " + std::string(where)); });
        engine::Log::SetSink([this](engine::Log::Level level, std::string_view line) {
            if (level == engine::Log::Level::Error) errors.emplace_back(line);
        });
    }
    void TearDown() override {
        engine::Log::SetSink(nullptr);
        engine::Required::SetObserver(previous_);
        Part::Instance = nullptr;
    }
    // One place in the code that must have the part.
    static bool Reach() {
        if (auto* part = engine::Require<Part>()) {
            ++part->calls;
            return true;
        }
        return false;
    }
    static bool ReachElsewhere() { return engine::Require<Part>() != nullptr; }

    std::vector<std::string> seen;
    std::vector<std::string> errors;

private:
    engine::Required::Observer previous_;
};

}  // namespace

TEST_F(RequiredTest, APresentPartIsReturnedAndNothingIsSaid) {
    Part part;
    Part::Instance = &part;
    EXPECT_TRUE(Reach());
    EXPECT_EQ(part.calls, 1);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(errors.empty());
}

// Each absence reaches the observer (a test fails at every one); the log says it once a place.
TEST_F(RequiredTest, AMissingPartIsAnErrorOnceAPlaceAndSeenEveryTime) {
    EXPECT_FALSE(Reach());
    EXPECT_FALSE(Reach());
    EXPECT_FALSE(ReachElsewhere());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_NE(seen[0], seen[2]) << "another place is another line";
    EXPECT_NE(seen[0].find("Part @ tests/engine/RequiredTest.cpp:"), std::string::npos) << seen[0];
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Part is missing from the scene (wanted at tests/engine/RequiredTest.cpp:"),
              std::string::npos)
        << errors[0];
}

namespace {
bool ReachWithTheProgramsObserver() {
    return engine::Require<Part>() != nullptr;
}
}  // namespace

// Every test program has an observer that fails the test reaching for a missing part.
TEST(RequiredInTests, AMissingPartFailsTheTestThatReachedForIt) {
    EXPECT_NONFATAL_FAILURE(ReachWithTheProgramsObserver(), "Part is missing from the scene");
}
