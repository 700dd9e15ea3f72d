#include "update/DownloadFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace
{
/** Another process that holds a download folder in use, as a second host's instance does: it
    says the folder's path and waits until it is ended (at most 60 s), in its parent's folders. */
int holdDownloadFolder (const char* productKey)
{
    const auto folder = brevmoor::update::DownloadFolder::make (productKey);
    if (!folder->isMarked())
        return 1;
    std::cout << folder->getFolder().getFullPathName() << std::endl;
    juce::Thread::sleep (60000);
    return 0;
}
} // namespace

// The checker writes into the system's temporary folder and the platform layer reads HOME: both
// point into a fresh folder of this process before the framework starts, so no test touches a
// real user's files.
int main (int argc, char** argv)
{
    if (argc == 3 && std::string_view (argv[1]) == "--hold-download-folder")
        return holdDownloadFolder (argv[2]);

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
