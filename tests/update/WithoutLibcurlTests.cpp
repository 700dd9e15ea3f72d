// The update check on a desktop without libcurl, which the framework opens only at the first
// request. The test runs itself again in a process that cannot find libcurl.
#include "CheckerFixture.h"
#include "support/WithoutLibcurl.h"

#include <gtest/gtest.h>

namespace
{
using UpdateWithoutLibcurl = updatetest::CheckerFixture;
const char* const kInside = "HLVD_TEST_INSIDE_WITHOUT_LIBCURL";
} // namespace

TEST_F (UpdateWithoutLibcurl, ShowsTheNoAnswerCardThatSaysWhyAndSendsNothing)
{
    if (juce::SystemStats::getEnvironmentVariable (kInside, {}).isEmpty())
    {
        const hlvdtest::WithoutLibcurl without;
        HLVD_NEED_A_DESKTOP_WITHOUT_LIBCURL (without)
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto run = without.run (
            {"/usr/bin/env", juce::String (kInside) + "=1",
             juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
             "--gtest_filter=" + juce::String (test->test_suite_name()) + "." + test->name()});
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("[  PASSED  ] 1 test.")) << run.output;
        return;
    }

    ASSERT_FALSE (hlvdtest::libcurlLoads()) << "libcurl is still there";
    publish (updatetest::goodPayload());
    checker->checkNow();
    ASSERT_TRUE (waitFor (Card::problem)) << (int) checker->getCard();
    EXPECT_EQ (checker->getProblemTitle(), "Couldn't check for updates");
    EXPECT_EQ (
        checker->getProblemBody(),
        "The system's HTTPS library (libcurl) could not be loaded. Check your internet connection and try "
        "again, or get the latest version from the download page.");
    EXPECT_EQ (server.hits ("/updates/manifest.json"), 0);
}
