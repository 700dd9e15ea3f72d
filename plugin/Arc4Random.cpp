// Linked into the plug-in's module only, where expat comes from its static archive. expat takes its
// hash salt from arc4random_buf, which glibc has only from 2.36; this one, from libsodium (also in
// the module), keeps the bundle loading on glibc 2.35. The module exports nothing else, so no other
// code in the host's process sees it.
#include <sodium.h>

#include <cstddef>

extern "C" void arc4random_buf (void* buffer, std::size_t size) noexcept
{
    randombytes_buf (buffer, size);
}
