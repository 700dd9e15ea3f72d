#pragma once

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace hlvdtest
{
/** Points HOME at a fresh temporary folder for the rest of the process, so that settings and presets
    written by the code under test land there and never in a real user's files. Call it before JUCE
    starts. Returns the folder. */
inline std::string useTemporaryHome()
{
    std::string folder = "/tmp/hlvd-home-XXXXXX";
    if (mkdtemp (folder.data()) == nullptr)
        std::abort();
    setenv ("HOME", folder.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    return folder;
}
} // namespace hlvdtest
