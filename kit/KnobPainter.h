#pragma once

#include "kit/KitTypes.h"
#include "kit/KnobGeometry.h"

#include <juce_graphics/juce_graphics.h>

namespace tesselkit
{
/** Draws a kit knob: a pearl disc with a frosted glass window over the scene behind it, the value
    arc, the pointer and the hover, focus and learn rings. Everything that does not move is cached
    in `bodyImage` at the device pixel scale. */
class KnobPainter
{
public:
    KnobPainter (Finish finish, KnobSize sizeClass, juce::Colour accent, float startAngle, float endAngle);

    /** Paints the knob of diameter `d` around `centre`; `proportion` is the value 0..1. */
    void draw (juce::Graphics& g, juce::Point<float> centre, float d, float proportion, const State& state);

    /** The colour of texts inside the window: dark over bright glass. */
    juce::Colour insideInk() const;

    Finish finish;
    KnobSize sizeClass;
    juce::Colour accent;
    float startAngle;
    float endAngle;
    juce::Image bodyImage;
    /** The scene behind the knob at pixel scale; after replacing it, set `cacheScale` to 0. */
    juce::Image backdrop;
    juce::Image frost;
    bool lightGlass = false;
    float cacheScale = 0.0f;
    float cacheDiameter = 0.0f;
    Finish cacheFinish = Finish::finish5;
    float bodySize = 0.0f;

private:
    void ensureCache (const KnobGeometry& geometry, float scale);
    void makeFrost (const KnobGeometry& geometry, float scale);
    void paintBase (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geometry);
    void paintSheen (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geometry);
    void pearlDisc (juce::Graphics& g, juce::Point<float> c, float r);
    void paintWindow (juce::Graphics& g, juce::Point<float> c, float w);
    void drawArc (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geometry, float proportion,
                  const State& state);
    void drawPointer (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geometry, float proportion,
                      const State& state);
    void drawRim (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geometry, const State& state);

    float valueAngle (float proportion) const;
};
} // namespace tesselkit
