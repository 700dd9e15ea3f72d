#pragma once

#include "kit/Fonts.h"
#include "kit/TextItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel
{
/** A stereo level meter of two rows of sixteen dots (-48 dB to 0 dB) with a caption, row letters
    and a readout of the louder channel. Levels rise at once and fall by 26 dB per second. It draws
    from sprites made for the device pixel scale and repaints only the strip that changed. */
class LedMeter : public juce::Component
{
public:
    LedMeter (const Fonts& fonts, const juce::String& label);

    /** Peaks are the largest absolute samples (1.0 = full scale) since the previous push, which was
        `seconds` ago. Message thread. */
    void push (float peakL, float peakR, double seconds);

    /** Caption, readout, "L" and "R" as placed text. */
    Layout layout() const;

    /** Makes the background and the dot sprites for the device pixel scale `scale`. */
    void makeSprites (float scale);

    /** Dots lit for a level in dB: 0 at -48 dB or below, 16 at 0 dB or above. */
    static int litCount (float db);

    /** The readout of a level in dB: "-INF DB" at or below -48.5 dB, else one decimal and " DB". */
    static juce::String readoutText (float db);

    static constexpr int dots = 16;
    static constexpr float floorDb = -48.0f;
    static constexpr float fallDbPerSecond = 26.0f;
    static constexpr float minimumDb = -100.0f;

    const Fonts& fonts;
    juce::String label;
    float levelL = minimumDb;
    float levelR = minimumDb;
    float readoutDb = minimumDb;
    juce::Image background;
    juce::Image dotInk;
    juce::Image dotAccent;
    float pixelScale = 0.0f;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Rectangle<int> dotStrip() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedMeter)
};
} // namespace tessel
