#include "editor/TesselEditor.h"

#include <cmath>

namespace
{
/** The raw (plain) value of a parameter, 0 when there is none. */
float raw (HLVDProcessor& processor, const char* id)
{
    const auto* value = processor.getParameterTree().getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

/** A meter's value, taken: it is reset so the audio thread starts a new maximum. */
float take (std::atomic<float>& meter)
{
    return meter.exchange (0.0f);
}

/** An output level on the glow's scale: -50 dB and below 0, -6 dB and above 1. */
float levelOf (float peak)
{
    const auto db = peak > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (peak)) : -100.0f;
    return juce::jlimit (0.0f, 1.0f, (db + 50.0f) / 44.0f);
}
} // namespace

void TesselEditor::parameterValueChanged (int, float)
{
    // Any thread, the audio thread included: nothing but the flag.
    paramsDirty.exchange (true);
}

void TesselEditor::parameterGestureChanged (int, bool) {}

void TesselEditor::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto dt = lastTickMs > 0.0 ? juce::jlimit (0.0, 0.25, (now - lastTickMs) / 1000.0) : 1.0 / 30.0;
    lastTickMs = now;
    ++tick;

    auto& engine = processor.getEngine();
    const auto n = levelOf (take (engine.outPeakMax));
    const auto d = juce::jlimit (0.0f, 1.0f, take (engine.dropMeter));
    dropPeak = juce::jmax (dropPeak, d);
    glowPeak = juce::jmax (glowPeak, (1.0f - d) * n);
    if (d > 0.5f)
        dropSeen = true;
    lightPeak = juce::jmax (lightPeak, n);
    glowAge += (float) dt;

    // Dense displays animate at half the rate: the same pictures cost four times the pixels there.
    auto displayScale = 1.0;
    if (const auto display = environment.display (*this))
        displayScale = display->scale;
    const auto stepWidth = (double) getWidth() / 960.0 * displayScale > 1.5 ? 4 : 2;
    if (tick % stepWidth == 0)
        animationStep (stepWidth);
    else if (tick % stepWidth == stepWidth / 2)
        meterStep (stepWidth);

    refreshAll();
}

void TesselEditor::animationStep (int stepWidth)
{
    // The larger of the new peak and the decayed glow: a steady level holds the glow steady, where
    // decaying whenever the peak was no higher made it flicker by a fifth at every step.
    const auto target = dropSeen ? 0.0f : juce::jmax (glowPeak, glow * std::exp (-glowAge / 0.3f));

    auto newVariant = 0;
    const auto noise = raw (processor, "noise");
    auto& engine = processor.getEngine();
    const auto input = juce::jmax (engine.inPeak[0].load(), engine.inPeak[1].load());
    if (dropPeak > 0.5f && noise > 0.02f && input > silenceLevel)
    {
        const auto k = (int) (noise * 3.0f * 0.999f);
        newVariant = k < 0 ? 1 : juce::jmin (k, 2) + 1;
    }

    dropPeak = 0.0f;
    glowPeak = 0.0f;
    glowAge = 0.0f;
    dropSeen = false;

    const auto newGlow = target > 0.003f ? target : 0.0f;
    const auto repaintSignal = std::abs (newGlow - glow) > 0.004f || newVariant > 0 || newVariant != variant;
    glow = newGlow;
    if (newVariant > 0)
        noisePhase = (noisePhase + 1) % 4;
    variant = newVariant;
    if (repaintSignal)
        content.repaint (signalArea.getSmallestIntegerContainer());

    if (tick % (2 * stepWidth) == 0)
    {
        const auto envelope = lightPeak > lightEnv
                                  ? lightPeak
                                  : lightEnv * std::exp (-((float) (2 * stepWidth) / 30.0f) / 0.3f);
        lightEnv = envelope;
        lightPeak = 0.0f;
        const auto shown = envelope < 0.02f ? 0.0f : envelope;
        if (std::abs (shown - light) > 0.02f || (shown == 0.0f && light != 0.0f))
        {
            light = shown;
            content.repaint (logoArea.getSmallestIntegerContainer());
        }
    }
}

void TesselEditor::meterStep (int stepWidth)
{
    // The period assumes 30 Hz even while idle at 10 Hz, as the light step does.
    const auto period = (double) stepWidth / 30.0;
    auto& engine = processor.getEngine();
    const auto inL = take (engine.inPeak[0]), inR = take (engine.inPeak[1]);
    const auto outL = take (engine.outPeak[0]), outR = take (engine.outPeak[1]);
    inMeter.push (inL, inR, period);
    outMeter.push (outL, outR, period);

    auto nowIdle = false;
    if (juce::jmax (inL, inR, juce::jmax (outL, outR)) < silenceLevel)
    {
        silentSeconds += (float) period;
        const auto dark = [] (const tessel::LedMeter& m)
        { return m.levelL <= tessel::LedMeter::floorDb && m.levelR <= tessel::LedMeter::floorDb; };
        nowIdle = silentSeconds > 1.0f && glow == 0.0f && light == 0.0f && variant == 0 &&
                  learnParam.isEmpty() && dark (inMeter) && dark (outMeter);
    }
    else
    {
        silentSeconds = 0.0f;
    }

    if (nowIdle != idle)
    {
        idle = nowIdle;
        applyTimerRule();
    }
}

void TesselEditor::refreshAll()
{
    if (paramsDirty.exchange (false))
        for (auto* knob : knobs())
            knob->repaint();

    refreshKeys();

    const auto* learning = learnParam.isNotEmpty() ? knobFor (learnParam) : nullptr;
    for (auto* knob : knobs())
    {
        const auto highlighted = knob == learning;
        if (knob->learn != highlighted)
        {
            knob->learn = highlighted;
            knob->repaint();
        }
    }
}

void TesselEditor::refreshKeys()
{
    const auto onB = processor.getCompareSlot() == HLVDProcessor::Slot::B;
    if (aKey.on == onB || bKey.on != onB)
    {
        aKey.on = !onB;
        bKey.on = onB;
        aKey.repaint();
        bKey.repaint();
    }

    auto& history = processor.getHistory();
    undoKey.setEnabled (history.firstDifferentFromNow() >= 0);
    redoKey.setEnabled (history.canRedo());

    const auto user = processor.getUserPresetName();
    const auto name = user.isNotEmpty() ? user : processor.getProgramName (processor.getCurrentProgram());
    const juce::String tag (user.isNotEmpty() ? "USER" : "FACTORY");
    if (presetField.presetName != name || presetField.tag != tag)
    {
        presetField.presetName = name;
        presetField.tag = tag;
        presetField.repaint();
    }

    const auto engaged = bypassParam == nullptr || bypassParam->getValue() < 0.5f;
    if (engageKey.on != engaged)
    {
        engageKey.on = engaged;
        engageKey.repaint();
    }

    const auto segment =
        juce::jlimit (0, gridKeys.items.size() - 1, juce::roundToInt (raw (processor, "grid")));
    if (gridKeys.selected != segment)
    {
        gridKeys.selected = segment;
        gridKeys.repaint();
    }

    stereoKey.setToggleState (raw (processor, "stereo") > 0.5f, juce::dontSendNotification);
    triggerKey.setToggleState (raw (processor, "trigger") > 0.5f, juce::dontSendNotification);
}
