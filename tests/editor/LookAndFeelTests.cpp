#include "editor/KitTestSupport.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"

namespace
{
struct Look : public ::testing::Test
{
    kittest::EmbeddedFonts embedded;
    tessel::LookAndFeel look{embedded.fonts};
    const tessel::Palette& p = tessel::palette();
};

TEST_F (Look, MenuMeasuresFollowUiScaleAndRoundHalvesToEven)
{
    struct Case
    {
        float scale;
        int item, border, separator, header;
        float font;
    } cases[] = {{0.75f, 21, 4, 7, 12, 11.25f}, // border 4.5 -> 4, separator 6.75 -> 7
                 {1.0f, 28, 6, 9, 16, 15.0f},
                 {1.25f, 35, 8, 11, 20, 18.75f}, // border 7.5 -> 8, separator 11.25 -> 11
                 {1.5f, 42, 9, 14, 24, 22.5f}};  // separator 13.5 -> 14
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        look.uiScale = c.scale;
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize ("Signal / Breaking Up", false, 0, w, h);
        EXPECT_EQ (h, c.item);
        const auto boldWidth =
            embedded.fonts.get (true, 15.0f * c.scale, 0.0f).getStringWidthFloat ("Signal / Breaking Up");
        EXPECT_EQ (w, juce::roundToInt (70.0f * c.scale + boldWidth));
        look.getIdealPopupMenuItemSize ({}, true, 0, w, h);
        EXPECT_EQ (w, 50);
        EXPECT_EQ (h, c.separator);
        look.getIdealPopupMenuItemSize ("Factory", false, -1, w, h);
        EXPECT_EQ (h, c.header);
        const auto headerWidth =
            embedded.fonts.get (true, 11.5f * c.scale, 0.12f).getStringWidthFloat ("FACTORY");
        EXPECT_EQ (w, juce::roundToInt ((30.0f * c.scale + headerWidth) * 0.8f));
        EXPECT_EQ (look.getPopupMenuBorderSize(), c.border);
        const auto font = look.getPopupMenuFont();
        EXPECT_FLOAT_EQ (font.getHeight(), c.font);
        EXPECT_FALSE (font.isBold());
        EXPECT_EQ (font.getTypefacePtr(), embedded.fonts.regular);
    }
}

juce::Image menuItem (tessel::LookAndFeel& look, int w, int h, bool active, bool highlighted, bool ticked,
                      bool subMenu, const juce::String& text, const juce::String& shortcut = {})
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (tessel::palette().panel);
    look.drawPopupMenuItem (g, {0, 0, w, h}, false, active, highlighted, ticked, subMenu, text, shortcut,
                            nullptr, nullptr);
    return image;
}

TEST_F (Look, MenuItemsAtEachScale)
{
    for (auto scale : {0.75f, 1.0f, 1.5f})
    {
        SCOPED_TRACE (scale);
        look.uiScale = scale;
        const auto h = juce::roundToInt (28.0f * scale), w = juce::roundToInt (220.0f * scale);
        const auto lit = menuItem (look, w, h, true, true, true, true, "Signal / Breaking Up");
        // Highlighted: an ink face inside (3u, 1); the tick dot in inkOnLit, 7u wide, in the middle of
        // the 22u tick column.
        EXPECT_TRUE (kittest::pixelIs (lit, juce::roundToInt (20 * scale), 2, p.ink, 3));
        EXPECT_TRUE (kittest::pixelIs (lit, 1, h / 2, p.panel, 0));
        const auto dotCentre = 3.0f * scale + 11.0f * scale;
        int dark = 0;
        for (int x = 0; x < juce::roundToInt (30 * scale); ++x)
            dark += lit.getPixelAt (x, h / 2).getBrightness() < 0.5f ? 1 : 0;
        EXPECT_NEAR ((float) dark, 3.0f * scale + 7.0f * scale + 1.0f, 2.5f) << "panel margin and dot";
        EXPECT_LT (lit.getPixelAt ((int) dotCentre, h / 2).getBrightness(), 0.1f);

        const auto ticked = menuItem (look, w, h, true, false, true, false, "Signal / Breaking Up");
        EXPECT_TRUE (kittest::pixelIs (ticked, (int) dotCentre, h / 2, p.accent, 30));
        // The ticked item's text is bold: more ink than the same text unticked.
        const auto plain = menuItem (look, w, h, true, false, false, false, "Signal / Breaking Up");
        auto ink = [&] (const juce::Image& image)
        {
            float sum = 0.0f;
            for (int y = 0; y < h; ++y)
                for (int x = juce::roundToInt (25.0f * scale); x < w; ++x)
                    sum += image.getPixelAt (x, y).getBrightness() - p.panel.getBrightness();
            return sum;
        };
        EXPECT_GT (ink (ticked), 1.2f * ink (plain));

        const auto disabled = menuItem (look, w, h, false, true, false, false, "Load preset");
        EXPECT_TRUE (
            kittest::pixelIs (disabled, juce::roundToInt (20 * scale), 2, p.panel, 0)); // no highlight
        float brightest = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                brightest = juce::jmax (brightest, disabled.getPixelAt (x, y).getBrightness());
        EXPECT_LT (brightest, kittest::over (p.panel, p.inkDim.withAlpha (0.55f)).getBrightness() + 0.03f);
    }
}

TEST_F (Look, ScrollArrowsPointTheWayTheMenuScrolls)
{
    for (auto up : {true, false})
    {
        SCOPED_TRACE (up ? "up" : "down");
        look.uiScale = 1.5f; // the arrows keep their size: rows 6 and 13 stay clear
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        {
            juce::Graphics g (image);
            look.drawPopupMenuUpDownArrow (g, 40, 20, up);
        }
        auto inkedIn = [&] (int row)
        {
            return kittest::countPixels (
                image, {1, row, 38, 1}, [&] (juce::Colour c) { return kittest::distance (c, p.panel) > 20; });
        };
        EXPECT_TRUE (kittest::pixelIs (image, 2, 2, p.panel, 0));
        // A triangle 10 wide and 5 high about the centre, pointing the way the menu scrolls.
        EXPECT_EQ (inkedIn (6), 0);
        EXPECT_EQ (inkedIn (13), 0);
        const auto nearTop = inkedIn (8), nearBottom = inkedIn (11);
        EXPECT_GE (up ? nearBottom : nearTop, 8);
        EXPECT_LE (up ? nearTop : nearBottom, 4);

        // Where the framework draws it, over the menu's items and with no clip: its zone alone.
        juce::Image menu (juce::Image::ARGB, 40, 60, true);
        {
            juce::Graphics g (menu);
            g.setOrigin (0, 20);
            look.drawPopupMenuUpDownArrow (g, 40, 20, up);
        }
        const auto painted = [] (juce::Colour c) { return c.getAlpha() > 0; };
        EXPECT_EQ (kittest::countPixels (menu, {0, 0, 40, 20}, painted), 0);
        EXPECT_EQ (kittest::countPixels (menu, {0, 40, 40, 20}, painted), 0);
        // Over an item cut by the menu's edge, the zone keeps the outline: at its sides, and along
        // the top for the up arrow, along the bottom for the down arrow.
        const auto outline = [&] (juce::Colour c) { return c == p.outline; };
        EXPECT_EQ (kittest::countPixels (menu, {0, 20, 1, 20}, outline), 20);
        EXPECT_EQ (kittest::countPixels (menu, {39, 20, 1, 20}, outline), 20);
        EXPECT_EQ (kittest::countPixels (menu, {0, up ? 20 : 39, 40, 1}, outline), 40);
        EXPECT_EQ (kittest::countPixels (menu, {1, up ? 21 : 20, 38, 19}, painted), 38 * 19);
    }
}

TEST_F (Look, TooltipHeadingIsBoldAndTheBodyBelowIt)
{
    const auto layout = look.tooltipLayout ("UNDO\nCtrl+Z");
    ASSERT_EQ (layout.getNumLines(), 2);
    const auto& heading = layout.getLine (0);
    const auto& body = layout.getLine (1);
    ASSERT_GT (heading.runs.size(), 0);
    ASSERT_GT (body.runs.size(), 0);
    EXPECT_TRUE (heading.runs[0]->font.isBold());
    EXPECT_FLOAT_EQ (heading.runs[0]->font.getHeight(), 14.0f);
    EXPECT_EQ (heading.runs[0]->colour, p.ink);
    const auto& lastRun = *body.runs[body.runs.size() - 1];
    EXPECT_FALSE (lastRun.font.isBold());
    EXPECT_FLOAT_EQ (lastRun.font.getHeight(), 13.5f);
    EXPECT_EQ (lastRun.colour, p.inkDim);

    EXPECT_EQ (look.tooltipLayout ("PREVIOUS PRESET").getNumLines(), 1);
    // A long body wraps within 320.
    const auto wrapped = look.tooltipLayout ("NOISE\nThe noise a real signal makes as it drops, following "
                                             "TYPE: radio squelch, codec garbage, skip "
                                             "clicks, static crashes, tape hiss. 0 to 100 %.");
    EXPECT_GT (wrapped.getNumLines(), 2);
    EXPECT_LE (wrapped.getWidth(), 320.0f);
}

TEST_F (Look, TooltipBoundsStayAwayFromThePointerAndInsideTheParent)
{
    const juce::String tip ("UNDO\nCtrl+Z");
    const auto layout = look.tooltipLayout (tip);
    const auto tw = (int) std::ceil (layout.getWidth()), th = (int) std::ceil (layout.getHeight());
    const juce::Rectangle<int> parent (0, 0, 960, 600);

    EXPECT_EQ (look.getTooltipBounds (tip, {100, 100}, parent),
               juce::Rectangle<int> (124, 106, tw + 24, th + 16));
    const auto lowerRight = look.getTooltipBounds (tip, {800, 500}, parent);
    EXPECT_EQ (lowerRight.getRight(), 800 - 12);
    EXPECT_EQ (lowerRight.getBottom(), 500 - 6);
    const juce::String longTip (
        "NOISE\nThe noise a real signal makes as it drops, following TYPE: radio squelch, "
        "codec garbage, skip clicks, static crashes, tape hiss. 0 to 100 %.");
    const auto nearEdge = look.getTooltipBounds (longTip, {240, 5}, parent.withWidth (500));
    EXPECT_EQ (nearEdge.getRight(), 500); // would start at 264 and overhang: pushed back inside
    EXPECT_EQ (nearEdge.getY(), 11);
    const auto tiny = look.getTooltipBounds (longTip, {10, 10}, {0, 0, 100, 40});
    EXPECT_EQ (tiny, juce::Rectangle<int> (0, 0, 100, 40)); // clamped to the parent
}

TEST_F (Look, PrimaryButtonsAreLit)
{
    struct Case
    {
        const char* text;
        const char* id;
        bool toggled, primary;
    } cases[] = {{"OK", "", false, true},  {"Save", "", false, true},   {"Go", "primary", false, true},
                 {"Keep", "", true, true}, {"Close", "", false, false}, {"save", "", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::TextButton button (c.text);
        button.setComponentID (c.id);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setBounds (0, 0, 90, 30);
        button.setLookAndFeel (&look);
        button.setVisible (true);
        EXPECT_EQ (tessel::LookAndFeel::isPrimary (button), c.primary);
        const auto image = kittest::paint (button, 1.0f, p.panel);
        EXPECT_TRUE (kittest::pixelIs (image, 5, 15, c.primary ? p.ink : p.key, 2));
        EXPECT_TRUE (kittest::pixelIs (image, 45, 1, c.primary ? p.ink : p.keyEdge, 40));
        if (!c.primary)
        {
            button.setState (juce::Button::buttonOver);
            EXPECT_TRUE (kittest::pixelIs (kittest::paint (button, 1.0f, p.panel), 5, 15, p.keyHover, 2));
        }
        const auto font = look.getTextButtonFont (button, 30);
        EXPECT_TRUE (font.isBold());
        EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
        EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 20).getHeight(), 11.0f);
        button.setLookAndFeel (nullptr);
    }
}

TEST_F (Look, LabelsOnTheDefaultFontGetTheKitFont)
{
    juce::Label plain ({}, "Name");
    plain.setFont (juce::Font (16.0f, juce::Font::bold));
    const auto kit = look.getLabelFont (plain);
    EXPECT_EQ (kit.getTypefacePtr(), embedded.fonts.bold);
    EXPECT_FLOAT_EQ (kit.getHeight(), 16.0f);

    juce::Label own ({}, "Mono");
    own.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));
    EXPECT_EQ (look.getLabelFont (own).getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
}

TEST_F (Look, FontsColoursAndCursors)
{
    EXPECT_FLOAT_EQ (look.getAlertWindowTitleFont().getHeight(), 17.0f);
    EXPECT_TRUE (look.getAlertWindowTitleFont().isBold());
    EXPECT_FLOAT_EQ (look.getAlertWindowMessageFont().getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (look.getAlertWindowFont().getHeight(), 14.0f);
    EXPECT_EQ (look.getAlertBoxWindowFlags(), juce::ComponentPeer::windowAppearsOnTaskbar);

    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), p.ink);
    EXPECT_EQ (look.findColour (juce::TextEditor::highlightColourId), p.accent.withAlpha (0.3f));
    EXPECT_EQ (look.findColour (juce::ScrollBar::thumbColourId), p.inkDim.withAlpha (0.5f));
    EXPECT_EQ (look.findColour (juce::TooltipWindow::outlineColourId), p.outline);

    juce::Slider slider;
    juce::Label label;
    EXPECT_EQ (look.getMouseCursorFor (slider), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (look.getMouseCursorFor (label), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (Look, PictureOfAMenuAndATooltip)
{
    for (auto scale : {1.0f, 1.5f})
    {
        look.uiScale = scale;
        const auto u = scale;
        const auto w = juce::roundToInt (240 * u);
        struct Row
        {
            enum Kind
            {
                header,
                item,
                separator
            } kind;
            const char* text;
            bool active, highlighted, ticked, sub;
            const char* shortcut;
        } rows[] = {{Row::header, "Factory", true, false, false, false, ""},
                    {Row::item, "Signal / Breaking Up", true, false, true, false, ""},
                    {Row::item, "Signal / Radio Fade", true, true, false, false, ""},
                    {Row::item, "Tape / Worn Loop", true, false, false, true, ""},
                    {Row::separator, "", true, false, false, false, ""},
                    {Row::item, "Undo", true, false, false, false, "Ctrl+Z"},
                    {Row::item, "Load preset file", false, false, false, false, ""}};

        std::vector<std::pair<int, int>> heights;
        int total = 2 * look.getPopupMenuBorderSize();
        for (const auto& r : rows)
        {
            int iw = 0, ih = 0;
            look.getIdealPopupMenuItemSize (r.text, r.kind == Row::separator, r.kind == Row::header ? -1 : 0,
                                            iw, ih);
            if (r.kind == Row::header)
                ih += ih / 2;
            heights.push_back ({total, ih});
            total += ih;
        }
        juce::Image image (juce::Image::ARGB, w, total, true);
        {
            juce::Graphics g (image);
            look.drawPopupMenuBackground (g, w, total);
            int y = look.getPopupMenuBorderSize();
            for (const auto& r : rows)
            {
                int iw = 0, ih = 0;
                look.getIdealPopupMenuItemSize (r.text, r.kind == Row::separator,
                                                r.kind == Row::header ? -1 : 0, iw, ih);
                if (r.kind == Row::header)
                {
                    ih += ih / 2;
                    look.drawPopupMenuSectionHeader (g, {0, y, w, ih}, r.text);
                }
                else
                    look.drawPopupMenuItem (g, {0, y, w, ih}, r.kind == Row::separator, r.active,
                                            r.highlighted, r.ticked, r.sub, r.text, r.shortcut, nullptr,
                                            nullptr);
                y += ih;
            }
        }
        const auto tipText = juce::String ("UNDO\nCtrl+Z");
        const auto bounds = look.getTooltipBounds (tipText, {0, 0}, {0, 0, 960, 600});
        juce::Image tip (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        {
            juce::Graphics g (tip);
            look.drawTooltip (g, tipText, bounds.getWidth(), bounds.getHeight());
        }
        kittest::writePicture (kittest::sideBySide ({image, tip}),
                               "kit-menu-and-tooltip@" + juce::String (scale));
        EXPECT_TRUE (kittest::pixelIs (image, 0, total / 2, p.outline, 0));
        EXPECT_TRUE (kittest::pixelIs (tip, bounds.getWidth() / 2, bounds.getHeight() - 3, p.panel, 0));
    }
}
} // namespace
