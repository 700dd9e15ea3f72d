#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brevmoor::update
{
/** Finds, downloads, verifies and opens a newer installer of the plug-in, on request only.
    Message thread; owned by the editor for the editor's whole life. */
class UpdateChecker : public juce::ComponentListener
{
public:
    /** `parent` is the window the checker's cards cover; a null `lookAndFeel` lets the cards
        inherit the parent's. Starts nothing. */
    UpdateChecker (const juce::String& productId, const juce::String& version, juce::Component& parent,
                   juce::LookAndFeel* lookAndFeel);
    ~UpdateChecker() override;

    /** Starts a check of the signed update list. */
    void checkNow();

private:
    juce::String productKey;
    juce::String currentVersion;
    juce::Component& parent;
    juce::LookAndFeel* lookAndFeel = nullptr;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
} // namespace brevmoor::update
