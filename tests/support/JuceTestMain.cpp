#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The parameter tree starts timers and Debug builds assert without a message manager,
// so every test that touches the plug-in runs inside a JUCE GUI initialiser.
int main (int argc, char** argv)
{
    const juce::File home (hlvdtest::useTemporaryHome());
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
