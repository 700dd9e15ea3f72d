#pragma once

#include "update/UpdateChecker.h"

namespace brevmoor::update
{
/** The checker's view: dims the whole parent and shows one centred card for the checker's
    current card, with a title, a body, the release notes, a progress bar and up to two buttons.
    Swallows every click and key so nothing reaches the window beneath. */
class UpdateChecker::Overlay : public juce::Component
{
public:
    /** A progress bar in the look and feel's drawing; a negative value is indeterminate and
        animates at 30 Hz while it shows. */
    class Bar : public juce::Component, private juce::Timer
    {
    public:
        Bar();
        ~Bar() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** 0 to 1, or negative for indeterminate. */
        double value = 0.0;

    private:
        void timerCallback() override;

        juce::ProgressBar progressBar{value};
    };

    explicit Overlay (UpdateChecker& owner);
    ~Overlay() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    /** Passes the keyboard on to the primary button while it shows. */
    void focusGained (FocusChangeType cause) override;

    /** Texts, visibility, progress, layout and focus for the checker's card. */
    void configure();
    /** The bar's value and the status line, from the checker's progress. */
    void refreshProgress();

    UpdateChecker& checker;
    juce::Label titleLabel;
    juce::Label bodyLabel;
    juce::Label statusLabel;
    juce::TextEditor notesEditor;
    Bar bar;
    juce::TextButton primaryButton;
    juce::TextButton secondaryButton;
    /** The card, in the overlay's coordinates. */
    juce::Rectangle<int> cardBounds;

private:
    int labelHeight (juce::Label& label, int width);

    JUCE_DECLARE_NON_COPYABLE (Overlay)
};

/** The longest word the notes box is given, in characters; a longer one goes on in a new line. */
constexpr int kLongestNotesWord = 64;
/** The most characters of release notes the notes box is given; more end in an ellipsis. */
constexpr int kMostNotesCharacters = 10000;

/** Release notes as the card shows them. The notes box lays a word wider than a line out again
    for every line it fills, a cost that grows with the square of the word's length, and a signed
    list may carry some 785,000 letters without a break: longer words go on in new lines of
    `kLongestNotesWord` characters, and the notes end after `kMostNotesCharacters` in an ellipsis. */
juce::String notesForCard (const juce::String& notes);
} // namespace brevmoor::update
