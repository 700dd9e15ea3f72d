/*
 * Checks a two-channel LED level meter: its decibel scale, its rise and fall over time, which
 * parts it repaints, and its pixels. push() takes two linear peaks and the seconds since the last
 * push, updates levelL, levelR and readoutDb, and asks for repaints by comparing with what was
 * shown before. The static functions litCount and readoutText turn a level into dots and text, so
 * the tests can use them to tell what a level would show. Time is passed in as a number, so
 * nothing here waits for a clock.
 */
#include "editor/KitTestSupport.h"
#include "kit/LedMeter.h"
#include "kit/Palette.h"

namespace
{
using tessel::LedMeter;

// Declares the fonts before the meter, because the meter is built from them and must be destroyed
// first.
struct Meter : public ::testing::Test
{
    Meter()
    {
        meter.setBounds (0, 0, 112, 52);
        meter.setVisible (true);
    }

    kittest::EmbeddedFonts embedded;
    LedMeter meter{embedded.fonts, "IN"};
};

// Turns decibels into the linear peak that push() expects, the inverse of the meter's own
// conversion: -20 dB gives 0.1 and 0 dB gives 1.
float peakOf (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

TEST (LedMeterScale, LitCountsRoundHalvesToEven)
{
    // Sixteen dots cover 48 dB, 3 dB each, so the count is (db + 48) / 3, rounded and kept within
    // 0 to 16. Halves go to the even side: -46.5 gives 0.5 and lights 0, -43.5 gives 1.5 and
    // lights 2, -4.5 gives 14.5 and lights 14.
    const std::pair<float, int> cases[] = {{-100.0f, 0}, {-48.0f, 0}, {-46.5f, 0}, {-45.0f, 1}, {-43.5f, 2},
                                           {-24.0f, 8},  {-1.5f, 16}, {-4.5f, 14}, {0.0f, 16},  {3.5f, 16}};
    for (auto [db, lit] : cases)
        EXPECT_EQ (LedMeter::litCount (db), lit) << db;
}

TEST (LedMeterScale, ReadoutTexts)
{
    // The text switches to -INF at -48.5, slightly below the foot of the dot scale at -48.
    // Positive levels carry no plus sign.
    const std::pair<float, const char*> cases[] = {{-100.0f, "-INF DB"}, {-48.5f, "-INF DB"},
                                                   {-48.4f, "-48.4 DB"}, {-12.3f, "-12.3 DB"},
                                                   {0.0f, "0.0 DB"},     {3.5f, "3.5 DB"}};
    for (auto [db, text] : cases)
        EXPECT_EQ (LedMeter::readoutText (db), text) << db;
}

TEST_F (Meter, PeaksBecomeDecibels)
{
    EXPECT_EQ (meter.readoutDb, -100.0f);
    meter.push (0.5f, 0.25f, 0.0);
    EXPECT_NEAR (meter.levelL, -6.0206f, 1e-4f);
    EXPECT_NEAR (meter.levelR, -12.0412f, 1e-4f);
    // The readout follows the louder channel, here the left one.
    EXPECT_FLOAT_EQ (meter.readoutDb, meter.levelL);

    LedMeter quiet (embedded.fonts, "OUT");
    // Zero and negative peaks have no logarithm, and 1e-6 would be -120 dB; all three end at the
    // floor of -100.
    for (auto peak : {0.0f, -0.5f, 1.0e-6f})
    {
        quiet.push (peak, peak, 0.1);
        EXPECT_EQ (quiet.levelL, -100.0f) << peak;
    }
    quiet.push (peakOf (3.5f), 0.0f, 0.1);
    EXPECT_NEAR (quiet.levelL, 3.5f, 1e-4f);
    EXPECT_EQ (LedMeter::readoutText (quiet.readoutDb), "3.5 DB");
}

TEST_F (Meter, RisesAtOnceAndFallsAt26DbPerSecond)
{
    meter.push (1.0f, 1.0f, 0.0);
    meter.push (0.0f, 0.0f, 0.0); // no time passed: the level stays
    EXPECT_FLOAT_EQ (meter.levelL, 0.0f);

    // Pushes every 2/30 s after a peak at 0 dB: 1.7333 dB each.
    int lastDotOut = 0, readoutGone = 0;
    // 26 dB per second times 2/30 s is 1.7333 dB. The last dot holds until push 26 at -45.07 dB,
    // which still rounds to 1, and goes out at push 27.
    for (int push = 1; push <= 40; ++push)
    {
        meter.push (0.0f, 0.0f, 2.0 / 30.0);
        EXPECT_NEAR (meter.levelL, juce::jmax (-100.0f, -1.73333f * (float) push), 1e-3f);
        if (lastDotOut == 0 && LedMeter::litCount (meter.levelL) == 0)
            lastDotOut = push;
        if (readoutGone == 0 && LedMeter::readoutText (meter.readoutDb) == "-INF DB")
            readoutGone = push;
    }
    EXPECT_EQ (lastDotOut, 27);  // at -46.8 dB
    EXPECT_EQ (readoutGone, 28); // at -48.53 dB

    // A louder peak jumps up at once, whatever the time since the last push; the fall stops at
    // the current peak.
    meter.push (peakOf (-30.0f), peakOf (-10.0f), 10.0);
    EXPECT_NEAR (meter.levelL, -30.0f, 1e-3f);
    EXPECT_NEAR (meter.levelR, -10.0f, 1e-3f);
    // The left level jumps from -30 to -20 at once. The right one falls 26 * 0.05 = 1.3 dB to
    // -11.3, still above its new peak of -12, so the peak does not stop the fall yet.
    meter.push (peakOf (-20.0f), peakOf (-12.0f), 0.05);
    EXPECT_NEAR (meter.levelL, -20.0f, 1e-3f);
    EXPECT_NEAR (meter.levelR, -11.3f, 1e-3f);
    EXPECT_NEAR (meter.readoutDb, -11.3f, 1e-3f);
}

TEST_F (Meter, RepaintsOnlyTheStripThatChanged)
{
    auto* recorder = new kittest::RepaintRecorder();
    // The component takes ownership of the recorder, so it must not be deleted here, and the
    // pointer is dead once the cached image is set to null at the end.
    meter.setCachedComponentImage (recorder);
    recorder->areas.clear();
    const juce::Rectangle<int> dots (9, 17, 98, 17), readout (0, 36, 112, 16);

    meter.push (1.0f, 1.0f, 0.1);
    EXPECT_EQ (recorder->areas, juce::Array<juce::Rectangle<int>> ({dots, readout}));

    recorder->areas.clear();
    meter.push (1.0f, 1.0f, 0.1); // the same steady peaks
    EXPECT_TRUE (recorder->areas.isEmpty());

    // Left a little lower, same dots, new readout text.
    meter.push (peakOf (-0.2f), peakOf (-0.2f), 0.1);
    EXPECT_EQ (recorder->areas, juce::Array<juce::Rectangle<int>> ({readout}));

    // Down by two dots on the right row while the louder left row keeps the readout.
    recorder->areas.clear();
    // Sets the fields directly to get a known starting state without a push, which would record
    // repaints of its own. From there the right row drops from 12 dots to 10, and the left keeps
    // the readout at -12.
    meter.levelL = meter.readoutDb = -12.0f;
    meter.levelR = -12.0f;
    meter.push (peakOf (-12.0f), peakOf (-18.0f), 1.0);
    EXPECT_EQ (recorder->areas, juce::Array<juce::Rectangle<int>> ({dots}));
    meter.setCachedComponentImage (nullptr);
}

TEST_F (Meter, LayoutAndPixels)
{
    const auto& p = tessel::palette();
    const auto texts = meter.layout().texts;
    ASSERT_EQ (texts.size(), 4u);
    EXPECT_EQ (texts[0].text, "IN");
    EXPECT_EQ (texts[1].text, "-INF DB");
    EXPECT_EQ (texts[1].box, juce::Rectangle<float> (0, 37, 112, 13));
    EXPECT_EQ (texts[2].text, "L");
    EXPECT_EQ (texts[2].box, juce::Rectangle<float> (0, 16, 8, 10));
    EXPECT_EQ (texts[3].box, juce::Rectangle<float> (0, 25, 8, 10));
    bool self = true, children = true;
    meter.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    // An opaque component tells JUCE not to draw what lies behind it, so the meter's painting has
    // to cover its whole area.
    EXPECT_TRUE (meter.isOpaque());

    // Gives 16 dots on the left and 8 on the right. Dot j has its middle at x = 6 * j + 13, so x =
    // 55 is the eighth dot, the last one lit on the right, and x = 61 is the first unlit one.
    meter.push (1.0f, peakOf (-24.0f), 0.0);
    const auto image = kittest::paint (meter);
    const auto unlit = kittest::over (p.black, p.ink.withAlpha (0.22f));
    // Left row full, its last dot (x 103) in the accent; right row 8 dots, then unlit ones.
    EXPECT_TRUE (kittest::pixelIs (image, 13, 21, p.ink, 20));
    EXPECT_TRUE (kittest::pixelIs (image, 97, 21, p.ink, 20));
    EXPECT_TRUE (kittest::pixelIs (image, 103, 21, p.accent, 20));
    EXPECT_TRUE (kittest::pixelIs (image, 55, 30, p.ink, 20));
    EXPECT_TRUE (kittest::pixelIs (image, 61, 30, unlit, 12));
    EXPECT_TRUE (kittest::pixelIs (image, 103, 30, unlit, 12));
    EXPECT_TRUE (kittest::pixelIs (image, 10, 24, p.black, 0)); // between the rows

    // At 1.25 and 1.5 the sprites start on whole device pixels: every lit dot looks the same.
    for (auto s : {1.25f, 1.5f})
    {
        SCOPED_TRACE (s);
        const auto scaled = kittest::paint (meter, s);
        EXPECT_FLOAT_EQ (meter.pixelScale, s);
        const auto side = juce::roundToInt (6.0f * s);
        const auto first = (int) std::floor (10.0f * s + 0.5f);
        const auto y0 = (int) std::floor (18.0f * s + 0.5f);
        // Compares dots 1 to 14 with dot 0, pixel by pixel. Dot 15 is left out because it is drawn
        // in the accent colour.
        for (int j = 1; j < 15; ++j)
        {
            // Rounds each start to a whole device pixel. At 1.25 the dots begin at 13, 20 and 28,
            // so the spacing varies between 7 and 8 pixels while the dots themselves stay
            // identical.
            const auto x0 = (int) std::floor ((6.0f * (float) j + 10.0f) * s + 0.5f);
            for (int dy = 0; dy < side; ++dy)
                for (int dx = 0; dx < side; ++dx)
                    ASSERT_EQ (scaled.getPixelAt (x0 + dx, y0 + dy), scaled.getPixelAt (first + dx, y0 + dy))
                        << "dot " << j;
        }
    }

    meter.setSize (120, 52);
    // A change of size resets the scale remembered from the last paint, which the next paint sets
    // again.
    EXPECT_EQ (meter.pixelScale, 0.0f);

    // A picture of both meters at 1x and 2x.
    LedMeter out (embedded.fonts, "OUT");
    out.setBounds (0, 0, 112, 52);
    out.push (peakOf (-6.3f), peakOf (-3.1f), 0.0);
    // Restores the normal size so that both meters match in the pictures. The gap between them
    // doubles along with the scale, from 8 to 16 pixels.
    meter.setSize (112, 52);
    kittest::writePicture (kittest::sideBySide ({kittest::paint (meter), kittest::paint (out)}, 8, p.black),
                           "kit-meters@1x");
    kittest::writePicture (
        kittest::sideBySide ({kittest::paint (meter, 2.0f), kittest::paint (out, 2.0f)}, 16, p.black),
        "kit-meters@2x");
}
} // namespace
