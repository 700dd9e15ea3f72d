#pragma once

#include <optional>

namespace hlvd
{

/** What measuring the noise sources at one sample rate leaves behind: their gains, and the burble
    band-pass step the measurement ended on. */
struct NoiseCalibration
{
    double hissNorm = 1.0;
    float dustRelative = 1.0f;
    float digitalNorm = 1.0f, whiteNorm = 1.0f, garbleNorm = 1.0f;
    float burbleGain = 1.0f;
    /** Hz. */
    float burbleCutoff = 1000.0f;
};

/** The noise calibrations of the sample rates this process has measured. Every engine's sources
    are seeded from their roles, so a rate's calibration is the same for every engine: it is
    measured once, by the first prepare at that rate, and every later prepare at that rate takes it
    from here. For prepare only (a host's thread, never the audio thread); thread-safe. */
class CalibrationCache
{
public:
    /** The calibration kept for a rate in Hz, if any. */
    static std::optional<NoiseCalibration> find (double sampleRate);

    /** Keeps a rate's calibration, just measured; a rate kept before keeps its first one. */
    static void keep (double sampleRate, const NoiseCalibration& calibration);

    /** How many calibrations were kept since the process started: each one a measurement. */
    static int measurements();

    /** Drops every rate, so that the next prepare at each measures again (benchmarks, tests). */
    static void forget();
};

} // namespace hlvd
