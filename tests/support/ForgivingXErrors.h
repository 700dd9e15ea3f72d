#pragma once

namespace hlvdtest
{
/** Makes a failed X request a no-op for the whole test process instead of its end. JUCE installs
    such a handler only in applications of its own; without one, Xlib ends the process when a
    request names a window that another client has just destroyed, as the window manager does
    with the frames of windows that tests beside this one close on a shared display. */
void forgiveXErrors();
} // namespace hlvdtest
