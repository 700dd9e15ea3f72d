#pragma once

namespace brevmoor::update
{
/** Keeps the module that holds this code (the plug-in) loaded until the process ends, even after
    the host unloads it, so that a thread of ours that is still running never runs code that is
    gone. The first call takes a reference of the module itself that is never given back; later
    calls do nothing. Any thread. */
void keepThisModuleLoaded();
} // namespace brevmoor::update
