#include "airwindows/Registry.h"

#include <map>
#include <mutex>
#include <utility>

namespace brevmoor::airwindows
{

namespace
{
// Both live from first use to process exit, so creating effects from static destructors still works.
std::map<std::string, detail::Factory>& registry()
{
    static std::map<std::string, detail::Factory> factories;
    return factories;
}

std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

void ensureRegistered()
{
    static std::once_flag filled;
    std::call_once (filled, [] { detail::registerAll(); });
}

constexpr std::uint64_t fnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t fnvPrime = 0x100000001b3ull;

std::uint64_t hashBytes (std::uint64_t hash, const std::string& bytes) noexcept
{
    for (const char c : bytes)
    {
        hash ^= static_cast<unsigned char> (c);
        hash *= fnvPrime;
    }
    return hash;
}
} // namespace

namespace detail
{
bool registerEffect (const char* name, Factory factory)
{
    const std::lock_guard<std::mutex> guard (registryLock());
    registry()[name] = std::move (factory);
    return true;
}

void registerAll()
{
    register_Pockey2();
    register_DeRez3();
    register_Flutter2();
    register_DarkNoise();
    register_TapeDust();
    register_ElectroHat();
}

std::uint64_t seedFor (const SeedKey& key, const std::string& name) noexcept
{
    auto hash = hashBytes (fnvOffsetBasis, key.product);
    hash *= fnvPrime; // a zero byte: XOR with 0 leaves the hash as it is
    hash = hashBytes (hash, key.role);
    hash *= fnvPrime;
    return hashBytes (hash, name);
}
} // namespace detail

std::unique_ptr<Effect> create (const std::string& name, const SeedKey& key)
{
    ensureRegistered();

    detail::Factory factory;
    {
        const std::lock_guard<std::mutex> guard (registryLock());
        const auto found = registry().find (name);
        if (found == registry().end())
            return {};
        factory = found->second;
    }

    // Outside the lock, so several threads can build instances at once.
    return factory (detail::seedFor (key, name));
}

} // namespace brevmoor::airwindows
