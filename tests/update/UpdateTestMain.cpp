#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

// The checker writes into the system's temporary folder and the platform layer reads HOME: both
// point into a fresh folder of this process before the framework starts, so no test touches a
// real user's files.
int main (int argc, char** argv)
{
    char scratch[] = "/tmp/hlvd-update-tests-XXXXXX";
    if (mkdtemp (scratch) == nullptr)
        return 1;
    const std::string home = std::string (scratch) + "/home";
    const std::string tmp = std::string (scratch) + "/tmp";
    if (mkdir (home.c_str(), 0700) != 0 || mkdir (tmp.c_str(), 0700) != 0)
        return 1;
    setenv ("HOME", home.c_str(), 1);
    setenv ("TMPDIR", tmp.c_str(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
        juce::File (scratch).deleteRecursively();
    }
    return result;
}
