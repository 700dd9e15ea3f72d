/*
 * Drives an overlay that shows a notices text over a host component: layout, painting, closing,
 * keyboard focus, deferred clean-up, text source and menu item. The fixture puts the hidden
 * overlay on a host that records the keys it is given; a test opens it, acts on it and reads its
 * children or a painted picture. What the overlay posts for later runs when runPostedMessages
 * empties the queue, so it matters where a test makes that call. The focus tests need a window
 * that really receives the keyboard.
 */
#include "editor/KitTestSupport.h"
#include "editor/NoticesOverlay.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"

#include <BrmoNoticesData.h>

namespace juce
{
// The framework's own step of its message loop (Linux): dispatches one pending message, or returns
// false when none is waiting. The plug-in builds without modal loops, so runDispatchLoopUntil is not there.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/** Runs every message already posted (the overlay's deferred clean-up among them). */
void runPostedMessages()
{
    // Ends at the first false, when nothing is waiting. The limit of 1000 stops the loop if
    // handled messages keep posting new ones.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** Stands in for the editor: a scene behind the overlay, and a record of the keys that reach it. */
struct Host : public juce::Component
{
    // JUCE offers a key to the focused component and then to its parents until one returns true,
    // so a key recorded here is one that the overlay and its children declined.
    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key);
        return true;
    }
    void paint (juce::Graphics& g) override
    {
        g.drawImage (kittest::embeddedImage ("scene1x_jpg"), getLocalBounds().toFloat());
    }

    juce::Array<juce::KeyPress> keys;
};

template <typename Child>
Child* childOf (juce::Component& parent)
{
    for (auto* c : parent.getChildren())
        if (auto* found = dynamic_cast<Child*> (c))
            return found;
    return nullptr;
}

juce::String embeddedNoticesText()
{
    int size = 0;
    const auto* data = BrmoNoticesData::getNamedResource (BrmoNoticesData::namedResourceList[0], size);
    return juce::String::fromUTF8 (data, size);
}

// Destruction runs against the order of declaration: overlay leaves host before host goes, and the
// look and the fonts outlive both. The overlay is added hidden and stays so until open(). Host has
// no resized() of its own, so resize() sets the overlay's bounds by hand.
struct NoticesOverlay : public ::testing::Test
{
    NoticesOverlay()
    {
        const auto& p = tessel::palette();
        overlay.panelColour = p.panel;
        overlay.textColour = p.ink;
        overlay.buttonColour = p.ink;
        overlay.fieldColour = p.key;
        host.setLookAndFeel (&look);
        host.addChildComponent (overlay);
        resize (960, 600);
    }
    ~NoticesOverlay() override
    {
        host.removeFromDesktop();
        host.setLookAndFeel (nullptr);
    }

    void resize (int w, int h)
    {
        host.setSize (w, h);
        overlay.setBounds (host.getLocalBounds());
    }
    juce::TextEditor* textView() { return childOf<juce::TextEditor> (overlay); }
    juce::TextButton* closeButton() { return childOf<juce::TextButton> (overlay); }
    juce::Viewport* textViewport()
    {
        return textView() != nullptr ? childOf<juce::Viewport> (*textView()) : nullptr;
    }

    // Calls the handler directly with a position in the overlay's coordinates, so no child gets
    // the click first, as it could with a real mouse.
    void click (juce::Point<int> at) { overlay.mouseDown (kittest::mouseEvent (overlay, at.toFloat())); }

    /** Puts the host on the desktop and waits until its window has the keyboard; its peer. */
    juce::ComponentPeer* showFocused()
    {
        host.setVisible (true);
        host.addToDesktop (0);
        auto* peer = host.getPeer();
        // The window system grants focus by a message, so each round asks, handles messages and
        // waits 10 ms, for about 2 seconds at most. A null result tells the caller that focus
        // never came.
        for (int i = 0; peer != nullptr && i < 200 && !peer->isFocused(); ++i)
        {
            host.toFront (true);
            runPostedMessages();
            juce::Thread::sleep (10);
        }
        return peer != nullptr && peer->isFocused() ? peer : nullptr;
    }

    kittest::EmbeddedFonts embedded;
    tessel::LookAndFeel look{embedded.fonts};
    Host host;
    brmonotices::Overlay overlay;
};

TEST_F (NoticesOverlay, PanelAndChildrenFollowTheWindowSize)
{
    // The panel is the window less 20 on each side, held to 200..720 by 160..560 and centred: 960
    // gives min (920, 720) = 720 at x = 120. The text stands 16 in and 44 down, 32 narrower and
    // 100 less high than the panel. The button ends 16 from the panel's right and 18 from its
    // bottom, so its x is 840 - 16 - 96 = 728. At 201 x 151 the panel's y is (151 - 160) / 2 = -4.
    const struct
    {
        int w, h;
        juce::Rectangle<int> panel, text, button;
    } cases[] = {
        {960, 600, {120, 20, 720, 560}, {136, 64, 688, 460}, {728, 534, 96, 28}},
        {720, 450, {20, 20, 680, 410}, {36, 64, 648, 310}, {588, 384, 96, 28}},
        {1920, 1200, {600, 320, 720, 560}, {616, 364, 688, 460}, {1208, 834, 96, 28}},
        // Smaller than the smallest panel: it hangs over the edges, halves rounded towards zero.
        {201, 151, {0, -4, 200, 160}, {16, 40, 168, 60}, {88, 110, 96, 28}},
    };
    overlay.open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        resize (c.w, c.h);
        EXPECT_EQ (brmonotices::Overlay::panelArea (c.w, c.h), c.panel);
        ASSERT_NE (textView(), nullptr);
        EXPECT_EQ (textView()->getBounds(), c.text);
        EXPECT_EQ (closeButton()->getBounds(), c.button);

        // The scrim darkens the window everywhere outside the panel; the panel is opaque to its edges.
        overlay.setVisible (false);
        // The host alone gives the colours that the scrim is laid over. setVisible hides the
        // overlay for this picture without dismiss(), which would schedule the removal of the
        // children.
        const auto without = kittest::paint (host);
        overlay.setVisible (true);
        const auto with = kittest::paint (host);
        const auto y = c.panel.getCentreY();
        // Black at 0.55 leaves 0.45 of each channel, so 200 becomes 90, within 2.
        const auto scrim = [&] (int x, int yy)
        {
            return kittest::pixelIs (
                with, x, yy,
                kittest::over (without.getPixelAt (x, yy), juce::Colours::black.withAlpha (0.55f)), 2);
        };
        EXPECT_TRUE (kittest::pixelIs (with, c.panel.getX(), y, overlay.panelColour, 0));
        EXPECT_TRUE (kittest::pixelIs (with, c.panel.getRight() - 1, y, overlay.panelColour, 0));
        // At 201 x 151 the panel begins at x = 0 and y = -4, so there is no scrim to sample to its
        // left or above it. The jmax in the title scan below keeps that scan inside the picture
        // for the same reason.
        if (c.panel.getX() > 0)
        {
            EXPECT_TRUE (scrim (c.panel.getX() - 1, y));
            EXPECT_TRUE (scrim (c.panel.getRight(), y));
            EXPECT_TRUE (scrim (c.panel.getCentreX(), c.panel.getY() - 1));
            EXPECT_TRUE (scrim (c.panel.getCentreX(), c.panel.getBottom()));
        }

        // The title is drawn in the text colour in the top 40 pixels of the panel, left of the middle.
        int titlePixels = 0;
        for (int x = c.panel.getX() + 16; x < c.panel.getCentreX(); ++x)
            for (int yy = juce::jmax (0, c.panel.getY()); yy < c.panel.getY() + 40; ++yy)
                titlePixels += kittest::distance (with.getPixelAt (x, yy), overlay.textColour) < 40 ? 1 : 0;
        EXPECT_GT (titlePixels, 20);
        if (c.w == 960 || c.w == 720)
            kittest::writePicture (with, "notices-overlay-" + juce::String (c.w) + "x" + juce::String (c.h));
    }
}

TEST_F (NoticesOverlay, AClickOnTheScrimClosesItAndOneOnThePanelDoesNot)
{
    // The window is 960 x 600, so the panel covers x 120 to 839 and y 20 to 579. Its first corner
    // and last pixel count as inside; 840 and 580, its getRight() and getBottom(), are already
    // outside.
    const struct
    {
        const char* where;
        juce::Point<int> at;
        bool closes;
    } cases[] = {
        {"scrim, top left", {10, 10}, true},           {"title area", {200, 40}, false},
        {"panel's top left corner", {120, 20}, false}, {"panel's last pixel", {839, 579}, false},
        {"just right of the panel", {840, 300}, true}, {"just below the panel", {400, 580}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        overlay.open();
        click (c.at);
        EXPECT_EQ (overlay.isVisible(), !c.closes);
    }
}

TEST_F (NoticesOverlay, EscapeClosesItWhileFocusedAndOtherKeysPassOnToTheWindow)
{
    auto* peer = showFocused();
    ASSERT_NE (peer, nullptr) << "the window manager gave the test window no focus";

    // Escape closes the overlay just without modifiers. The letter is typed with the text field
    // focused and still has to reach the host, so the field must not swallow it.
    const struct
    {
        const char* what;
        juce::KeyPress key;
        bool focusInTextField, closes;
    } cases[] = {
        {"Escape", juce::KeyPress (juce::KeyPress::escapeKey), false, true},
        {"Escape in the text field", juce::KeyPress (juce::KeyPress::escapeKey), true, true},
        {"Shift+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0),
         false, false},
        {"Ctrl+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0),
         false, false},
        {"a letter", juce::KeyPress ('a'), true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        overlay.open();
        ASSERT_TRUE (overlay.hasKeyboardFocus (false));
        if (c.focusInTextField)
        {
            textView()->grabKeyboardFocus();
            ASSERT_TRUE (textView()->hasKeyboardFocus (false));
        }
        host.keys.clear();
        // Goes in through the peer, like a typed key, so the focused component gets it first and
        // its parents after it.
        peer->handleKeyPress (c.key);
        EXPECT_EQ (overlay.isVisible(), !c.closes);
        ASSERT_EQ (host.keys.size(), c.closes ? 0 : 1) << "what reaches the window beneath";
        if (!c.closes)
        {
            EXPECT_EQ (host.keys[0], c.key);
        }
        overlay.dismiss();
    }
}

TEST_F (NoticesOverlay, KeepsTheKeyboardWhenTheWindowHandsItBackToAWidgetBeneath)
{
    auto* peer = showFocused();
    ASSERT_NE (peer, nullptr) << "the window manager gave the test window no focus";
    juce::Component beneath, above;
    for (auto* widget : {&beneath, &above})
    {
        widget->setWantsKeyboardFocus (true);
        widget->setBounds (10, 10, 50, 50);
    }
    host.addAndMakeVisible (beneath, 0);
    beneath.grabKeyboardFocus();
    ASSERT_TRUE (beneath.hasKeyboardFocus (false));

    // The menu that opens the overlay takes the keyboard from the window. Its item opens the overlay
    // before the window hears that the keyboard is back, and the window then gives it to the widget
    // that had it last.
    peer->handleFocusLoss();
    overlay.open();
    peer->handleFocusGain();
    // Focus is checked once the queue is empty, so a late hand-over would show. The argument true
    // also accepts focus on one of the overlay's children.
    runPostedMessages();
    EXPECT_TRUE (overlay.hasKeyboardFocus (true));

    host.keys.clear();
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (host.keys.isEmpty()) << "Escape reached the window beneath";

    // Hidden, the overlay leaves the keyboard to the window; shown, to what lies above it.
    beneath.grabKeyboardFocus();
    runPostedMessages();
    EXPECT_TRUE (beneath.hasKeyboardFocus (false));
    overlay.open();
    host.addAndMakeVisible (above);
    above.grabKeyboardFocus();
    runPostedMessages();
    EXPECT_TRUE (above.hasKeyboardFocus (false));
}

TEST_F (NoticesOverlay, ReopeningKeepsTheFieldUntilTheDeferredCleanUpAndReadsTheTextAgainAfterIt)
{
    overlay.open();
    auto* first = textView();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->getText() == embeddedNoticesText());
    const auto top = textViewport()->getViewPosition();
    textViewport()->setViewPosition (40, 300);
    // The viewport limits the position to its content, so the place reached is read back and
    // compared, not the 40, 300 asked for.
    const auto scrolled = textViewport()->getViewPosition();
    ASSERT_GT (scrolled.y, top.y);

    // Open while shown: same field, same place.
    overlay.open();
    EXPECT_EQ (textView(), first);
    EXPECT_EQ (textViewport()->getViewPosition(), scrolled);

    // Dismissed and opened again before the clean-up ran: the clean-up leaves the children alone.
    overlay.dismiss();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (textView(), first);
    overlay.open();
    runPostedMessages();
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (textView(), first);
    EXPECT_NE (closeButton(), nullptr);

    // The Close button dismisses; after the clean-up the children and the text are gone.
    closeButton()->triggerClick();
    // triggerClick posts the click, and the dismissal it causes posts the clean-up; emptying the
    // queue runs both in turn.
    runPostedMessages();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getNumChildComponents(), 0);

    overlay.open();
    // The new field is judged by its text and position, not by its address, since a new object may
    // get the address of the deleted one.
    ASSERT_NE (textView(), nullptr);
    EXPECT_TRUE (textView()->getText() == embeddedNoticesText());
    EXPECT_EQ (textViewport()->getViewPosition(), top);
}

TEST_F (NoticesOverlay, LongLinesScrollSidewaysAndNothingWraps)
{
    overlay.open();
    auto* field = textView();
    const auto lines = juce::StringArray::fromLines (embeddedNoticesText());
    const auto font = field->getFont();
    float longest = 0.0f;
    for (const auto& line : lines)
        longest = juce::jmax (longest, font.getStringWidthFloat (line));
    ASSERT_GT (longest, (float) field->getWidth()) << "no line is longer than the field";

    EXPECT_GE ((float) field->getTextWidth(), longest);
    EXPECT_NEAR ((float) field->getTextHeight(), font.getHeight() * (float) lines.size(),
                 font.getHeight() * 2.0f);
    auto* viewport = textViewport();
    EXPECT_TRUE (viewport->isHorizontalScrollBarShown());
    // 1 << 20 lies far beyond the text, so the viewport stops at its furthest position, and the
    // right edge there has to reach the end of the longest line.
    viewport->setViewPosition (1 << 20, 0);
    EXPECT_GE ((float) viewport->getViewArea().getRight(), longest)
        << "the end of the longest line is reachable";
}

TEST_F (NoticesOverlay, AMissingOrForeignResourceLeavesTheFieldEmpty)
{
    static const char* names[] = {"THIRDPARTYNOTICES_txt"};
    static const char* right[] = {"THIRD-PARTY-NOTICES.txt"};
    static const char* foreign[] = {"OTHER-NOTICES.txt"};
    const auto found = [] (const char*, int& size) -> const char*
    {
        size = 5;
        return "hello";
    };
    const auto none = [] (const char*, int& size) -> const char*
    {
        size = 0;
        return nullptr;
    };
    // The original file name decides, not the resource name: the second case differs from the last
    // just in using foreign for right, and its text stays out. Even without a text the overlay
    // opens, with an empty field.
    const struct
    {
        const char* what;
        brmonotices::Overlay::TextSource source;
        const char* text;
    } cases[] = {
        {"no resources at all", {}, ""},
        {"made from another file", {names, foreign, 1, found}, ""},
        {"listed but without data", {names, right, 1, none}, ""},
        {"the notices", {names, right, 1, found}, "hello"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // This overlay is destroyed at the end of the round while its clean-up is still posted.
        // The call after the loop runs those messages, which must not touch the dead objects.
        brmonotices::Overlay other (c.source);
        host.addChildComponent (other);
        other.setBounds (host.getLocalBounds());
        other.open();
        EXPECT_TRUE (other.isVisible());
        auto* field = childOf<juce::TextEditor> (other);
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), c.text);
        other.dismiss();
        EXPECT_FALSE (other.isVisible());
    }
    runPostedMessages(); // the clean-ups of overlays that are gone do nothing
}

TEST_F (NoticesOverlay, MenuItemOpensTheOverlayOnlyWhileItExists)
{
    auto gone = std::make_unique<brmonotices::Overlay>();
    juce::PopupMenu menu;
    brmonotices::addMenuItem (menu, overlay);
    brmonotices::addMenuItem (menu, *gone);
    std::vector<const juce::PopupMenu::Item*> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (&it.getItem());
    ASSERT_EQ (items.size(), 2u);
    // The bytes e2 80 a6 are one character in UTF-8, so the text is 19 + 1 = 20 long; three full
    // stops would make it 22.
    EXPECT_EQ (items[0]->text, juce::String (juce::CharPointer_UTF8 ("Third-party notices\xe2\x80\xa6")));
    EXPECT_EQ (items[0]->text.length(), 20) << "one ellipsis character";
    EXPECT_TRUE (items[0]->isEnabled);

    ASSERT_TRUE (items[0]->action != nullptr);
    items[0]->action();
    EXPECT_TRUE (overlay.isVisible());
    ASSERT_NE (textView(), nullptr);

    // The item was made while its overlay lived and is called after the deletion, so the action
    // has to find out for itself that the overlay is gone.
    gone.reset();
    items[1]->action(); // its overlay is gone: nothing happens
    EXPECT_TRUE (overlay.isVisible());
}
} // namespace
