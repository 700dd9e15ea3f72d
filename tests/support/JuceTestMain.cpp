#include "support/TemporaryHome.h"
#if HLVD_TESTS_OPEN_WINDOWS
    #include "support/ForgivingXErrors.h"
#endif

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The parameter tree starts timers and Debug builds assert without a message manager,
// so every test that touches the plug-in runs inside a JUCE GUI initialiser.
int main (int argc, char** argv)
{
    const juce::File home (hlvdtest::useTemporaryHome());
#if HLVD_TESTS_OPEN_WINDOWS
    hlvdtest::forgiveXErrors();
#endif
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
