#pragma once

#include "plugin/PluginProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hlvdfuzz
{
/** The framework's message manager for the whole fuzzing run (the parameter tree starts timers).
    Never shut down: the framework's own statics may already be gone when the run exits. */
inline void initialiseJuce()
{
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

/** Stops the run when a processor holds a value the engine must never see. */
inline void requireSaneSettings (HLVDProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        const float v = p->getValue();
        if (!std::isfinite (v) || v < 0.0f || v > 1.0f)
        {
            std::fprintf (stderr, "parameter %d holds %f\n", p->getParameterIndex(), (double) v);
            std::abort();
        }
    }
    const auto s = processor.readSettings();
    for (const float f : {s.chance, s.length, s.damage, s.noise, s.mix, s.inputDb, s.outputDb})
        if (!std::isfinite (f))
        {
            std::fprintf (stderr, "settings hold a value that is not finite\n");
            std::abort();
        }
    for (const auto& value : processor.getOtherSlot().values)
        if (!std::isfinite (value) || value < 0.0f || value > 1.0f)
        {
            std::fprintf (stderr, "the other A/B slot holds %f\n", (double) value);
            std::abort();
        }
}
} // namespace hlvdfuzz
