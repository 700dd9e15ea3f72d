#include "update/UpdateOverlay.h"

namespace brevmoor::update
{
namespace
{
using Card = UpdateChecker::Card;

const juce::String& ellipsis()
{
    static const juce::String e = juce::String::charToString ((juce::juce_wchar) 0x2026);
    return e;
}

struct CardTexts
{
    juce::String title, body, primary, secondary;
};
} // namespace

juce::String notesForCard (const juce::String& notes)
{
    // Room for every byte kept, a line break per word's worth and the ellipsis: the text then
    // grows in place, one character at a time.
    const auto bytes = juce::jmin (notes.getNumBytesAsUTF8(), (size_t) kMostNotesCharacters * 4);
    juce::String shown;
    shown.preallocateBytes (bytes + bytes / kLongestNotesWord + 8);
    int wordLength = 0;
    int count = 0;
    for (auto p = notes.getCharPointer(); !p.isEmpty(); ++p)
    {
        if (count++ == kMostNotesCharacters)
            return shown + ellipsis();
        const auto c = *p;
        // Words end where the notes box ends them: at white space, line breaks included.
        if (juce::CharacterFunctions::isWhitespace (c))
            wordLength = 0;
        else if (++wordLength > kLongestNotesWord)
        {
            shown += (juce::juce_wchar) '\n';
            wordLength = 1;
        }
        shown += c;
    }
    return shown;
}

//==============================================================================
UpdateChecker::Overlay::Bar::Bar()
{
    // Never shown: it only gives the look and feel's progress-bar drawing a bar to draw.
    addChildComponent (progressBar);
}

UpdateChecker::Overlay::Bar::~Bar() = default;

void UpdateChecker::Overlay::Bar::paint (juce::Graphics& g)
{
    if (value < 0.0 && isShowing() && !isTimerRunning())
        startTimerHz (30);
    const auto text = value >= 0.0 ? juce::String (juce::roundToInt (value * 100.0)) + "%" : juce::String();
    getLookAndFeel().drawProgressBar (g, progressBar, getWidth(), getHeight(), value, text);
}

void UpdateChecker::Overlay::Bar::resized()
{
    progressBar.setBounds (getLocalBounds());
}

void UpdateChecker::Overlay::Bar::timerCallback()
{
    if (value >= 0.0 || !isShowing())
        stopTimer();
    repaint();
}

//==============================================================================
UpdateChecker::Overlay::Overlay (UpdateChecker& owner)
    : checker (owner)
{
    titleLabel.setJustificationType (juce::Justification::topLeft);
    titleLabel.setFont (juce::Font (19.0f, juce::Font::bold));
    bodyLabel.setJustificationType (juce::Justification::topLeft);
    bodyLabel.setFont (juce::Font (14.5f));
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setFont (juce::Font (13.0f));

    notesEditor.setMultiLine (true, true);
    notesEditor.setReadOnly (true);
    notesEditor.setScrollbarsShown (true);
    notesEditor.setCaretVisible (false);
    notesEditor.setFont (juce::Font (14.0f));

    primaryButton.setComponentID ("primary");
    primaryButton.onClick = [this] { checker.primaryClicked(); };
    secondaryButton.setComponentID ("secondary");
    secondaryButton.onClick = [this] { checker.dismiss(); };
    for (auto* b : {&primaryButton, &secondaryButton})
    {
        b->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        b->setWantsKeyboardFocus (true);
    }

    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);

    for (auto* c : std::initializer_list<juce::Component*>{&titleLabel, &bodyLabel, &notesEditor, &bar,
                                                           &statusLabel, &primaryButton, &secondaryButton})
        addChildComponent (c);
}

UpdateChecker::Overlay::~Overlay() = default;

void UpdateChecker::Overlay::configure()
{
    const auto& shownRelease = checker.release;
    const auto name = shownRelease.name.isNotEmpty() ? shownRelease.name : juce::String ("this plug-in");
    const auto ver = shownRelease.version.toString();
    const auto& cur = checker.currentVersion;

    CardTexts t;
    switch (checker.card)
    {
        case Card::checking:
            t = {"Checking for updates" + ellipsis(),
                 "Asking the Brevmoor update server for the latest version.",
                 {},
                 "Cancel"};
            break;
        case Card::upToDate:
            t = {"You're up to date (" + cur + ")", "There is no newer version of " + name + ".", "OK", {}};
            break;
        case Card::available:
            t = {"Version " + ver + " is available",
                 "You have " + cur + ". What's new:", "Download and install", "Later"};
            break;
        case Card::downloading:
            t = {"Downloading " + name + " " + ver + ellipsis(),
                 "You can keep working while it downloads.",
                 {},
                 "Cancel"};
            break;
        case Card::verifying:
            t = {"Checking the download" + ellipsis(),
                 "Making sure it is exactly the signed release.",
                 {},
                 {}};
            break;
        case Card::readyToInstall:
            t = {"Close your DAW to finish",
                 "The installer opens next. Save your session and quit your DAW (and any other app using " +
                     name + ") before you click Install -- a plug-in that is in use cannot be replaced.",
                 "Open the installer", "Later"};
            break;
        case Card::installerOpen:
            t = {"The installer is open",
                 "Save your work, close your DAW, then follow the installer's steps. " + name + " " + ver +
                     " is ready the next time you open your DAW.",
                 "OK",
                 {}};
            break;
        case Card::problem:
            t = {checker.problemTitle, checker.problemBody, "Open download page", "Close"};
            break;
        case Card::hidden:
            break;
    }

    titleLabel.setText (t.title, juce::dontSendNotification);
    bodyLabel.setText (t.body, juce::dontSendNotification);
    notesEditor.setText (shownRelease.notes.isNotEmpty() ? notesForCard (shownRelease.notes)
                                                         : juce::String ("(No release notes.)"),
                         false);
    primaryButton.setButtonText (t.primary);
    secondaryButton.setButtonText (t.secondary);

    const bool busyBar = checker.card == Card::downloading || checker.card == Card::verifying;
    titleLabel.setVisible (t.title.isNotEmpty());
    bodyLabel.setVisible (t.body.isNotEmpty());
    notesEditor.setVisible (checker.card == Card::available);
    bar.setVisible (busyBar);
    statusLabel.setVisible (busyBar);
    primaryButton.setVisible (t.primary.isNotEmpty());
    secondaryButton.setVisible (t.secondary.isNotEmpty());

    refreshProgress();
    resized();
    repaint();

    if (isShowing())
    {
        if (primaryButton.isVisible())
            primaryButton.grabKeyboardFocus();
        else
            grabKeyboardFocus();
    }
}

void UpdateChecker::Overlay::focusGained (FocusChangeType)
{
    if (primaryButton.isVisible())
        primaryButton.grabKeyboardFocus();
}

void UpdateChecker::Overlay::refreshProgress()
{
    if (checker.card == Card::verifying)
    {
        bar.value = -1.0;
        statusLabel.setText ("Checking size and checksum" + ellipsis(), juce::dontSendNotification);
    }
    else
    {
        bar.value = checker.progress;
        statusLabel.setText (juce::String ((double) checker.bytesDone / 1000000.0, 1) + " of " +
                                 juce::String ((double) checker.installer.size / 1000000.0, 1) + " MB",
                             juce::dontSendNotification);
    }
    bar.repaint();
}

int UpdateChecker::Overlay::labelHeight (juce::Label& label, int width)
{
    if (!label.isVisible())
        return 0;
    // Measured in the font the look and feel draws it in, so the text fits what is drawn.
    juce::AttributedString text;
    text.append (label.getText(), getLookAndFeel().getLabelFont (label));
    text.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (text, (float) width);
    return (int) std::ceil (layout.getHeight()) + 4;
}

void UpdateChecker::Overlay::resized()
{
    const int cw = std::min (getWidth(), 492) - 32;
    const int tw = cw - 44;
    const int titleH = labelHeight (titleLabel, tw);
    const int bodyH = labelHeight (bodyLabel, tw);
    const bool buttons = primaryButton.isVisible() || secondaryButton.isVisible();
    const int fixed =
        titleH + (bodyH > 0 ? 8 + bodyH : 0) + (buttons ? 54 : 0) + (bar.isVisible() ? 56 : 0) + 44;

    const int maxH = getHeight() - 32;
    int notesH = 0;
    if (notesEditor.isVisible())
    {
        const int room = maxH - fixed;
        notesH = room >= 58 ? std::min (room, 150) - 10 : 48;
    }
    const int ch = std::min (fixed + (notesH > 0 ? notesH + 10 : 0), maxH);

    cardBounds = {getWidth() / 2 - cw / 2, getHeight() / 2 - ch / 2, cw, ch};

    const auto inner = cardBounds.reduced (22);
    auto area = inner;
    titleLabel.setBounds (area.removeFromTop (titleH));
    if (bodyH > 0)
    {
        area.removeFromTop (8);
        bodyLabel.setBounds (area.removeFromTop (bodyH));
    }
    if (notesH > 0)
    {
        area.removeFromTop (10);
        notesEditor.setBounds (area.removeFromTop (notesH));
    }
    if (bar.isVisible())
    {
        area.removeFromTop (14);
        bar.setBounds (area.removeFromTop (18));
        area.removeFromTop (6);
        statusLabel.setBounds (area.removeFromTop (18));
    }

    if (buttons)
    {
        auto rest = inner;
        auto row = rest.removeFromBottom (34);
        const auto widthFor = [&] (juce::TextButton& b)
        { return std::min (std::max (b.getBestWidthForHeight (34), 72) + 24, row.getWidth()); };
        if (primaryButton.isVisible())
            primaryButton.setBounds (row.removeFromRight (widthFor (primaryButton)));
        if (secondaryButton.isVisible())
        {
            row.removeFromRight (10);
            secondaryButton.setBounds (row.removeFromRight (widthFor (secondaryButton)));
        }
    }
}

void UpdateChecker::Overlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.55f));
    const auto bg = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    g.setColour (bg);
    g.fillRoundedRectangle (cardBounds.toFloat(), 10.0f);
    g.setColour (bg.contrasting (0.18f));
    g.drawRoundedRectangle (cardBounds.toFloat().reduced (0.5f), 10.0f, 1.0f);
}

bool UpdateChecker::Overlay::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (secondaryButton.isVisible() || checker.card != Card::verifying)
            checker.dismiss();
    }
    return true;
}
} // namespace brevmoor::update
