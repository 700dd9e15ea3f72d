#include "editor/NoticesOverlay.h"

namespace brmonotices
{
Overlay::Overlay() = default;
Overlay::~Overlay() = default;

void Overlay::open()
{
    setVisible (true);
    toFront (true);
}

void Overlay::dismiss()
{
    setVisible (false);
}

void addMenuItem (juce::PopupMenu& menu, Overlay& overlay)
{
    juce::Component::SafePointer<Overlay> target (&overlay);
    menu.addItem (juce::String::fromUTF8 ("Third-party notices\xe2\x80\xa6"),
                  [target]
                  {
                      if (target != nullptr)
                          target->open();
                  });
}
} // namespace brmonotices
