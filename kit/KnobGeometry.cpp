/*
 * Scales a knob's radii and stroke widths from a reference diameter of 160, with lower limits that
 * keep thin parts visible.
 */
#include "kit/KnobGeometry.h"

namespace tesselkit
{
KnobGeometry KnobGeometry::make (Finish, float d, KnobSize size)
{
    const auto b = d / 160.0f;
    // Smaller knobs get relatively heavier strokes so they stay legible.
    const auto q = size == KnobSize::large ? 1.0f : (size == KnobSize::medium ? 1.18f : 1.55f);
    const auto inset = size == KnobSize::small ? 0.5f : 2.0f * b;

    KnobGeometry g;
    g.diameter = d;
    g.outerRadius = d / 2.0f - inset;
    // A small knob of diameter 40 scales to 1.32, so the 1.6 floor applies.
    g.arcWidth = juce::jmax (3.4f * b * q, 1.6f);
    g.trackWidth = g.arcWidth;
    g.arcRadius = g.outerRadius - g.arcWidth / 2.0f - juce::jmax (4.0f * b * q, 1.5f);
    g.windowRadius = g.outerRadius * (size == KnobSize::small ? 0.55f : 0.7f);
    g.pointerWidth = juce::jmax (2.4f * b * q, 1.5f);
    g.shadowExtent = juce::jmax (14.0f * b, 3.0f);
    g.glowWidth = 0.0f;
    return g;
}
} // namespace tesselkit
