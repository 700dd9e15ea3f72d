#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace brevmoor::airwindows
{

/** One hosted effect instance, as the engine sees it. Two channels in, two channels out.
    An instance takes no lock: create, configure, reset and run it from one thread at a time. */
class Effect
{
public:
    virtual ~Effect() = default;

    /** The registry name ("Pockey2", "DeRez3", "Flutter2", "DarkNoise", "TapeDust", "ElectroHat"). */
    virtual const char* name() const = 0;

    /** The 64-bit seed the instance was created with. */
    virtual std::uint64_t seed() const = 0;

    /** Sample rate in Hz; takes effect at the next process call. */
    virtual void setSampleRate (double sampleRate) = 0;

    virtual int numParameters() const = 0;

    /** Normalised value 0..1. Allocates nothing. */
    virtual void setParameter (int index, float value) = 0;

    /** The normalised value, or 0 for an index the effect does not have. */
    virtual float getParameter (int index) = 0;

    /** The parameter's name, empty for an unknown index. */
    virtual std::string parameterName (int index) = 0;

    /** The parameter's value as shown to a user, empty for an unknown index. */
    virtual std::string parameterDisplay (int index) = 0;

    /** Processes channels 0 and 1, n samples each; outputs may alias inputs. Real-time safe. */
    virtual void process (float** inputs, float** outputs, int n) = 0;

    /** Double-precision path of the same algorithm, without the output dither. */
    virtual void process (double** inputs, double** outputs, int n) = 0;

    /** Returns the instance to the state of a fresh one with the same seed, keeping sample rate and
        parameter values. Allocates nothing, takes no lock. */
    virtual void reset() = 0;
};

/** What seeds an instance: the product key (raw bytes) and the instance's job in the engine. */
struct SeedKey
{
    std::string product;
    std::string role;
};

/** Makes an instance of the named effect, seeded from a hash of key.product, key.role and name.
    Returns an empty pointer when no effect of that name is registered. Thread-safe. */
std::unique_ptr<Effect> create (const std::string& name, const SeedKey& key);

} // namespace brevmoor::airwindows
