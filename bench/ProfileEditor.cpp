// The window's opens for tools/profile-editor.sh: the first open of the process and the later
// ones, each in its own function so that callgrind can collect them apart.

#include "BenchWindow.h"
#include "support/TemporaryHome.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
__attribute__ ((noinline)) void profiledFirstOpen (HLVDProcessor& processor, int scale)
{
    hlvdbench::openAndFirstPaint (processor, scale);
}

__attribute__ ((noinline)) void profiledLaterOpens (HLVDProcessor& processor, int scale, int count)
{
    for (int i = 0; i < count; ++i)
        hlvdbench::openAndFirstPaint (processor, scale);
}
} // namespace

/** open SCALE COUNT: opens the window COUNT times at window scale 1 or 2. */
int main (int argc, char** argv)
{
    const auto scale = argc == 4 ? std::atoi (argv[2]) : 0;
    const auto count = argc == 4 ? std::atoi (argv[3]) : 0;
    if (argc != 4 || std::strcmp (argv[1], "open") != 0 || (scale != 1 && scale != 2) || count < 1)
    {
        std::fprintf (stderr, "usage: hlvd_profile_editor open 1|2 COUNT\n");
        return 2;
    }

    // Opening stores the window scale: keep that away from the user's own settings.
    const juce::File home (hlvdtest::useTemporaryHome());
    {
        juce::ScopedJuceInitialiser_GUI juce;
        HLVDProcessor processor;
        profiledFirstOpen (processor, scale);
        profiledLaterOpens (processor, scale, count - 1);
    }
    home.deleteRecursively();
    return 0;
}
