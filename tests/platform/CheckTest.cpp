#include <gtest/gtest.h>

#include <string>

#include "platform/Check.h"

namespace wf {
namespace {

// What the recording handler saw; a handler is a plain function, so it writes here.
std::vector<CheckFailure> seen;

void Record(const CheckFailure& failure) {
    seen.push_back(failure);
}

// Installs the recording handler for one test and puts the old one back.
class CheckTest : public ::testing::Test {
  protected:
    CheckTest() : previous_(SetCheckHandler(&Record)) { seen.clear(); }
    ~CheckTest() override { SetCheckHandler(previous_); }

  private:
    CheckHandler previous_;
};

int evaluated = 0;
std::string Counted(std::string text) {
    ++evaluated;
    return text;
}

TEST_F(CheckTest, AFailedAssertReachesTheHandlerWithWhereAndWhat) {
    evaluated = 0;
    WF_ASSERT(evaluated == 0, Counted("never built"));
    EXPECT_EQ(evaluated, 0) << "the message is built only when the check fails";
    if (!WF_CHECKS_ENABLED) {
        WF_ASSERT(false, Counted("not even evaluated"));
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(evaluated, 0);
        GTEST_SKIP() << "asserts are compiled out in this build";
    }
    const int line = __LINE__ + 1;
    WF_ASSERT(1 + 1 == 3, "arithmetic " + Counted("broke"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_STREQ(seen[0].condition, "1 + 1 == 3");
    EXPECT_EQ(seen[0].line, line);
    EXPECT_TRUE(std::string(seen[0].file).ends_with("CheckTest.cpp")) << seen[0].file;
    EXPECT_EQ(seen[0].message, "arithmetic broke");
    EXPECT_EQ(DescribeCheckFailure(seen[0]), std::string(seen[0].file) + ":" +
                                                 std::to_string(line) +
                                                 ": check failed: 1 + 1 == 3: arithmetic broke");
}

TEST_F(CheckTest, HandlersAreReplacedAndTheDefaultRestored) {
    EXPECT_EQ(SetCheckHandler(nullptr), &Record);
    const CheckHandler fallback = SetCheckHandler(&Record);
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback, &Record);
    ReportCheckFailure("x", "f.cpp", 7, "");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(DescribeCheckFailure(seen[0]), "f.cpp:7: check failed: x");
}

TEST(CheckDeathTest, TheDefaultHandlerPrintsAndAborts) {
#ifdef WF_TESTS_EMULATED
    // Under an emulator (the arm64 tests run in qemu's user mode) a death test's child can
    // neither exec the test binary again nor fork safely beside the emulator's threads.
    GTEST_SKIP() << "death tests do not run under an emulator";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ReportCheckFailure("ids agree", "Tree.cpp", 12, "slot 3 is stale"),
                 "Tree\\.cpp:12: check failed: ids agree: slot 3 is stale");
}

// A caller's bad argument is refused in every build, the house's way: a PlatformError.
TEST_F(CheckTest, ABadArgumentThrowsInEveryBuild) {
    const auto entry = [](double step) {
        WF_CHECK_ARG(step > 0.0, "a step of " + std::to_string(step) + " is no time");
        return step;
    };
    EXPECT_EQ(entry(0.5), 0.5);
    try {
        entry(-1.0);
        FAIL() << "no throw";
    } catch (const PlatformError& e) {
        EXPECT_STREQ(e.what(), "a step of -1.000000 is no time");
    }
    EXPECT_TRUE(seen.empty()) << "not an invariant of ours: the handler is not involved";
}

}  // namespace
}  // namespace wf
