#include "engine/DropoutEngine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

/** The effect, role and fixed parameters (index, value) of one slot. */
struct SlotSetup
{
    const char* name;
    const char* role;
    std::array<std::pair<int, float>, 5> parameters;
    int count;
};

// Slot order is creation order, and the order in which the parameters are set.
const std::array<SlotSetup, 8> slotSetups{{
    {"Pockey2", "line.grit", {{{2, 1.0f}}}, 1},
    {"DeRez3", "gap.crush", {{{0, 0.4f}, {1, 0.27f}, {2, 1.0f}}}, 3},
    {"Flutter2", "gap.warble", {{{0, 0.87f}, {1, 0.4f}, {2, 1.0f}}}, 3},
    {"DarkNoise", "static.hiss", {{{0, 0.12f}, {1, 0.55f}, {2, 1.0f}, {3, 1.0f}}}, 4},
    {"TapeDust", "static.dust", {{{0, 1.0f}, {1, 1.0f}}}, 2},
    {"ElectroHat", "noise.digital", {{{0, 0.0f}, {1, 0.5f}, {2, 1.0f}, {3, 1.0f}, {4, 1.0f}}}, 5},
    {"DarkNoise", "noise.white", {{{0, 0.0f}, {1, 0.0f}, {2, 1.0f}, {3, 1.0f}}}, 4},
    {"DeRez3", "noise.garble", {{{0, 0.55f}, {1, 0.13f}, {2, 1.0f}}}, 3},
}};

/** RMS over both channels of the samples it was given, in double precision. */
struct RmsMeter
{
    double sum = 0.0;
    std::int64_t count = 0;

    void add (const float* a, const float* b, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            sum += (double) a[i] * (double) a[i] + (double) b[i] * (double) b[i];
        count += n;
    }

    double rms() const noexcept
    {
        return std::sqrt (sum / (2.0 * (double) std::max<std::int64_t> (count, 1)));
    }
};

constexpr double silentRms = 1.0e-9;

double gainFor (double target, double rms) noexcept
{
    return rms > silentRms ? target / rms : 0.0;
}

void raiseTo (std::atomic<float>& meter, float value) noexcept
{
    if (value > meter.load (std::memory_order_relaxed))
        meter.store (value, std::memory_order_relaxed);
}

float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

double finiteOr (double value, double fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

/** A host or an upstream plug-in may hand us NaN, infinity or absurd levels; any of them would
    stay in the filters' and effects' states for good. */
void sanitise (float* samples, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float x = samples[i];
        samples[i] = std::isfinite (x)
                         ? juce::jlimit (-DropoutEngine::inputLimit, DropoutEngine::inputLimit, x)
                         : 0.0f;
    }
}

/** Every float field that is not finite takes the record's default. */
DropoutSettings sanitised (const DropoutSettings& in) noexcept
{
    const DropoutSettings defaults;
    DropoutSettings s = in;
    s.chance = finiteOr (s.chance, defaults.chance);
    s.length = finiteOr (s.length, defaults.length);
    s.damage = finiteOr (s.damage, defaults.damage);
    s.noise = finiteOr (s.noise, defaults.noise);
    s.mix = finiteOr (s.mix, defaults.mix);
    s.inputDb = finiteOr (s.inputDb, defaults.inputDb);
    s.outputDb = finiteOr (s.outputDb, defaults.outputDb);
    s.bpm = finiteOr (s.bpm, defaults.bpm);
    s.ppqPosition = finiteOr (s.ppqPosition, defaults.ppqPosition);
    return s;
}

} // namespace

DropoutEngine::DropoutEngine() = default;
DropoutEngine::~DropoutEngine() = default;

void DropoutEngine::prepare (double newSampleRate, int newMaxBlock, int channels)
{
    // A rate from the host is outside input: an infinity or one far beyond any audio interface would
    // size the buffers past what memory holds, or calibrate for minutes.
    sampleRate = (newSampleRate > 0.0 && newSampleRate <= maxSampleRate) ? newSampleRate : 44100.0;
    maxBlock = std::max (1, newMaxBlock);
    numChannels = juce::jlimit (1, 2, channels);
    burblePeriod = std::max<std::int64_t> (1, std::llround (0.008 * sampleRate));

    for (size_t i = 0; i < effects.size(); ++i)
        effects[i] =
            brevmoor::airwindows::create (slotSetups[i].name, {"HalvaneDropout", slotSetups[i].role});

    for (auto& fx : effects)
        if (fx != nullptr)
            fx->setSampleRate (sampleRate);

    for (size_t i = 0; i < effects.size(); ++i)
        if (auto* fx = effects[i].get())
            for (int p = 0; p < slotSetups[i].count; ++p)
                fx->setParameter (slotSetups[i].parameters[(size_t) p].first,
                                  slotSetups[i].parameters[(size_t) p].second);

    clearChunkBuffers();
    for (auto* v : {&rawL, &rawR, &monoRight})
        v->assign ((size_t) maxBlock, 0.0f);

    // The sources are seeded from their roles, so a rate's calibration holds for every engine: it is
    // measured by the first prepare at that rate in the process.
    if (const auto known = hlvd::CalibrationCache::find (sampleRate))
        takeCalibration (*known);
    else
        hlvd::CalibrationCache::keep (sampleRate, calibrate());

    for (auto& set : artefacts)
    {
        const juce::ADSR::Parameters* shapes[] = {&squelchShape, &crashShape, &errorShape, &clickShape,
                                                  &frameShape,   &hissShape,  &clickShape};
        for (size_t i = 0; i < set.envelopes.size(); ++i)
        {
            set.envelopes[i].setSampleRate (sampleRate);
            set.envelopes[i].setParameters (*shapes[i]);
        }
    }

    envelope.prepare (sampleRate, 50.0f, 50.0f);

    for (auto* f : {&lineStaticHighPass, &lineStaticLowPass})
        f->prepare (sampleRate);
    lastHpHz = -1.0f;
    lastLpHz = -1.0f;
    // Prepared with the burble half during calibration.
    tapeBurble.setCutoffFrequency (tapeHalf, (float) std::min (0.45 * sampleRate, 2500.0));

    ringSize = (int) std::ceil (0.25 * sampleRate) + 8;
    for (auto& r : ring)
        r.assign ((size_t) ringSize, 0.0f);
    for (auto& s : slice)
        s.assign ((size_t) std::ceil (0.084 * sampleRate) + 8, 0.0f);

    rampStep = 1.0 / std::max (0.003 * sampleRate, 1.0);
    samplesIn40ms = (std::int64_t) std::ceil (0.04 * sampleRate);
    samplesIn20ms = (std::int64_t) std::ceil (0.02 * sampleRate);

    const auto steps = [this] (double seconds) { return (int) std::floor (seconds * sampleRate); };
    hpHz.reset (steps (0.05));
    lpHz.reset (steps (0.05));
    for (auto* s : {&lineAmount, &makeupGain, &staticBed, &staticGap, &mixAmount, &inputGain, &outputGain,
                    &noiseAmount})
        s->reset (steps (0.05));
    wet.reset (steps (0.02));
    for (auto* s : {&weightSilence, &weightStutter, &weightCrush, &weightWarble, &weightStatic, &weightTape})
        s->reset (steps (0.01));

    reset();
}

void DropoutEngine::clearChunkBuffers()
{
    for (auto* v : {&inL, &inR, &envelopeOut, &zeros})
        v->assign (chunkSize, 0.0f);
    for (auto* pair :
         {&gritBuf, &warbleBuf, &hissBuf, &dustBuf, &tapeBuf, &whiteBuf, &garbleBuf, &digitalBuf})
        for (auto& v : *pair)
            v.assign (chunkSize, 0.0f);
    ones.assign (chunkSize, 1.0f);
}

void DropoutEngine::prepareGarbleFilters()
{
    whiteGarbleHighPass.prepare (sampleRate);
    whiteGarbleHighPass.setCutoffFrequency (20.0f);
    whiteGarbleLowPass.prepare (sampleRate);
    whiteGarbleLowPass.setCutoffFrequency ((float) std::min (0.45 * sampleRate, 20000.0));
    tapeBurble.prepare (sampleRate);
    tapeBurble.setResonance (burbleHalf, 3.0f);
    burbleIndex = std::numeric_limits<std::int64_t>::lowest();
}

void DropoutEngine::endCalibration()
{
    for (auto slot : {hissFx, dustFx, digitalFx, whiteFx, garbleFx})
        if (effects[slot] != nullptr)
            effects[slot]->reset();
    whiteGarbleHighPass.reset();
    whiteGarbleLowPass.reset();
    tapeBurble.reset();
    burbleIndex = std::numeric_limits<std::int64_t>::lowest();
    // Processing writes the working buffers before it reads them, so what the measurement left
    // there is never heard; they are cleared all the same, so that an engine that measured starts
    // exactly as one that took the kept calibration whatever a later change reads first.
    clearChunkBuffers();
}

void DropoutEngine::takeCalibration (const hlvd::NoiseCalibration& c)
{
    hissNorm = c.hissNorm;
    dustRelative = c.dustRelative;
    digitalNorm = c.digitalNorm;
    whiteNorm = c.whiteNorm;
    garbleNorm = c.garbleNorm;
    prepareGarbleFilters();
    tapeBurble.setCutoffFrequency (burbleHalf, c.burbleCutoff);
    burbleGain = c.burbleGain;
    endCalibration();
}

hlvd::NoiseCalibration DropoutEngine::calibrate()
{
    const int total = (int) sampleRate;
    const int settle = total / 4;

    {
        RmsMeter hiss, dust;
        for (int o = 0; o < total; o += chunkSize)
        {
            const int m = std::min (chunkSize, total - o);
            std::fill (zeros.begin(), zeros.end(), 0.0f);
            render (effects[hissFx].get(), zeros.data(), zeros.data(), hissBuf[0].data(), hissBuf[1].data(),
                    m);
            std::fill (zeros.begin(), zeros.end(), 0.0f);
            render (effects[dustFx].get(), zeros.data(), zeros.data(), dustBuf[0].data(), dustBuf[1].data(),
                    m);
            if (o >= settle)
            {
                hiss.add (hissBuf[0].data(), hissBuf[1].data(), m);
                dust.add (dustBuf[0].data(), dustBuf[1].data(), m);
            }
        }
        hissNorm = gainFor (0.8, hiss.rms());
        dustRelative = hissNorm > 0.0 ? (float) (gainFor (0.6, dust.rms()) / hissNorm) : 0.0f;
    }

    {
        RmsMeter digital;
        for (int o = 0; o < total; o += chunkSize)
        {
            const int m = std::min (chunkSize, total - o);
            render (effects[digitalFx].get(), ones.data(), ones.data(), digitalBuf[0].data(),
                    digitalBuf[1].data(), m);
            if (o >= settle)
                digital.add (digitalBuf[0].data(), digitalBuf[1].data(), m);
        }
        digitalNorm = (float) gainFor (1.0, digital.rms());
    }

    prepareGarbleFilters();

    {
        RmsMeter white;
        for (int o = 0; o < total; o += chunkSize)
        {
            const int m = std::min (chunkSize, total - o);
            std::fill (zeros.begin(), zeros.end(), 0.0f);
            render (effects[whiteFx].get(), zeros.data(), zeros.data(), whiteBuf[0].data(),
                    whiteBuf[1].data(), m);
            if (o >= settle)
                white.add (whiteBuf[0].data(), whiteBuf[1].data(), m);
        }
        whiteNorm = (float) gainFor (1.0, white.rms());
    }

    {
        // The white source runs on from the first pass; the garble is measured as the mix hears it.
        RmsMeter garble;
        for (int o = 0; o < total; o += chunkSize)
        {
            const int m = std::min (chunkSize, total - o);
            std::fill (zeros.begin(), zeros.end(), 0.0f);
            render (effects[whiteFx].get(), zeros.data(), zeros.data(), whiteBuf[0].data(),
                    whiteBuf[1].data(), m);
            for (auto& w : whiteBuf)
                juce::FloatVectorOperations::multiply (w.data(), whiteNorm, m);
            render (effects[garbleFx].get(), whiteBuf[0].data(), whiteBuf[1].data(), garbleBuf[0].data(),
                    garbleBuf[1].data(), m);
            for (int k = 0; k < m; ++k)
            {
                stepBurble (1, o + k);
                auto& l = garbleBuf[0][(size_t) k];
                auto& r = garbleBuf[1][(size_t) k];
                const auto band =
                    tapeBurble.bandPass (hlvd::lanes (0.0f, 0.0f, l, r)) * hlvd::splat (burbleGain);
                const auto y = whiteGarbleLowPass.lowPass (
                    whiteGarbleHighPass.highPass (hlvd::lanes (0.0f, 0.0f, band[2], band[3])));
                l = y[2];
                r = y[3];
            }
            if (o >= settle)
                garble.add (garbleBuf[0].data(), garbleBuf[1].data(), m);
        }
        garbleNorm = (float) gainFor (1.0, garble.rms());
    }

    const hlvd::NoiseCalibration measured{hissNorm,
                                          dustRelative,
                                          digitalNorm,
                                          whiteNorm,
                                          garbleNorm,
                                          burbleGain,
                                          tapeBurble.getCutoffFrequency (burbleHalf)};
    endCalibration();
    return measured;
}

void DropoutEngine::reset()
{
    restart();
    samplePos = 0;
    ppq = 0.0;
    followingHost = false;
    snapNext = true;
}

void DropoutEngine::restart() noexcept
{
    envelope.reset();
    for (auto* f :
         {&lineStaticHighPass, &lineStaticLowPass, &whiteGarbleHighPass, &whiteGarbleLowPass, &tapeBurble})
        f->reset();
    burbleIndex = std::numeric_limits<std::int64_t>::lowest();

    // The effects carry running state too (delay lines, held samples, phases, generators): a
    // deactivated instance must not replay stale audio, and a render must not depend on what ran
    // before the transport started.
    for (auto& fx : effects)
        if (fx != nullptr)
            fx->reset();

    lanes = {};

    for (auto& set : artefacts)
    {
        for (auto& env : set.envelopes)
            env.reset();
        set.outputs.fill (0.0f);
        set.silent = true;
    }

    ringWrite = 0;
    for (auto* v : {&ring[0], &ring[1], &slice[0], &slice[1]})
        std::fill (v->begin(), v->end(), 0.0f);
    sliceLen = {1, 1};
    fadeLen = {0, 0};
    playPos = {0, 0};
}

bool DropoutEngine::continuesPosition (const DropoutSettings& settings) const noexcept
{
    if (settings.samplePosition == samplePos)
        return true;

    // A host that gives quarter notes only has its sample position derived from them, which a tempo
    // change moves and rounding may shift by one.
    const double bps = (settings.bpm > 1.0 ? settings.bpm / 60.0 : 2.0) / sampleRate;
    return std::abs (settings.ppqPosition - ppq) <= 1.5 * bps;
}

void DropoutEngine::process (juce::AudioBuffer<float>& buffer, const DropoutSettings& settingsIn)
{
    const int chans = std::min (numChannels, buffer.getNumChannels());
    const int n = buffer.getNumSamples();
    if (chans < 1 || n < 1 || rawL.empty())
        return;

    for (int ch = 0; ch < chans; ++ch)
        sanitise (buffer.getWritePointer (ch), n);

    const DropoutSettings settings = sanitised (settingsIn);

    for (int ch = 0; ch < chans; ++ch)
        raiseTo (inPeak[ch], buffer.getMagnitude (ch, 0, n));

    if (settings.hasPosition)
    {
        if (!followingHost || !continuesPosition (settings))
            restart();
        samplePos = settings.samplePosition;
        ppq = settings.ppqPosition;
    }
    followingHost = settings.hasPosition;

    float peaks[2]{};
    float depth = 0.0f;

    for (int h = 0; h < n; h += maxBlock)
    {
        const int m = std::min (n - h, maxBlock);
        float* left = buffer.getWritePointer (0, h);
        float* right = chans == 2 ? buffer.getWritePointer (1, h) : monoRight.data();

        std::copy (left, left + m, rawL.begin());
        std::copy (chans == 2 ? right : left, (chans == 2 ? right : left) + m, rawR.begin());
        if (chans == 1)
            std::copy (left, left + m, monoRight.begin());

        processChunk (left, right, m, settings);

        for (int ch = 0; ch < chans; ++ch)
        {
            const float* out = ch == 0 ? left : right;
            const auto range = juce::FloatVectorOperations::findMinAndMax (out, m);
            peaks[ch] = std::max ({peaks[ch], std::abs (range.getStart()), std::abs (range.getEnd())});
        }

        const double smaller = std::min (lanes[0].gain, settings.stereo ? lanes[1].gain : 1.0);
        depth = std::max (depth, (float) (1.0 - smaller));
    }

    for (int ch = 0; ch < chans; ++ch)
        raiseTo (outPeak[ch], peaks[ch]);
    raiseTo (outPeakMax, std::max (peaks[0], peaks[1]));
    raiseTo (dropMeter, depth);
}

void DropoutEngine::render (brevmoor::airwindows::Effect* fx, float* inA, float* inB, float* outA,
                            float* outB, int n) noexcept
{
    if (fx == nullptr)
    {
        juce::FloatVectorOperations::clear (outA, n);
        juce::FloatVectorOperations::clear (outB, n);
        return;
    }
    float* inputs[2] = {inA, inB};
    float* outputs[2] = {outA, outB};
    fx->process (inputs, outputs, n);
}

void DropoutEngine::renderInPlace (brevmoor::airwindows::Effect* fx, float* a, float* b, int n) noexcept
{
    if (fx == nullptr)
        return;
    float* io[2] = {a, b};
    fx->process (io, io, n);
}
