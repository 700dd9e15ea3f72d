#pragma once

#include <string>

namespace hlvdhost
{
/** Points HOME at a fresh, empty folder for as long as it lives, so that what a plug-in reads and
    writes under ~ (its settings file, its presets) is not the user's; restores HOME and deletes
    the folder at the end. An X display that finds its cookie through HOME keeps finding it.
    Make it before JUCE starts and end it after JUCE has shut down. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    /** The folder, or empty when none could be made (HOME is then left as it was). */
    const std::string& getPath() const noexcept { return path; }

private:
    std::string path;
    std::string previousHome;
    bool hadHome = false;
    bool setAuthority = false;
};
} // namespace hlvdhost
