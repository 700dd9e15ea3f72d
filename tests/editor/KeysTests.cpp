/*
 * Pins down how the header and footer keys look, lay out their text and answer the mouse and
 * keyboard. Looks are checked by painting a key into an image and comparing single pixels with
 * palette colours; text is checked through layout(), which needs no painting. Input usually goes
 * straight to the mouse and key handlers, while one test sends it through a real window, where the
 * framework changes button state on its own. Two fixtures supply fonts, palette and a
 * three-segment grid, and a final test lays the keys out as in the editor and writes pictures.
 */
#include "editor/KitTestSupport.h"
#include "kit/DarkKey.h"
#include "kit/EngageKey.h"
#include "kit/FootKey.h"
#include "kit/GridKeys.h"
#include "kit/Palette.h"
#include "kit/PresetField.h"

namespace
{
using kittest::ctrlLeft;
using kittest::leftButton;
using kittest::mouseEvent;
using kittest::rightButton;

// The test framework builds a new fixture for each test, so no key state carries over. Keys made
// inside a test are locals and are destroyed before the fonts held here.
struct Keys : public ::testing::Test
{
    kittest::EmbeddedFonts embedded;
    const tessel::Palette& p = tessel::palette();
    // Opaque on purpose: kittest::over() expects an opaque ground, and distance() also compares
    // alpha.
    const juce::Colour ground{0xff000000};
};

// Calls the handlers directly, so no window or display is needed. The release drops the button
// flags but keeps the others: for ctrlLeft, mouseUp still sees ctrl without a button.
void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = leftButton)
{
    c.mouseDown (mouseEvent (c, at, mods));
    c.mouseUp (mouseEvent (c, at, mods.withoutMouseButtons()));
}

TEST_F (Keys, DarkKeyFacesForEachState)
{
    tessel::DarkKey label (embedded.fonts, "A", tessel::Icon::none, "A");
    label.setBounds (0, 0, 26, 26);
    label.setVisible (true);
    // In the left margin at mid height: clear of the centred "A" and of the outline, so the pixel
    // shows the bare face.
    const auto facePixel = juce::Point<int> (4, 13);

    // Paints afresh on every call, so each check sees the state and flags set just before it.
    auto face = [&] { return kittest::paint (label, 1.0f, ground).getPixelAt (facePixel.x, facePixel.y); };

    EXPECT_TRUE (kittest::distance (face(), p.key) <= 2);
    label.setState (juce::Button::buttonOver);
    EXPECT_TRUE (kittest::distance (face(), p.keyHover) <= 2);
    label.setState (juce::Button::buttonDown);
    EXPECT_TRUE (kittest::distance (face(), p.keyHover.darker (0.15f)) <= 2);
    label.on = true;
    // The key is still held down from the step above, so this is the lit face with the same 0.15
    // darkening. Moving the state change would alter what is tested.
    EXPECT_TRUE (kittest::distance (face(), p.ink.darker (0.15f)) <= 2);
    label.setState (juce::Button::buttonNormal);
    EXPECT_TRUE (kittest::distance (face(), p.ink) <= 2);
    label.on = false;
    label.setEnabled (false);
    // A disabled face is translucent: at alpha 0.6 over black, each channel of p.key drops to
    // about 0.6 of its value.
    EXPECT_TRUE (kittest::distance (face(), kittest::over (ground, p.key.withAlpha (0.6f))) <= 2);

    // A lit key has no outline; an unlit one has its keyEdge outline (the top edge at y 0.5).
    label.setEnabled (true);
    EXPECT_GT (kittest::paint (label, 1.0f, ground).getPixelAt (13, 0).getBrightness(), 0.1f);
    label.on = true;
    // The face begins at y 0.5 and so covers half of pixel row 0, which gives ink at alpha 0.5.
    // The wide tolerance of 40 allows for edge smoothing.
    EXPECT_TRUE (kittest::pixelIs (kittest::paint (label, 1.0f, ground), 13, 0,
                                   kittest::over (ground, p.ink.withAlpha (0.5f)), 40));
}

TEST_F (Keys, DarkKeyInkAndLabelLayout)
{
    // With an empty label the key has no text to lay out, so its name and title must come from the
    // second argument. Otherwise an icon key would have nothing to be called by.
    tessel::DarkKey undo (embedded.fonts, "Undo", tessel::Icon::undo, {});
    undo.setBounds (0, 0, 28, 26);
    undo.setVisible (true);
    EXPECT_TRUE (undo.layout().texts.empty());
    EXPECT_EQ (undo.getName(), "Undo");
    EXPECT_EQ (undo.getTitle(), "Undo");
    EXPECT_FALSE (undo.getWantsKeyboardFocus());

    // The icon fills a 15 by 15 square (0.6 x 25) in the middle of the key: nothing of it beyond.
    auto brightest = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Starts from 0 and keeps the maximum, so a single bright pixel is enough to raise the
        // result.
        float b = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                b = juce::jmax (b, image.getPixelAt (x, y).getBrightness());
        return b;
    };
    const auto enabled = kittest::paint (undo, 1.0f, ground);
    // Centred in 28 by 26, the icon spans x 6.5 to 21.5 and y 5.5 to 20.5; this area is that
    // square rounded out to whole pixels.
    EXPECT_GT (brightest (enabled, {6, 5, 16, 16}), 0.9f);
    // A strip at x 3 and 4, inside the outline and left of the icon: only the dark face may show.
    EXPECT_LT (brightest (enabled, {3, 3, 2, 20}), 0.25f);
    // Disabled: the ink at alpha 0.35 (on an icon drawn as one path, so no stroke crosses another).
    tessel::DarkKey menu (embedded.fonts, "Menu", tessel::Icon::menu, {});
    menu.setBounds (0, 0, 28, 26);
    menu.setVisible (true);
    menu.setEnabled (false);
    const auto disabled = kittest::paint (menu, 2.0f, ground); // at 2x the strokes cover whole pixels
    // Two layers in paint order: the face at 0.6 over the ground, then the ink at 0.35 over that
    // result. Swapping them would give another colour.
    const auto expected =
        kittest::over (kittest::over (ground, p.key.withAlpha (0.6f)), p.ink.withAlpha (0.35f));
    // The area is the icon's box from above doubled for the 2x image: 6, 5, 16, 16 becomes 12, 10,
    // 32, 32.
    EXPECT_NEAR (brightest (disabled, {12, 10, 32, 32}), expected.getBrightness(), 0.02f);

    tessel::DarkKey copy (embedded.fonts, "A>B", tessel::Icon::none, "A>B");
    copy.setBounds (0, 0, 40, 26);
    const auto texts = copy.layout().texts;
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (texts[0].text, "A>B");
    // The text box is the whole key, so centring needs no padding rule and a wider label just
    // needs a wider key.
    EXPECT_EQ (texts[0].box, juce::Rectangle<float> (0, 0, 40, 26));
    EXPECT_EQ (texts[0].colour, p.ink);
    EXPECT_TRUE (texts[0].font.isBold());
    EXPECT_FLOAT_EQ (texts[0].font.getHeight(), 11.0f);
    copy.on = true;
    // layout() reads the flag when called, so a fresh call is needed after the change; the array
    // taken earlier keeps the unlit colour.
    EXPECT_EQ (copy.layout().texts[0].colour, p.inkOnLit);
}

TEST_F (Keys, PresetFieldPlacesNameAndTag)
{
    tessel::PresetField field (embedded.fonts);
    field.setBounds (0, 0, 224, 26);
    field.setVisible (true);
    field.presetName = "Signal / Breaking Up";
    field.tag = "Factory";
    const auto texts = field.layout().texts;
    ASSERT_EQ (texts.size(), 2u);
    // Measured in upper case, because the field capitalises the tag when it lays it out. The 4
    // units are slack added to the measured width.
    const auto tagWidth = embedded.fonts.get (true, 8.5f, 0.18f).getStringWidthFloat ("FACTORY") + 4.0f;
    EXPECT_EQ (texts[0].text, "SIGNAL / BREAKING UP");
    EXPECT_EQ (texts[1].text, "FACTORY");
    // The field is 224 wide with 10 units of padding at each side: 224 - 10 = 214.
    EXPECT_FLOAT_EQ (texts[1].box.getRight(), 214.0f);
    EXPECT_FLOAT_EQ (texts[1].box.getWidth(), tagWidth);
    EXPECT_FLOAT_EQ (texts[0].box.getX(), 10.0f);
    // The tag takes its width first and the name gets what is left, less a gap of 12, so a long
    // name cannot run into the tag.
    EXPECT_FLOAT_EQ (texts[0].box.getRight(), texts[1].box.getX() - 12.0f);
    EXPECT_EQ (texts[0].colour, p.ink);
    EXPECT_EQ (texts[1].colour, p.inkDim);
    EXPECT_EQ (texts[1].justification, juce::Justification (juce::Justification::centredRight));

    // x 5 lies inside the 10 unit padding, so no letter touches the sampled pixel.
    const auto normal = kittest::paint (field, 1.0f, ground).getPixelAt (5, 13);
    field.setState (juce::Button::buttonDown);
    const auto pressed = kittest::paint (field, 1.0f, ground).getPixelAt (5, 13);
    EXPECT_TRUE (kittest::distance (normal, p.key) <= 2);
    EXPECT_TRUE (kittest::distance (pressed, p.key.darker (0.15f)) <= 2);
    EXPECT_LT (pressed.getBrightness(), normal.getBrightness());
}

TEST_F (Keys, EngageKeyHitsOnlyTheDiscAndLearnsOnContextClick)
{
    tessel::EngageKey engage (embedded.fonts);
    engage.setBounds (0, 0, 140, 40);
    engage.setVisible (true);
    // The zone that takes clicks is a rectangle with its corners included, as (102, 0) and (139,
    // 39) show. It starts at x 102; y 40 is already outside a key 40 units high, and the caption
    // at x 60 does not react.
    const std::tuple<int, int, bool> points[] = {
        {102, 0, true}, {101, 20, false}, {139, 39, true}, {120, 40, false}, {60, 20, false}};
    for (auto [x, y, hits] : points)
        EXPECT_EQ (engage.hitTest (x, y), hits) << x << ", " << y;

    int clicks = 0, learns = 0;
    engage.onClick = [&] { ++clicks; };
    engage.onLearn = [&] (const juce::MouseEvent&) { ++learns; };
    // Both context gestures must reach onLearn and leave onClick alone, so that assigning a
    // controller does not also switch the effect.
    click (engage, {122, 20}, ctrlLeft);
    click (engage, {122, 20}, rightButton);
    EXPECT_EQ (learns, 2);
    EXPECT_EQ (clicks, 0);
    click (engage, {122, 20});
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (learns, 2);

    // A context press stays a context press when nobody listens: it must not fall back to an
    // ordinary click.
    engage.onLearn = nullptr;
    click (engage, {122, 20}, rightButton); // without a learn callback nothing at all happens
    EXPECT_EQ (clicks, 1);

    // Lit: an ink disc with a black power symbol; off: a dark disc with a dim one.
    EXPECT_TRUE (kittest::pixelIs (kittest::paint (engage, 1.0f, ground), 112, 20, p.ink, 3));
    // The check above ran without setting the flag, so a new key starts lit. The sampled point is
    // on the disc, left of the power symbol.
    engage.on = false;
    EXPECT_TRUE (kittest::pixelIs (kittest::paint (engage, 1.0f, ground), 112, 20, p.key, 3));

    const auto caption = engage.layout().texts;
    ASSERT_EQ (caption.size(), 1u);
    EXPECT_EQ (caption[0].text, "ENGAGE");
    // The caption ends 10 units before the zone that takes clicks, which starts at x 102.
    EXPECT_FLOAT_EQ (caption[0].box.getRight(), 92.0f);
}

TEST_F (Keys, FootKeyKeepsItsCaptionAndLearnsInsteadOfPressing)
{
    // Name and caption are separate arguments: the name also serves as the title, while the
    // capitals appear only as button text.
    hlvdkit::FootKey stereo (embedded.kitFonts, tesselkit::Finish::finish5, "Stereo", "STEREO", p.accent,
                             true);
    stereo.setBounds (0, 0, 78, 30);
    stereo.setVisible (true);
    EXPECT_EQ (stereo.getName(), "Stereo");
    EXPECT_EQ (stereo.getTitle(), "Stereo");
    EXPECT_EQ (stereo.getButtonText(), "STEREO");
    EXPECT_TRUE (stereo.getWantsKeyboardFocus());

    int clicks = 0, learns = 0;
    stereo.onClick = [&] { ++clicks; };
    stereo.onLearn = [&] (const juce::MouseEvent&) { ++learns; };
    click (stereo, {40, 15}, rightButton);
    click (stereo, {40, 15}, ctrlLeft);
    EXPECT_EQ (learns, 2);
    EXPECT_EQ (clicks, 0);
    click (stereo, {40, 15});
    EXPECT_EQ (clicks, 1);
    // The click is reported but the toggle state stays put, so the owner can set it from the real
    // value and the two cannot drift apart.
    EXPECT_FALSE (stereo.getToggleState()); // only the owner turns it on
}

TEST_F (Keys, ALearnPressThroughAWindowNeverPressesOrClicksTheKey)
{
    // Through a window the framework moves a button's state by itself: when the press gives it the
    // keyboard focus, and at every move while the button is held.
    ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty()) << "needs a display (Xvfb)";
    hlvdkit::FootKey trigger (embedded.kitFonts, tesselkit::Finish::finish5, "Trigger", "TRIGGER", p.accent,
                              false);
    trigger.setBounds (0, 0, 80, 30);
    tessel::EngageKey engage (embedded.fonts);
    engage.setBounds (0, 0, 140, 40);

    // onLearn is a member of each key class and not of juce::Button, so each case carries its own
    // setter, while the rest of the test works through the base class.
    struct Case
    {
        juce::Button& key;
        juce::Point<float> at;
        std::function<void (std::function<void (const juce::MouseEvent&)>)> setLearn;
    } cases[] = {{trigger, {40, 15}, [&] (auto f) { trigger.onLearn = std::move (f); }},
                 {engage, {120, 20}, [&] (auto f) { engage.onLearn = std::move (f); }}};

    // One clock runs through all presses. pressThroughWindow adds 40 ms per event, so three points
    // and a release take 160 ms.
    auto time = juce::Time::currentTimeMillis();
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.key.getName());
        int clicks = 0, downs = 0, learns = 0;
        c.key.onClick = [&] { ++clicks; };
        // Counts state changes that leave the button down. This catches a key that flashes as
        // pressed during a learn press even if no click follows.
        c.key.onStateChange = [&] { downs += c.key.isDown() ? 1 : 0; };
        // Creates the window that pressThroughWindow asks for through getPeer(); it has to exist
        // before the first press.
        c.key.addToDesktop (0);
        c.key.setVisible (true);

        // The second pass clears the callback: the presses must then do nothing, just as in the
        // direct test of the engage key.
        for (bool withLearn : {true, false})
        {
            c.setLearn (withLearn ? std::function<void (const juce::MouseEvent&)> (
                                        [&] (const juce::MouseEvent&)
                                        {
                                            ++learns;
                                            // As the editor may: hand the keyboard on meanwhile.
                                            juce::Component::unfocusAllComponents();
                                        })
                                  : nullptr);
            for (auto held : {rightButton, ctrlLeft})
            {
                SCOPED_TRACE (held.getRawFlags());
                // Takes the focus away first, so that the press can give it again and trigger the
                // framework's own state update.
                juce::Component::unfocusAllComponents();
                // The later points are 2 to 3 units away and still inside the key, so they arrive
                // as moves with the button held over it.
                kittest::pressThroughWindow (c.key, held,
                                             {c.at, c.at.translated (2, 1), c.at.translated (3, 2)}, time);
                EXPECT_EQ (downs, 0);
                EXPECT_EQ (clicks, 0);
                time += 1000; // every press counts as a first click
            }
        }
        // One learn for each of the two gestures, all from the first pass; the second pass had no
        // callback.
        EXPECT_EQ (learns, 2);

        kittest::pressThroughWindow (c.key, leftButton, {c.at, c.at.translated (2, 1)}, time);
        EXPECT_EQ (clicks, 1); // an ordinary press still clicks
        EXPECT_GT (downs, 0);
        c.key.removeFromDesktop();
    }
}

// Derives from Keys so that the fonts in the base are ready before the grid member is built from
// them.
struct Grid : public Keys
{
    Grid()
    {
        grid.setBounds (0, 0, 132, 30);
        grid.setVisible (true);
        grid.onChange = [this] (int i) { changes.add (i); };
        grid.onLearn = [this] (const juce::MouseEvent&) { ++learns; };
    }

    // Takes separate points for press and release, since the grid decides by where the button
    // comes up.
    void release (juce::Point<float> down, juce::Point<float> up, juce::ModifierKeys mods = leftButton)
    {
        grid.mouseDown (mouseEvent (grid, down, mods));
        grid.mouseUp (mouseEvent (grid, up, mods.withoutMouseButtons()));
    }

    hlvdkit::GridKeys grid{embedded.kitFonts, tesselkit::Finish::finish5, {"OFF", "1/8", "1/16"}, p.accent};
    juce::Array<int> changes;
    int learns = 0;
};

TEST_F (Grid, HitZonesAreEvenSharesOfTheWidth)
{
    // 132 units over three segments gives 44 each: 43 / 44 is below 1 and gives 0, 44 gives
    // exactly 1, and 88 gives 2. Positions outside are clamped to the first or last segment.
    const std::pair<float, int> cases[] = {{43.0f, 0},  {44.0f, 1}, {87.9f, 1}, {88.0f, 2},
                                           {131.0f, 2}, {-5.0f, 0}, {500.0f, 2}};
    for (auto [x, segment] : cases)
        EXPECT_EQ (grid.segmentAt (x), segment) << x;

    // The order matters: segment 0 is selected at first and only changes are reported, so starting
    // with x 43 would record nothing.
    release ({131, 10}, {131, 10});
    release ({43, 10}, {43, 10});
    release ({44, 10}, {44, 10});
    EXPECT_EQ (changes, juce::Array<int> ({2, 0, 1}));
    release ({100, 10}, {100, 30}); // just below: nothing
    // segmentAt would clamp x -1 to segment 0, a change from 1, so the release must check the
    // bounds itself before it picks a segment.
    release ({10, 10}, {-1, 10});
    EXPECT_EQ (grid.selected, 1);
    EXPECT_EQ (changes.size(), 3);
}

TEST_F (Grid, SelectsOnReleaseAndOnlyOnChange)
{
    // Pressed in segment 0, released at x 120: 120 / 44 is 2.7, so segment 2 is chosen and
    // reported once.
    release ({10, 10}, {120, 10});
    EXPECT_EQ (changes, juce::Array<int> ({2}));
    EXPECT_EQ (grid.selected, 2);
    release ({120, 10}, {120, 10});
    EXPECT_EQ (changes.size(), 1);

    grid.selected = 0; // the owner's write calls nothing
    EXPECT_EQ (changes.size(), 1);
    grid.setEnabled (false);
    // x 60 is segment 1 and would be a change, so the unchanged 0 shows that the disabled grid
    // ignored it.
    release ({60, 10}, {60, 10});
    EXPECT_EQ (grid.selected, 0);
}

TEST_F (Grid, ArrowKeysStepAndStopAtTheEnds)
{
    // At the end the key is still reported as handled, so it does not travel on to a parent, but
    // nothing changes. The third press to the right below is the same case.
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (changes.isEmpty());
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (changes, juce::Array<int> ({1, 2}));
    // Keys the grid has no use for return false, which lets the framework offer them to other
    // components.
    EXPECT_FALSE (grid.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FALSE (grid.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (grid.getWantsKeyboardFocus());
}

TEST_F (Grid, LearnClickNeverChangesTheSelection)
{
    release ({10, 10}, {120, 10}, rightButton);
    release ({10, 10}, {60, 10}, ctrlLeft);
    EXPECT_EQ (learns, 2);
    EXPECT_TRUE (changes.isEmpty());
    EXPECT_EQ (grid.selected, 0);
    // The flag is cleared by the release. If it stayed set, the ordinary press below would still
    // be taken for a learn click.
    EXPECT_FALSE (grid.learnClick);
    release ({10, 10}, {60, 10}); // an ordinary press afterwards selects again
    EXPECT_EQ (changes, juce::Array<int> ({1}));
}

TEST_F (Grid, HoverFollowsTheMouseAndTooltipsFollowTheSegment)
{
    // 70 / 44 is 1.6, so segment 1; -1 stands for no segment once the mouse has left.
    grid.mouseMove (mouseEvent (grid, {70, 10}, {}));
    EXPECT_EQ (grid.hovered, 1);
    grid.mouseExit (mouseEvent (grid, {140, 10}, {}));
    EXPECT_EQ (grid.hovered, -1);

    grid.setTooltip ("GRID\nWhere dropouts may start.");
    EXPECT_EQ (grid.tooltipAt (70), "GRID\nWhere dropouts may start.");
    // Two tips for three segments: x 120 is in segment 2, which has none, so the general tooltip
    // must fill in.
    grid.segmentTips = {"GRID OFF\nUneven.", "GRID 1/8\nEighths."};
    EXPECT_EQ (grid.tooltipAt (10), "GRID OFF\nUneven.");
    EXPECT_EQ (grid.tooltipAt (70), "GRID 1/8\nEighths.");
    EXPECT_EQ (grid.tooltipAt (120), "GRID\nWhere dropouts may start.");
    EXPECT_EQ (grid.getName(), "Grid");
    EXPECT_EQ (grid.getTitle(), "Grid");
}

TEST_F (Keys, PictureOfTheHeaderAndFooterKeys)
{
    juce::Component header;
    header.setSize (960, 40);
    // Held by pointer because the header keeps the address of each child: growing the vector moves
    // the pointers and leaves the keys in place.
    std::vector<std::unique_ptr<tessel::DarkKey>> keys;
    // The order of the rows matters: keys are picked by index below, with 1 for Save, 4 for A and
    // 8 for Redo.
    struct Spec
    {
        const char* name;
        tessel::Icon icon;
        const char* label;
        int x, w;
    } specs[] = {{"Menu", tessel::Icon::menu, "", 290, 28},
                 {"Save", tessel::Icon::save, "", 322, 28},
                 {"Previous preset", tessel::Icon::previous, "", 586, 26},
                 {"Next preset", tessel::Icon::next, "", 616, 26},
                 {"A", tessel::Icon::none, "A", 696, 26},
                 {"B", tessel::Icon::none, "B", 726, 26},
                 {"A>B", tessel::Icon::none, "A>B", 756, 40},
                 {"Undo", tessel::Icon::undo, "", 808, 28},
                 {"Redo", tessel::Icon::redo, "", 840, 28},
                 {"Settings", tessel::Icon::settings, "", 876, 28},
                 {"Help", tessel::Icon::help, "", 908, 28}};
    for (const auto& s : specs)
    {
        keys.push_back (std::make_unique<tessel::DarkKey> (embedded.fonts, s.name, s.icon, s.label));
        // 7 + 26 + 7 = 40, so the keys sit centred in the header.
        keys.back()->setBounds (s.x, 7, s.w, 26);
        header.addAndMakeVisible (*keys.back());
    }
    keys[4]->on = true;          // A
    keys[8]->setEnabled (false); // nothing to redo
    keys[1]->setState (juce::Button::buttonOver);
    tessel::PresetField field (embedded.fonts);
    field.presetName = "Signal / Breaking Up";
    field.tag = "Factory";
    field.setBounds (356, 7, 224, 26);
    header.addAndMakeVisible (field);

    juce::Component footer;
    footer.setSize (960, 56);
    hlvdkit::GridKeys grid (embedded.kitFonts, tesselkit::Finish::finish5, {"OFF", "1/8", "1/16"}, p.accent);
    hlvdkit::FootKey trigger (embedded.kitFonts, tesselkit::Finish::finish5, "Trigger", "TRIGGER", p.accent,
                              false);
    hlvdkit::FootKey stereo (embedded.kitFonts, tesselkit::Finish::finish5, "Stereo", "STEREO", p.accent,
                             true);
    tessel::EngageKey engage (embedded.fonts);
    grid.setBounds (424, 13, 132, 30);
    trigger.setBounds (570, 13, 80, 30);
    stereo.setBounds (714, 13, 78, 30);
    engage.setBounds (796, 8, 140, 40);
    // Set without notification, as an owner would when showing a value that did not come from a
    // click.
    stereo.setToggleState (true, juce::dontSendNotification);
    grid.selected = 1;
    for (juce::Component* c : {(juce::Component*) &grid, (juce::Component*) &trigger,
                               (juce::Component*) &stereo, (juce::Component*) &engage})
        footer.addAndMakeVisible (c);

    for (auto scale : {1.0f, 2.0f})
    {
        const auto top = kittest::paint (header, scale, p.black);
        const auto bottom = kittest::paint (footer, scale, p.black);
        // Header above footer in one image; at 1x that is 40 + 56 = 96 rows.
        juce::Image both (juce::Image::ARGB, top.getWidth(), top.getHeight() + bottom.getHeight(), true);
        juce::Graphics g (both);
        g.drawImageAt (top, 0, 0);
        g.drawImageAt (bottom, 0, top.getHeight());
        kittest::writePicture (both, "kit-keys@" + juce::String ((int) scale) + "x");
    }

    // The lit "A" key: an ink face.
    EXPECT_TRUE (kittest::pixelIs (kittest::paint (header, 1.0f, p.black), 699, 20, p.ink, 3));
}
} // namespace
