#pragma once

#include "airwindows/Effect.h"
#include "engine/CalibrationCache.h"
#include "engine/DropoutSettings.h"
#include "engine/FilterQuad.h"
#include "engine/RmsFollower.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

/** The whole sound of the plug-in: cuts the signal out at random or on the host's grid, fills each
    gap with one of six kinds of damage, adds the noise of a failing line, damages the line around
    the cuts and publishes six meters. prepare() allocates; process() allocates, locks and waits
    for nothing. */
class DropoutEngine
{
public:
    /** One lane: decides when its channels drop out. Lane 0 drives the left channel (both while
        stereo is off), lane 1 the right channel while stereo is on. */
    struct Lane
    {
        static constexpr int open = 0;
        static constexpr int closing = 1;
        static constexpr int gap = 2;
        static constexpr int opening = 3;

        /** Counting of samples since an event ended stops here; stands for "long ago". */
        static constexpr std::int64_t longAgo = (std::int64_t{1} << 62) - 1;

        int state = open;
        double gain = 1.0;          // 0..1, applied to the lane's channels
        std::int64_t remaining = 0; // samples left in the event; below 0 while the trigger holds
        bool held = false;          // trigger at the last step
        std::int64_t lastGridIndex = std::numeric_limits<std::int64_t>::lowest();
        std::int64_t sinceStart = -1; // -1 outside an event
        std::int64_t sinceEnd = longAgo;
        std::int64_t squelchCountdown = 0;
        std::int64_t frameTimer = 0;
        bool started = false; // raised by startEvent, taken by stepArtefacts
        bool ended = false;   // raised by stepLane, taken by stepArtefacts
        bool inEvent = false; // owned by stepArtefacts
        bool jump = false;    // the lane's stutter slice wrapped
    };

    /** The seven envelopes of one lane that shape its noise artefacts, and their latest outputs. */
    struct Artefacts
    {
        enum Envelope
        {
            squelch = 0,
            crash,
            error,
            jump,
            frame,
            hiss,
            click,
            numEnvelopes
        };

        std::array<juce::ADSR, numEnvelopes> envelopes;
        std::array<float, numEnvelopes> outputs{};
        /** Every output is 0 and stays 0 until a note on or off: each envelope is idle, or holds a
            sustain of 0 after its burst, so stepping it changes nothing. */
        bool silent = true;
    };

    DropoutEngine();
    ~DropoutEngine();

    DropoutEngine (const DropoutEngine&) = delete;
    DropoutEngine& operator= (const DropoutEngine&) = delete;

    /** The highest sample rate taken, in Hz: twice the highest audio interfaces run at. */
    static constexpr double maxSampleRate = 1536000.0;

    /** Builds everything for a sample rate in Hz (not a number in 0 < rate <= maxSampleRate:
        44100), a largest block in samples
        (at least 1) and 1 or 2 channels, calibrates the noise sources (measured by the process's
        first prepare at the rate, kept for every later one), then resets. Not on the audio thread. */
    void prepare (double newSampleRate, int newMaxBlock, int channels);

    /** Clears every running state; keeps effects, buffers, calibration and filter settings. */
    void reset();

    /** Renders the buffer's first one or two channels in place. Audio thread.
        A call that carries a host position after one that did not (the transport started), or whose
        position does not continue the previous call's (a locate, a loop), first restarts the lanes,
        artefacts, stutter, filters and effects as reset() does, so what follows depends on the seed,
        the settings and the host positions alone. The smoothers keep running. */
    void process (juce::AudioBuffer<float>& buffer, const DropoutSettings& settings);

    // Meters: raised to running maxima by the audio thread, taken with an exchange by the editor.
    std::atomic<float> inPeak[2]{};
    std::atomic<float> outPeak[2]{};
    std::atomic<float> outPeakMax{0.0f};
    std::atomic<float> dropMeter{0.0f}; // 1 minus the smaller lane gain

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    int getMaxBlock() const noexcept { return maxBlock; }

    /** A pure random draw in [0, 1) from the seed, the lane, a position and a salt per decision. */
    static double uniform (int seed, int lane, std::int64_t position, int salt) noexcept;

    /** Damage curves; d is the damage 0..1. Cutoffs in Hz, make-up in dB, levels linear. */
    static double highPassHz (double d) noexcept;
    static double lowPassHz (double d, double rate) noexcept;
    static double makeupDb (double d) noexcept;
    static double staticBedLevel (double d) noexcept;
    static double staticGapLevel (double d) noexcept;

    /** Stutter slice length in seconds for a dropout length in ms: 0.4 of it, within 0.03..0.08. */
    static double sliceSeconds (double lengthMs) noexcept;

    // Fill and artefact gains, 10^(dB/20): -4.4, -12, 0, -6, 0, -3, -3, -6, -24 and -6 dB.
    static constexpr float staticFillGain = 0.60255958607435780f;
    static constexpr float tapeGain = 0.25118864315095801f;
    static constexpr float squelchGain = 1.0f;
    static constexpr float clickGain = 0.50118723362727224f;
    static constexpr float crashGain = 1.0f;
    static constexpr float errorGain = 0.70794578438413791f;
    static constexpr float jumpGain = 0.70794578438413791f;
    static constexpr float frameGain = 0.50118723362727224f;
    static constexpr float hissGain = 0.063095734448019325f;
    static constexpr float tapeClickGain = 0.50118723362727224f;

    static const juce::ADSR::Parameters squelchShape;
    static const juce::ADSR::Parameters crashShape;
    static const juce::ADSR::Parameters errorShape;
    static const juce::ADSR::Parameters clickShape;
    static const juce::ADSR::Parameters frameShape;
    static const juce::ADSR::Parameters hissShape;

    /** Input samples are held to +-this (+100 dBFS) so that no filter state can overflow. */
    static constexpr float inputLimit = 1.0e5f;

private:
    friend struct DropoutEngineProbe;

    using Linear = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using Multiplicative = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    enum EffectSlot
    {
        gritFx = 0,
        crushFx,
        warbleFx,
        hissFx,
        dustFx,
        digitalFx,
        whiteFx,
        garbleFx,
        numEffects
    };

    static constexpr int chunkSize = 32;

    /** The per-sample values the mix shares between the two channels. */
    struct MixValues
    {
        float wSi, wSt, wC, wW, wS, wT, nz, e, bed, gapLevel, mx, go;
    };

    double sampleRate = 44100.0;
    int numChannels = 2;
    int maxBlock = 512;

    std::array<std::unique_ptr<brevmoor::airwindows::Effect>, numEffects> effects;

    // The line, static, white and garble pairs share their cutoffs, so each high-pass and each
    // low-pass of two pairs runs as one four-lane filter: lanes 0 and 1 the first pair's left and
    // right, lanes 2 and 3 the second's. The tape low-pass (half 0: lanes 0 and 1) and the burble
    // band-pass (half 1: lanes 2 and 3) run as one four-lane filter with a cutoff per half.
    hlvd::FilterQuad lineStaticHighPass, lineStaticLowPass;
    hlvd::FilterQuad whiteGarbleHighPass, whiteGarbleLowPass;
    hlvd::FilterQuad tapeBurble;
    static constexpr int tapeHalf = 0, burbleHalf = 1;
    float burbleGain = 1.0f;
    std::int64_t burbleIndex = std::numeric_limits<std::int64_t>::lowest();
    std::int64_t burblePeriod = 353; // samples of one 8 ms burble step, llround(0.008 x rate), at least 1
    hlvd::RmsFollower envelope;

    Multiplicative hpHz, lpHz;
    Linear lineAmount, makeupGain, staticBed, staticGap, mixAmount, inputGain, outputGain, wet, noiseAmount;
    Linear weightSilence, weightStutter, weightCrush, weightWarble, weightStatic, weightTape;

    float lastHpHz = -1.0f, lastLpHz = -1.0f;
    double hissNorm = 1.0;
    float dustRelative = 1.0f;
    float digitalNorm = 1.0f, whiteNorm = 1.0f, garbleNorm = 1.0f;

    std::array<Artefacts, 2> artefacts;
    std::array<Lane, 2> lanes;

    std::int64_t samplePos = 0;
    double ppq = 0.0;
    bool followingHost = false; // the previous call carried a host position
    double rampStep = 1.0;
    // A count n of samples is below t seconds, n < t x rate, exactly when n < ceil(t x rate): the
    // click windows of 40 and 20 ms as counts.
    std::int64_t samplesIn40ms = 1764, samplesIn20ms = 882;

    std::array<std::vector<float>, 2> ring;
    std::array<std::vector<float>, 2> slice;
    int ringWrite = 0, ringSize = 1;
    std::array<int, 2> sliceLen{}, fadeLen{}, playPos{};

    std::vector<float> rawL, rawR, monoRight;

    std::vector<float> inL, inR, envelopeOut;
    std::array<std::vector<float>, 2> gritBuf, warbleBuf, hissBuf, dustBuf;
    std::vector<float> zeros;
    std::array<std::vector<float>, 2> tapeBuf, whiteBuf, garbleBuf, digitalBuf;
    std::vector<float> ones;

    bool snapNext = true;

    // The values of the smoothers for the chunk being rendered, taken ahead of the chunk's loops.
    enum Ramp
    {
        rampInput = 0,
        rampLine,
        rampMakeup,
        rampSilence,
        rampStutter,
        rampCrush,
        rampWarble,
        rampStatic,
        rampTape,
        rampNoise,
        rampBed,
        rampGap,
        rampMix,
        rampOutput,
        numRamps
    };
    std::array<std::array<float, chunkSize>, numRamps> ramps{};

    // Set once per processChunk call, read by every sample: the clamped chance, the free-running
    // start probability per sample, and the hashed keys of the two draws made on every sample.
    double startChance = 0.0, startProbability = 0.0;
    std::array<std::uint64_t, 2> freeStartKey{}, clickKey{};

    /** Measures the noise sources at the prepared rate, sets their gains and gives what it found. */
    hlvd::NoiseCalibration calibrate();
    /** Sets the gains and the garble filters as a measurement at this rate left them. */
    void takeCalibration (const hlvd::NoiseCalibration& calibration);
    /** The garble pair and the burble band-pass at their settings during a measurement. */
    void prepareGarbleFilters();
    /** Resets what a measurement ran, so that the engine starts as one that took a kept calibration. */
    void endCalibration();
    /** Every chunk buffer of 32 zeros, `ones` of 32 ones. */
    void clearChunkBuffers();
    /** Clears the running state that a transport start or jump restarts; allocates nothing. */
    void restart() noexcept;
    /** Whether a host position continues the previous call's: the same sample position, or (for
        hosts that count in quarter notes) a quarter-note position within 1.5 samples of it. */
    bool continuesPosition (const DropoutSettings& settings) const noexcept;
    void processChunk (float* left, float* right, int n, const DropoutSettings& settings);
    float mixChannel (int channel, int lane, bool raisesJump, int k, float in, float line,
                      const MixValues& v) noexcept;
    float clickRate (int lane, const MixValues& v) const noexcept;

    /** The hashed key of uniform() for a seed, lane and salt, and the draw at a position from it. */
    static std::uint64_t hashedKey (int seed, int lane, int salt) noexcept;
    static double uniformAt (std::uint64_t key, std::int64_t position) noexcept;

    void stepLane (int lane, const DropoutSettings& settings, std::int64_t pos, double ppqNow,
                   double bps) noexcept;
    void startEvent (int lane, const DropoutSettings& settings, std::int64_t position, int salt) noexcept;

    void stepArtefacts (int lane, const DropoutSettings& settings, std::int64_t pos, float rate) noexcept;
    void capture (int channel) noexcept;
    float stutterSample (int channel, bool& wrapped) noexcept;
    void stepBurble (int seed, std::int64_t pos) noexcept;

    /** Runs a noise source on both input channels into the output pair, or writes silence when the
        effect is missing. */
    static void render (brevmoor::airwindows::Effect* fx, float* inA, float* inB, float* outA, float* outB,
                        int n) noexcept;
    /** Runs an in-place stage on a pair; a missing effect leaves the pair as it is. */
    static void renderInPlace (brevmoor::airwindows::Effect* fx, float* a, float* b, int n) noexcept;
};
