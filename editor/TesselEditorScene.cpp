#include "editor/TesselEditor.h"

TesselEditor::Content::Content (TesselEditor& owner)
    : editor (&owner)
{
}

TesselEditor::Cached& TesselEditor::cacheFor (float)
{
    return cached;
}

void TesselEditor::drawScene (juce::Graphics& g) const
{
    g.fillAll (juce::Colours::black);
}

juce::Image TesselEditor::composite (juce::Rectangle<float>,
                                     const std::function<void (juce::Graphics&)>&) const
{
    return {};
}

void TesselEditor::blitComposite (juce::Graphics&, const juce::Image&, juce::Rectangle<float>) const {}

const juce::Image& TesselEditor::satComposite (int)
{
    return cached.composites[0];
}

const juce::Image& TesselEditor::noiseComposite (int, int)
{
    return cached.composites[0];
}

const juce::Image& TesselEditor::logoComposite (int)
{
    return cached.composites[0];
}

tessel::Layout TesselEditor::Content::layout() const
{
    return {};
}

void TesselEditor::Content::paint (juce::Graphics& g)
{
    editor->drawScene (g);
}
