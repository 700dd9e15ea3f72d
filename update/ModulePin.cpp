#include "update/ModulePin.h"

// Without the framework, so that a test can build it into a small module of its own.
#if defined(_WIN32)
#include "update/WindowsHeaders.h"
#else
#include <dlfcn.h>
#endif

namespace brevmoor::update
{
bool keepModuleLoaded (const void* address)
{
#if defined(_WIN32)
    HMODULE module = nullptr;
    return GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                               static_cast<LPCWSTR> (address), &module) != 0;
#else
    // Opening the loaded module again adds a reference, and RTLD_NODELETE keeps it mapped
    // whoever closes it last.
    Dl_info info{};
    return ::dladdr (address, &info) != 0 && info.dli_fname != nullptr &&
           ::dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
#endif
}

void keepThisModuleLoaded()
{
    // A reference taken when a thread starts and given back when it ends is not enough: the last
    // release would unload the very code that made it before that code returns. So the module is
    // pinned for good.
    static const bool pinned = keepModuleLoaded (reinterpret_cast<const void*> (&keepThisModuleLoaded));
    (void) pinned;
}
} // namespace brevmoor::update
