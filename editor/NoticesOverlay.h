#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brmonotices
{
/** The licence notices of the libraries and typeface the plug-in uses, shown over the whole editor
    window on request: a dimmed backdrop, a centred panel with the title, the notices in a read-only
    scrolling field and a Close button. The editor keeps one as a hidden child covering its area; the
    children use the parent's look and feel. The field and its text exist only while the overlay is
    shown or has just been dismissed. While it is shown it keeps the keyboard from the widgets it
    covers. */
class Overlay : public juce::Component, private juce::FocusChangeListener
{
public:
    /** A resource table as the binary-data generator writes it; the overlay shows the first resource
        when it was made from "THIRD-PARTY-NOTICES.txt". */
    struct TextSource
    {
        const char* const* namedResourceList = nullptr;
        const char* const* originalFilenames = nullptr;
        int count = 0;
        const char* (*getNamedResource) (const char* name, int& size) = nullptr;
    };

    /** Reads its text from the embedded notices (BrmoNoticesData). */
    Overlay();
    /** Reads its text from `source` (another table, or none, stands for a missing resource). */
    explicit Overlay (TextSource source);
    ~Overlay() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** Builds the text field and button when they are absent (reading the text again), lays them
        out, shows the overlay above its siblings and takes keyboard focus. */
    void open();

    /** Hides the overlay at once; a moment later frees the field and button unless it was opened
        again in the meantime. */
    void dismiss();

    /** The panel for an overlay `width` by `height` pixels: 200..720 wide, 160..560 high, centred. */
    static juce::Rectangle<int> panelArea (int width, int height);

private:
    std::unique_ptr<juce::TextEditor> textView;
    std::unique_ptr<juce::TextButton> closeButton;

public:
    juce::Colour panelColour{0xff1c1e22};
    juce::Colour textColour{0xffe8e8e8};
    juce::Colour buttonColour{0xff3a78f2};
    juce::Colour fieldColour{0xff121417};

private:
    juce::String readText() const;
    void freeChildren();
    void globalFocusChanged (juce::Component* focused) override;

    TextSource source;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Overlay)
    JUCE_DECLARE_NON_COPYABLE (Overlay)
};

/** Appends "Third-party notices…" to `menu`; choosing it opens `overlay` while it still exists. */
void addMenuItem (juce::PopupMenu& menu, Overlay& overlay);
} // namespace brmonotices
