#include "CheckerFixture.h"

using namespace brevmoor::update;
using namespace updatetest;

using UpdateOverlay = CheckerFixture;

namespace
{
const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

struct Shown
{
    juce::String title, body, primary, secondary;
    bool notes, bar;
};

Shown shown (UpdateChecker::Overlay& o)
{
    const auto textIfVisible = [] (juce::Component& c, const juce::String& text)
    { return c.isVisible() ? text : juce::String ("<hidden>"); };
    return {textIfVisible (o.titleLabel, o.titleLabel.getText()),
            textIfVisible (o.bodyLabel, o.bodyLabel.getText()),
            textIfVisible (o.primaryButton, o.primaryButton.getButtonText()),
            textIfVisible (o.secondaryButton, o.secondaryButton.getButtonText()),
            o.notesEditor.isVisible(),
            o.bar.isVisible() && o.statusLabel.isVisible()};
}

void expectShown (UpdateChecker::Overlay& o, const Shown& expected)
{
    const auto s = shown (o);
    EXPECT_EQ (s.title, expected.title);
    EXPECT_EQ (s.body, expected.body);
    EXPECT_EQ (s.primary, expected.primary);
    EXPECT_EQ (s.secondary, expected.secondary);
    EXPECT_EQ (s.notes, expected.notes);
    EXPECT_EQ (s.bar, expected.bar);
}
} // namespace

// Walks every card of a real flow, checks what each shows, and paints each for a person to see.
TEST_F (UpdateOverlay, EveryCardShowsItsTextsAndButtons)
{
    const auto body = installerBytes (2345678);
    publish (listFor (body));
    serveInstaller (body);
    std::vector<juce::Image> pictures;
    const auto snap = [&] (const char* name)
    {
        const auto image = kittest::paint (window);
        kittest::writePicture (image, juce::String ("update-card-") + name);
        pictures.push_back (image.rescaled (480, 300));
    };

    checker->checkNow();
    auto& o = *checker->getOverlay();
    {
        SCOPED_TRACE ("checking");
        expectShown (o, {"Checking for updates" + ellipsis,
                         "Asking the Brevmoor update server for the latest version.", "<hidden>", "Cancel",
                         false, false});
        snap ("checking");
    }
    ASSERT_TRUE (waitFor (Card::available));
    {
        SCOPED_TRACE ("available");
        expectShown (o, {"Version 1.2.0 is available", "You have 1.0.0. What's new:", "Download and install",
                         "Later", true, false});
        EXPECT_EQ (o.notesEditor.getText(), "Fewer clicks.");
        EXPECT_TRUE (o.notesEditor.isReadOnly());
        snap ("available");
    }
    checker->primaryClicked();
    {
        SCOPED_TRACE ("downloading");
        expectShown (o, {"Downloading Halvane Dropout Effect 1.2.0" + ellipsis,
                         "You can keep working while it downloads.", "<hidden>", "Cancel", false, true});
        EXPECT_EQ (o.statusLabel.getText(), "0.0 of 2.3 MB");
        EXPECT_EQ (o.bar.value, 0.0);
        snap ("downloading");
    }
    ASSERT_TRUE (waitFor (Card::readyToInstall));
    EXPECT_EQ (o.statusLabel.getText(), "2.3 of 2.3 MB");
    EXPECT_EQ (o.bar.value, 1.0);
    {
        SCOPED_TRACE ("readyToInstall");
        expectShown (
            o, {"Close your DAW to finish",
                "The installer opens next. Save your session and quit your DAW (and any other app using "
                "Halvane Dropout Effect) before you click Install -- a plug-in that is in use cannot be "
                "replaced.",
                "Open the installer", "Later", false, false});
        snap ("ready");
    }
    checker->primaryClicked();
    {
        SCOPED_TRACE ("verifying");
        expectShown (o, {"Checking the download" + ellipsis, "Making sure it is exactly the signed release.",
                         "<hidden>", "<hidden>", false, true});
        EXPECT_EQ (o.statusLabel.getText(), "Checking size and checksum" + ellipsis);
        EXPECT_LT (o.bar.value, 0.0);
        // Escape does nothing while the download is checked.
        EXPECT_TRUE (o.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (checker->getCard(), Card::verifying);
        snap ("verifying");
    }
    ASSERT_TRUE (waitFor (Card::installerOpen));
    {
        SCOPED_TRACE ("installerOpen");
        expectShown (
            o, {"The installer is open",
                "Save your work, close your DAW, then follow the installer's steps. Halvane Dropout Effect "
                "1.2.0 is ready the next time you open your DAW.",
                "OK", "<hidden>", false, false});
        snap ("installer-open");
    }

    // A product the list does not name is "this plug-in".
    auto unnamed = goodPayload();
    unnamed["products"].erase ("HalvaneDropout");
    publish (unnamed);
    checker->dismiss();
    checker->checkNow();
    ASSERT_TRUE (waitFor (Card::upToDate));
    {
        SCOPED_TRACE ("upToDate");
        expectShown (o, {"You're up to date (1.0.0)", "There is no newer version of this plug-in.", "OK",
                         "<hidden>", false, false});
        snap ("up-to-date");
    }

    server.route ("/updates/manifest.json", {500, "", {}});
    checker->dismiss();
    checker->checkNow();
    ASSERT_TRUE (waitFor (Card::problem));
    {
        SCOPED_TRACE ("problem");
        expectShown (
            o, {"Couldn't check for updates",
                "The update server answered 500. Check your internet connection and try again, or get the "
                "latest version from the download page.",
                "Open download page", "Close", false, false});
        snap ("problem");
    }

    juce::Image sheet (juce::Image::ARGB, 2 * 480, 4 * 300, true);
    {
        juce::Graphics g (sheet);
        for (size_t i = 0; i < pictures.size(); ++i)
            g.drawImageAt (pictures[i], (int) (i % 2) * 480, (int) (i / 2) * 300);
    }
    kittest::writePicture (sheet, "update-cards");

    // The card is drawn: the dimmed backdrop around it, the card's own colour inside.
    const auto image = kittest::paint (window);
    const auto backdrop = image.getPixelAt (5, 5);
    const auto inside = image.getPixelAt (o.cardBounds.getX() + 12, o.cardBounds.getCentreY());
    EXPECT_NE (backdrop, inside);
    EXPECT_GT (backdrop.getAlpha(), 100);
}

TEST_F (UpdateOverlay, CardSizeFollowsTheWindow)
{
    const struct
    {
        int width, height, card;
    } cases[] = {{400, 600, 368}, {492, 600, 460}, {960, 600, 460}};
    checker->checkNow();
    auto& o = *checker->getOverlay();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        window.setSize (c.width, c.height);
        EXPECT_EQ (o.cardBounds.getWidth(), c.card);
        EXPECT_EQ (o.titleLabel.getWidth(), c.card - 44);
        EXPECT_EQ (o.cardBounds.getCentreX(), c.width / 2);
        // Cancel sits alone at the bottom right, inside the card's margin.
        EXPECT_EQ (o.secondaryButton.getRight(), o.cardBounds.getRight() - 22 - 10);
        EXPECT_EQ (o.secondaryButton.getBottom(), o.cardBounds.getBottom() - 22);
    }
    checker->dismiss();
}

TEST_F (UpdateOverlay, NotesGetWhatRoomIsLeftAndScroll)
{
    auto payload = listFor (installerBytes());
    juce::String notes;
    for (int i = 0; i < 60; ++i)
        notes << "Line " << i << " of the release notes.\n";
    payload["products"]["HalvaneDropout"]["notes"] = notes.toStdString();
    publish (payload);
    checker->checkNow();
    ASSERT_TRUE (waitFor (Card::available));
    auto& o = *checker->getOverlay();

    EXPECT_EQ (o.notesEditor.getHeight(), 140); // plenty of room: 150 less the gap
    EXPECT_GT (o.notesEditor.getTextHeight(), o.notesEditor.getHeight());
    EXPECT_EQ (o.primaryButton.getRight(), o.cardBounds.getRight() - 22);
    EXPECT_LT (o.secondaryButton.getRight(), o.primaryButton.getX());
    kittest::writePicture (kittest::paint (window), "update-card-long-notes");

    window.setSize (960, 220);
    EXPECT_EQ (o.notesEditor.getHeight(), 48);
    EXPECT_EQ (o.cardBounds.getHeight(), 220 - 32);
    checker->dismiss();
}

namespace
{
/** The most characters between two white-space characters. */
int longestWord (const juce::String& text)
{
    int longest = 0, run = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        longest = std::max (longest, run = juce::CharacterFunctions::isWhitespace (*p) ? 0 : run + 1);
    return longest;
}
} // namespace

// The notes box lays a word wider than a line out again for each line it fills: a word of 20,000
// letters in signed notes took the message thread 14 s. The card breaks such a word into lines.
TEST_F (UpdateOverlay, NotesWithAnEndlessWordAreBrokenIntoLinesAndCut)
{
    const auto word = juce::String::repeatedString ("x", 20000);
    const auto notes = "Fewer clicks. " + word + " The end.";
    auto payload = listFor (installerBytes());
    payload["products"]["HalvaneDropout"]["notes"] = notes.toStdString();
    publish (payload);
    checker->checkNow();
    ASSERT_TRUE (waitFor (Card::available));

    // Every letter up to the most the box is given is still there, in order.
    const auto shown = checker->getOverlay()->notesEditor.getText();
    EXPECT_EQ (longestWord (shown), kLongestNotesWord);
    EXPECT_TRUE (shown.removeCharacters ("\n") == notes.substring (0, kMostNotesCharacters) +
                                                      juce::String::charToString ((juce::juce_wchar) 0x2026));
    checker->dismiss();
}

TEST (UpdateNotes, LongWordsGoOnInNewLinesAndLongNotesAreCut)
{
    const auto x = [] (int n) { return juce::String::repeatedString ("x", n); };
    const auto e = [] (int n)
    { return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), n); };
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    const struct
    {
        const char* name;
        juce::String notes, shown;
    } cases[] = {
        {"ordinary notes", "Fewer clicks.\nLess noise.", "Fewer clicks.\nLess noise."},
        {"a word of the longest length", x (64), x (64)},
        {"a word one letter longer", x (65), x (64) + "\n" + x (1)},
        {"a word of three lines", x (64 * 3), x (64) + "\n" + x (64) + "\n" + x (64)},
        {"white space starts a new word", x (64) + "\t" + x (64) + "\n" + x (64),
         x (64) + "\t" + x (64) + "\n" + x (64)},
        {"letters are counted, not bytes", e (65), e (64) + "\n" + e (1)},
        {"the most notes", juce::String::repeatedString ("ab ", 3333) + "a",
         juce::String::repeatedString ("ab ", 3333) + "a"},
        {"one character more", juce::String::repeatedString ("ab ", 3333) + "ab",
         juce::String::repeatedString ("ab ", 3333) + "a" + ellipsis},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (notesForCard (c.notes), c.shown);
    }
}

TEST_F (UpdateOverlay, EmptyNotesSaySoAndKeysStopAtTheCard)
{
    auto payload = listFor (installerBytes());
    payload["products"]["HalvaneDropout"].erase ("notes");
    publish (payload);
    checker->checkNow();
    ASSERT_TRUE (waitFor (Card::available));
    auto& o = *checker->getOverlay();
    EXPECT_EQ (o.notesEditor.getText(), "(No release notes.)");

    EXPECT_TRUE (o.keyPressed (juce::KeyPress ('x')));
    EXPECT_TRUE (o.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (checker->getCard(), Card::available);
    EXPECT_TRUE (o.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (checker->getCard(), Card::hidden);
    EXPECT_FALSE (o.isVisible());

    // Escape also closes a card without a secondary button.
    publish (payload);
    makeChecker ("1.2.0");
    checker->checkNow();
    ASSERT_TRUE (waitFor (Card::upToDate));
    EXPECT_TRUE (checker->getOverlay()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (checker->getCard(), Card::hidden);
}
