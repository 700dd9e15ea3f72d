#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brmonotices
{
/** The licence notices of the libraries and typeface the plug-in uses, shown over the whole editor
    window on request. The editor keeps one as a hidden child covering its area. */
class Overlay : public juce::Component
{
public:
    Overlay();
    ~Overlay() override;

    /** Shows the overlay above its siblings and takes keyboard focus. */
    void open();

    /** Hides the overlay. */
    void dismiss();

    juce::Colour panelColour { 0xff1c1e22 };
    juce::Colour textColour { 0xffe8e8e8 };
    juce::Colour buttonColour { 0xff3a78f2 };
    juce::Colour fieldColour { 0xff121417 };

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Overlay)
    JUCE_DECLARE_NON_COPYABLE (Overlay)
};

/** Appends "Third-party notices…" to `menu`; choosing it opens `overlay` while it still exists. */
void addMenuItem (juce::PopupMenu& menu, Overlay& overlay);
} // namespace brmonotices
