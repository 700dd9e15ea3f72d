#include "engine/DropoutEngine.h"

#include <algorithm>
#include <cmath>

namespace
{

float gainFromDb (float db) noexcept
{
    return db <= -100.0f ? 0.0f : std::pow (10.0f, 0.05f * db);
}

/** The smoother's next n values, in order; a settled smoother gives its target n times. */
template <typename Smoother>
void nextValues (Smoother& s, float* out, int n) noexcept
{
    if (!s.isSmoothing())
    {
        std::fill (out, out + n, s.getTargetValue());
        return;
    }
    for (int k = 0; k < n; ++k)
        out[k] = s.getNextValue();
}

} // namespace

double DropoutEngine::highPassHz (double d) noexcept
{
    return 20.0 * std::pow (15.0, d);
}

double DropoutEngine::lowPassHz (double d, double rate) noexcept
{
    return std::min (0.45 * rate, 20000.0 * std::pow (0.17, d));
}

double DropoutEngine::makeupDb (double d) noexcept
{
    // Measured loudness loss of the grit path, by damage.
    static constexpr double at[] = {0.0, 0.1, 0.25, 0.4, 0.55, 0.7, 0.85, 1.0};
    static constexpr double gainDb[] = {0.0, 0.08, 0.16, 0.37, 0.8, 1.47, 2.52, 4.29};

    if (std::isnan (d))
        return gainDb[7];

    for (int i = 1; i < 8; ++i)
        if (d <= at[i])
            return gainDb[i - 1] + (d - at[i - 1]) * (gainDb[i] - gainDb[i - 1]) / (at[i] - at[i - 1]);

    return gainDb[7];
}

double DropoutEngine::staticBedLevel (double d) noexcept
{
    return d <= 0.0 ? 0.0 : std::min (10.0 * d, 1.0) * std::pow (10.0, (30.0 * d - 66.0) / 20.0);
}

double DropoutEngine::staticGapLevel (double d) noexcept
{
    return d <= 0.0 ? 0.0 : std::min (10.0 * d, 1.0) * std::pow (10.0, (24.0 * d - 40.0) / 20.0);
}

void DropoutEngine::processChunk (float* left, float* right, int n, const DropoutSettings& settings)
{
    const double d = juce::jlimit (0.0, 1.0, (double) settings.damage);
    const double bedLevel = staticBedLevel (d);

    hpHz.setTargetValue ((float) highPassHz (d));
    lpHz.setTargetValue ((float) lowPassHz (d, sampleRate));
    lineAmount.setTargetValue ((float) std::min (20.0 * d, 1.0));
    makeupGain.setTargetValue (gainFromDb ((float) makeupDb (d)));
    staticBed.setTargetValue ((float) bedLevel);
    staticGap.setTargetValue ((float) (staticGapLevel (d) - bedLevel));
    mixAmount.setTargetValue (juce::jlimit (0.0f, 1.0f, settings.mix));
    inputGain.setTargetValue (gainFromDb (settings.inputDb));
    outputGain.setTargetValue (gainFromDb (settings.outputDb));
    const float noise = juce::jlimit (0.0f, 1.0f, settings.noise);
    noiseAmount.setTargetValue (noise * noise);
    wet.setTargetValue (settings.bypass ? 0.0f : 1.0f);
    weightSilence.setTargetValue (settings.type <= 0 ? 1.0f : 0.0f);
    weightStutter.setTargetValue (settings.type == 1 ? 1.0f : 0.0f);
    weightCrush.setTargetValue (settings.type == 2 ? 1.0f : 0.0f);
    weightWarble.setTargetValue (settings.type == 3 ? 1.0f : 0.0f);
    weightStatic.setTargetValue (settings.type == 4 ? 1.0f : 0.0f);
    weightTape.setTargetValue (settings.type >= 5 ? 1.0f : 0.0f);

    if (auto* grit = effects[gritFx].get())
    {
        grit->setParameter (0, (float) (0.45 * d));
        grit->setParameter (1, (float) (1.0 - 0.75 * d));
    }

    if (snapNext)
    {
        hpHz.setCurrentAndTargetValue (hpHz.getTargetValue());
        lpHz.setCurrentAndTargetValue (lpHz.getTargetValue());
        for (auto* s : {&lineAmount, &makeupGain, &staticBed, &staticGap, &mixAmount, &inputGain, &outputGain,
                        &wet, &noiseAmount, &weightSilence, &weightStutter, &weightCrush, &weightWarble,
                        &weightStatic, &weightTape})
            s->setCurrentAndTargetValue (s->getTargetValue());
        snapNext = false;
    }

    const double bps = (settings.bpm > 1.0 ? settings.bpm / 60.0 : 2.0) / sampleRate;

    startChance = juce::jlimit (0.0, 1.0, (double) settings.chance);
    startProbability = 4.0 * startChance / sampleRate;
    for (int lane = 0; lane < 2; ++lane)
    {
        freeStartKey[(size_t) lane] = hashedKey (settings.seed, lane, 1);
        clickKey[(size_t) lane] = hashedKey (settings.seed, lane, 6);
    }

    for (int o = 0; o < n; o += chunkSize)
    {
        const int m = std::min (chunkSize, n - o);
        float* line[2] = {left + o, right + o};

        // Every smoother the chunk reads, stepped ahead for the whole chunk.
        const auto& ramp = ramps;
        for (auto [smoother, values] : {std::pair{&inputGain, &ramps[rampInput]},
                                        {&lineAmount, &ramps[rampLine]},
                                        {&makeupGain, &ramps[rampMakeup]},
                                        {&weightSilence, &ramps[rampSilence]},
                                        {&weightStutter, &ramps[rampStutter]},
                                        {&weightCrush, &ramps[rampCrush]},
                                        {&weightWarble, &ramps[rampWarble]},
                                        {&weightStatic, &ramps[rampStatic]},
                                        {&weightTape, &ramps[rampTape]},
                                        {&noiseAmount, &ramps[rampNoise]},
                                        {&staticBed, &ramps[rampBed]},
                                        {&staticGap, &ramps[rampGap]},
                                        {&mixAmount, &ramps[rampMix]},
                                        {&outputGain, &ramps[rampOutput]}})
            nextValues (*smoother, values->data(), m);

        for (int k = 0; k < m; ++k)
        {
            const float gi = ramp[rampInput][(size_t) k];
            line[0][k] *= gi;
            line[1][k] *= gi;
            inL[(size_t) k] = line[0][k];
            inR[(size_t) k] = line[1][k];
            envelopeOut[(size_t) k] = envelope.processSample ((line[0][k] + line[1][k]) * 0.5f);
        }

        // Coefficient updates are the costly part of a cutoff change: once per chunk at most.
        const float hp = hpHz.skip (m);
        const float lp = lpHz.skip (m);
        if (hp != lastHpHz)
        {
            lineStaticHighPass.setCutoffFrequency (hp);
            whiteGarbleHighPass.setCutoffFrequency (hp);
            lastHpHz = hp;
        }
        if (lp != lastLpHz)
        {
            lineStaticLowPass.setCutoffFrequency (lp);
            whiteGarbleLowPass.setCutoffFrequency (lp);
            lastLpHz = lp;
        }

        // The static sources hear nothing of the line, so they render first and their filters run
        // in the lanes beside the line's.
        juce::FloatVectorOperations::clear (zeros.data(), chunkSize);
        render (effects[hissFx].get(), zeros.data(), zeros.data(), hissBuf[0].data(), hissBuf[1].data(), m);
        juce::FloatVectorOperations::clear (zeros.data(), chunkSize);
        render (effects[dustFx].get(), zeros.data(), zeros.data(), dustBuf[0].data(), dustBuf[1].data(), m);
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < m; ++k)
            {
                float& s = hissBuf[(size_t) ch][(size_t) k];
                s = (float) ((double) (s + dustRelative * dustBuf[(size_t) ch][(size_t) k]) * hissNorm);
            }

        {
            const float* in[4] = {line[0], line[1], hissBuf[0].data(), hissBuf[1].data()};
            float* out[4] = {gritBuf[0].data(), gritBuf[1].data(), hissBuf[0].data(), hissBuf[1].data()};
            hlvd::FilterQuad::highThenLow (lineStaticHighPass, lineStaticLowPass, in, out, m);
        }
        renderInPlace (effects[gritFx].get(), gritBuf[0].data(), gritBuf[1].data(), m);
        for (int k = 0; k < m; ++k)
        {
            const float a = ramp[rampLine][(size_t) k];
            const float gain = ramp[rampMakeup][(size_t) k];
            for (int ch = 0; ch < 2; ++ch)
            {
                float& x = line[ch][k];
                x = x + a * (gritBuf[(size_t) ch][(size_t) k] * gain - x);
            }
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            std::copy (line[ch], line[ch] + m, gritBuf[(size_t) ch].begin());
            std::copy (line[ch], line[ch] + m, warbleBuf[(size_t) ch].begin());
        }
        renderInPlace (effects[crushFx].get(), gritBuf[0].data(), gritBuf[1].data(), m);
        renderInPlace (effects[warbleFx].get(), warbleBuf[0].data(), warbleBuf[1].data(), m);

        juce::FloatVectorOperations::clear (zeros.data(), chunkSize);
        render (effects[whiteFx].get(), zeros.data(), zeros.data(), whiteBuf[0].data(), whiteBuf[1].data(),
                m);
        for (auto& w : whiteBuf)
            juce::FloatVectorOperations::multiply (w.data(), whiteNorm, m);

        render (effects[garbleFx].get(), whiteBuf[0].data(), whiteBuf[1].data(), garbleBuf[0].data(),
                garbleBuf[1].data(), m);
        // The tape fill low-passes the line beside the garble's burble band-pass.
        for (int k = 0; k < m; ++k)
        {
            stepBurble (settings.seed, advancedPosition (samplePos, o + k));
            const auto y = tapeBurble.tick (
                hlvd::lanes (line[0][k], line[1][k], garbleBuf[0][(size_t) k], garbleBuf[1][(size_t) k]));
            tapeBuf[0][(size_t) k] = y.lp[0];
            tapeBuf[1][(size_t) k] = y.lp[1];
            garbleBuf[0][(size_t) k] = y.bp[2] * burbleGain;
            garbleBuf[1][(size_t) k] = y.bp[3] * burbleGain;
        }
        {
            float* io[4] = {whiteBuf[0].data(), whiteBuf[1].data(), garbleBuf[0].data(), garbleBuf[1].data()};
            hlvd::FilterQuad::highThenLow (whiteGarbleHighPass, whiteGarbleLowPass, io, io, m);
        }
        for (auto& g : garbleBuf)
            for (int k = 0; k < m; ++k)
                g[(size_t) k] = garbleNorm * g[(size_t) k];

        render (effects[digitalFx].get(), ones.data(), ones.data(), digitalBuf[0].data(),
                digitalBuf[1].data(), m);
        for (auto& dg : digitalBuf)
            juce::FloatVectorOperations::multiply (dg.data(), digitalNorm, m);

        for (int k = 0; k < m; ++k)
        {
            const std::int64_t pos = advancedPosition (samplePos, o + k);
            // The quarter-note position matters only to the grid.
            const double ppqNow = settings.grid >= 1 ? ppq + (double) (o + k) * bps : ppq;

            ring[0][(size_t) ringWrite] = line[0][k];
            ring[1][(size_t) ringWrite] = line[1][k];
            if (++ringWrite == ringSize)
                ringWrite = 0;

            stepLane (0, settings, pos, ppqNow, bps);
            if (settings.stereo)
                stepLane (1, settings, pos, ppqNow, bps);

            MixValues v{};
            v.wSi = ramp[rampSilence][(size_t) k];
            v.wSt = ramp[rampStutter][(size_t) k];
            v.wC = ramp[rampCrush][(size_t) k];
            v.wW = ramp[rampWarble][(size_t) k];
            v.wS = ramp[rampStatic][(size_t) k];
            v.wT = ramp[rampTape][(size_t) k];
            v.nz = ramp[rampNoise][(size_t) k];

            stepArtefacts (0, settings, pos, clickRate (0, v));
            if (settings.stereo)
                stepArtefacts (1, settings, pos, clickRate (1, v));

            v.e = envelopeOut[(size_t) k];
            v.bed = ramp[rampBed][(size_t) k];
            v.gapLevel = ramp[rampGap][(size_t) k];
            v.mx = ramp[rampMix][(size_t) k];
            v.go = ramp[rampOutput][(size_t) k];

            line[0][k] = mixChannel (0, 0, true, k, inL[(size_t) k], line[0][k], v);
            line[1][k] =
                mixChannel (1, settings.stereo ? 1 : 0, settings.stereo, k, inR[(size_t) k], line[1][k], v);
        }
    }

    samplePos = advancedPosition (samplePos, n);
    ppq += bps * n;

    for (auto* f :
         {&lineStaticHighPass, &lineStaticLowPass, &whiteGarbleHighPass, &whiteGarbleLowPass, &tapeBurble})
        f->snapToZero();

    if (wet.isSmoothing() || wet.getCurrentValue() < 0.5f)
    {
        for (int k = 0; k < n; ++k)
        {
            const float w = wet.getNextValue();
            left[k] = rawL[(size_t) k] + w * (left[k] - rawL[(size_t) k]);
            right[k] = rawR[(size_t) k] + w * (right[k] - rawR[(size_t) k]);
        }
    }
}

float DropoutEngine::mixChannel (int channel, int laneIndex, bool raisesJump, int k, float in, float line,
                                 const MixValues& v) noexcept
{
    const auto ch = (size_t) channel;
    const auto i = (size_t) k;
    auto& lane = lanes[(size_t) laneIndex];
    const auto& env = artefacts[(size_t) laneIndex].outputs;
    using A = Artefacts;

    const auto g = (float) lane.gain;
    const float stat = hissBuf[ch][i];
    float y = line;

    if (g < 1.0f)
    {
        float s = 0.0f;
        if (v.wSt > 0.0f)
        {
            bool wrapped = false;
            s = stutterSample (channel, wrapped);
            if (wrapped && raisesJump)
                lane.jump = true;
        }
        float fill = gritBuf[ch][i] * v.wC + s * v.wSt + warbleBuf[ch][i] * v.wW;
        if (v.wS > 0.0f)
            fill += stat * v.wS * v.e * staticFillGain;
        if (v.wT > 0.0f)
            fill += tapeBuf[ch][i] * v.wT * tapeGain;
        y = y * g + fill * (1.0f - g);
    }

    y += stat * std::max (v.e, 0.01f) * (v.bed + (1.0f - g) * v.gapLevel);

    // A silent set makes every term of the artefact noise a zero, which leaves a non-zero y as it is.
    if (v.nz > 0.0f && !(artefacts[(size_t) laneIndex].silent && y != 0.0f))
    {
        const float click = env[A::click];
        const float artefact =
            frameGain * v.wC * env[A::frame] * garbleBuf[ch][i] +
            v.wSt * (errorGain * env[A::error] + jumpGain * env[A::jump]) * digitalBuf[ch][i] +
            whiteBuf[ch][i] * ((v.wW + v.wT) * (tapeClickGain * click + hissGain * env[A::hiss]) +
                               v.wSi * (clickGain * click + squelchGain * env[A::squelch]) +
                               v.wS * (clickGain * click + crashGain * env[A::crash]));
        y += v.nz * v.e * artefact;
    }

    return v.go * (in + v.mx * (y - in));
}
