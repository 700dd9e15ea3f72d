#pragma once

namespace brevmoor::update
{
/** Keeps the module that holds this code (the plug-in) loaded until the process ends, even after
    the host unloads it, so that a thread of ours that is still running never runs code that is
    gone. The first call takes a reference of the module itself that is never given back; later
    calls do nothing. Any thread. */
void keepThisModuleLoaded();

/** Keeps the loaded library that holds `address` (a function of it) mapped until the process
    ends, whoever closes it last: each call takes one reference that is never given back. False
    when no loaded library holds the address. Any thread. */
bool keepModuleLoaded (const void* address);
} // namespace brevmoor::update
