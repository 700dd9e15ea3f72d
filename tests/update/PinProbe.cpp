// A module of its own that pins itself the way the plug-in does when it starts a worker.
#include "update/ModulePin.h"

extern "C" __attribute__ ((visibility ("default"))) void hlvdPinProbe()
{
    brevmoor::update::keepThisModuleLoaded();
}
