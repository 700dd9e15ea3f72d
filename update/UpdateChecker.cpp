#include "update/UpdateChecker.h"

namespace brevmoor::update
{
UpdateChecker::UpdateChecker (const juce::String& productId, const juce::String& version, juce::Component& parentToCover,
                              juce::LookAndFeel* lookAndFeelToUse)
    : productKey (productId), currentVersion (version), parent (parentToCover), lookAndFeel (lookAndFeelToUse)
{
    parent.addComponentListener (this);
}

UpdateChecker::~UpdateChecker()
{
    parent.removeComponentListener (this);
}

void UpdateChecker::checkNow() {}
} // namespace brevmoor::update
