#include "editor/NoticesOverlay.h"

#include <BrmoNoticesData.h>

#include <cstring>

namespace brmonotices
{
namespace
{
const char* const noticesFileName = "THIRD-PARTY-NOTICES.txt";
const char* const title = "Third-party notices";

Overlay::TextSource embeddedNotices()
{
    return {BrmoNoticesData::namedResourceList, BrmoNoticesData::originalFilenames,
            BrmoNoticesData::namedResourceListSize, &BrmoNoticesData::getNamedResource};
}

/** Whether `c` holds `overlay` or lies in a sibling drawn beneath it. */
bool isBeneath (const juce::Component& overlay, const juce::Component& c)
{
    const auto* parent = overlay.getParentComponent();
    if (parent == nullptr)
        return false;
    if (c.isParentOf (&overlay))
        return true;
    const auto* branch = &c;
    while (branch != nullptr && branch->getParentComponent() != parent)
        branch = branch->getParentComponent();
    return branch != nullptr && branch != &overlay &&
           parent->getIndexOfChildComponent (branch) < parent->getIndexOfChildComponent (&overlay);
}
} // namespace

Overlay::Overlay()
    : Overlay (embeddedNotices())
{
}

Overlay::Overlay (TextSource textSource)
    : source (textSource)
{
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

Overlay::~Overlay()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    closeButton.reset();
    textView.reset();
}

juce::Rectangle<int> Overlay::panelArea (int width, int height)
{
    const auto pw = juce::jlimit (240, 760, width) - 40;
    const auto ph = juce::jlimit (200, 600, height) - 40;
    // Integer division truncates towards zero, also when the panel is wider than the overlay.
    return {(width - pw) / 2, (height - ph) / 2, pw, ph};
}

void Overlay::mouseDown (const juce::MouseEvent& event)
{
    if (!panelArea (getWidth(), getHeight()).contains (event.getPosition()))
        dismiss();
}

void Overlay::paint (juce::Graphics& g)
{
    const auto panel = panelArea (getWidth(), getHeight());
    g.fillAll (juce::Colours::black.withAlpha (0.55f));
    g.setColour (panelColour);
    g.fillRoundedRectangle (panel.toFloat(), 8.0f);
    g.setColour (textColour);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText (title, panel.getX() + 16, panel.getY(), panel.getWidth() - 32,
                juce::jmin (panel.getHeight(), 40), juce::Justification::centredLeft, true);
}

bool Overlay::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown())
        return false;
    dismiss();
    return true;
}

void Overlay::resized()
{
    if (textView == nullptr || closeButton == nullptr)
        return;
    const auto panel = panelArea (getWidth(), getHeight());
    closeButton->setBounds (panel.getRight() - 112, panel.getBottom() - 46, 96, 28);
    textView->setBounds (panel.getX() + 16, panel.getY() + 44, panel.getWidth() - 32,
                         panel.getHeight() - 100);
}

void Overlay::open()
{
    if (textView == nullptr)
    {
        textView = std::make_unique<juce::TextEditor>();
        textView->setMultiLine (true, false); // long lines scroll sideways, nothing wraps
        textView->setReadOnly (true);
        textView->setCaretVisible (false);
        textView->setScrollbarsShown (true);
        textView->setColour (juce::TextEditor::backgroundColourId, fieldColour);
        textView->setColour (juce::TextEditor::textColourId, textColour);
        textView->setColour (juce::TextEditor::outlineColourId, textColour.withAlpha (0.2f));
        textView->setColour (juce::TextEditor::focusedOutlineColourId, textColour.withAlpha (0.2f));
        textView->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));
        textView->setText (readText(), false);
        textView->moveCaretToTop (false);
        addAndMakeVisible (*textView);

        closeButton = std::make_unique<juce::TextButton> ("Close");
        closeButton->setColour (juce::TextButton::buttonColourId, buttonColour);
        closeButton->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        closeButton->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        closeButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        closeButton->onClick = [this] { dismiss(); };
        addAndMakeVisible (*closeButton);
    }
    resized();
    setVisible (true);
    toFront (true);
}

void Overlay::dismiss()
{
    setVisible (false);
    // Deferred: the Close button's own click handler may be what called this.
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<Overlay> (this)]
        {
            if (auto* overlay = weak.get(); overlay != nullptr && !overlay->isVisible())
                overlay->freeChildren();
        });
}

void Overlay::globalFocusChanged (juce::Component* focused)
{
    // When the window gets the keyboard back from the menu that opened this overlay, the framework
    // hands it to the widget that had it last, even after open() took it. Hidden beneath the scrim,
    // that widget would take Escape and the arrow keys meant for the notices.
    if (focused != nullptr && isShowing() && isBeneath (*this, *focused))
        grabKeyboardFocus();
}

void Overlay::freeChildren()
{
    textView.reset();
    closeButton.reset();
}

juce::String Overlay::readText() const
{
    if (source.count < 1 || source.originalFilenames == nullptr || source.namedResourceList == nullptr ||
        source.getNamedResource == nullptr || source.originalFilenames[0] == nullptr ||
        std::strcmp (source.originalFilenames[0], noticesFileName) != 0)
        return {};
    int size = 0;
    const auto* data = source.getNamedResource (source.namedResourceList[0], size);
    return data != nullptr && size > 0 ? juce::String::fromUTF8 (data, size) : juce::String();
}

void addMenuItem (juce::PopupMenu& menu, Overlay& overlay)
{
    menu.addItem (juce::String::fromUTF8 ("Third-party notices\xe2\x80\xa6"),
                  [weak = juce::WeakReference<Overlay> (&overlay)]
                  {
                      if (auto* target = weak.get())
                          target->open();
                  });
}
} // namespace brmonotices
