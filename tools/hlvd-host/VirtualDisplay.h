#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <sys/types.h>

namespace hlvdhost
{
/** An X server of the harness's own (Xvfb) with a window manager (matchbox) in it, for a machine
    without a display. start() points DISPLAY at it; the destructor ends both by their process ids
    and unsets DISPLAY again. Both also end when the harness dies (the kernel's parent-death
    signal). Start it before JUCE opens its display and end it after JUCE has shut down. */
class VirtualDisplay
{
public:
    /** Starts a server with one screen of `width` x `height` pixels at 24 bits and waits (up to
        10 s each) until it takes connections and the window manager runs. Null with `error` set
        when either does not start. */
    static std::unique_ptr<VirtualDisplay> start (int width, int height, juce::String& error);

    ~VirtualDisplay();

    VirtualDisplay (const VirtualDisplay&) = delete;
    VirtualDisplay& operator= (const VirtualDisplay&) = delete;

    /** The display name, such as ":3". */
    const juce::String& getName() const noexcept { return name; }

    pid_t getServerProcess() const noexcept { return server; }
    pid_t getWindowManagerProcess() const noexcept { return windowManager; }

private:
    VirtualDisplay() = default;

    juce::String name;
    pid_t server = -1;
    pid_t windowManager = -1;
};
} // namespace hlvdhost
