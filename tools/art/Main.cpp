#include "tools/art/Art.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
juce::Typeface::Ptr loadFace (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return {};
    return juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
}

bool write (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.93f);
    auto& format = file.hasFileExtension ("jpg") ? static_cast<juce::ImageFileFormat&> (jpeg)
                                                 : static_cast<juce::ImageFileFormat&> (png);
    const auto ok = out.openedOk() && format.writeImageToStream (image, out);
    std::cout << file.getFileName() << " " << image.getWidth() << " x " << image.getHeight()
              << (ok ? "" : " FAILED") << "\n";
    return ok;
}

/** The pictures as the window puts them together, for a person to judge. */
juce::Image mockup (const juce::Image& scene, const juce::Image& light, const juce::Image& logo,
                    const juce::Image& wordmark, float s)
{
    juce::Image canvas (juce::Image::RGB, juce::roundToInt (960 * s), juce::roundToInt (600 * s), true);
    juce::Graphics g (canvas);
    g.addTransform (juce::AffineTransform::scale (s));
    g.fillAll (juce::Colours::black);
    g.drawImage (scene, {0.0f, 40.0f, 960.0f, 504.0f});
    g.setOpacity (0.85f);
    g.drawImage (light, {280.0f, 36.0f, 400.0f, 104.0f});
    g.setOpacity (1.0f);
    g.drawImage (logo, {300.0f, 52.0f, 360.0f, 72.0f});
    g.drawImage (wordmark,
                 {24.0f, 8.0f, 10.0f * (float) wordmark.getWidth() / (float) wordmark.getHeight(), 10.0f});
    g.setColour (juce::Colour (0x805cc8ff));
    for (auto [cx, cy, d] : {std::tuple{168.0f, 304.0f, 152.0f},
                             {792.0f, 304.0f, 152.0f},
                             {168.0f, 470.0f, 66.0f},
                             {720.0f, 470.0f, 66.0f},
                             {864.0f, 470.0f, 66.0f}})
        g.drawEllipse (cx - d / 2, cy - d / 2, d, d, 1.0f);
    g.drawRect (juce::Rectangle<float> (409.0f, 206.0f, 222.0f, 142.0f), 1.0f);
    return canvas;
}

int run (const juce::StringArray& args)
{
    const auto root = juce::File::getCurrentWorkingDirectory();
    const auto resources = args.size() > 0 ? root.getChildFile (args[0])
                                           : juce::File (HLVD_SOURCE_DIR).getChildFile ("resources");
    const auto preview =
        args.size() > 2 && args[1] == "--preview" ? root.getChildFile (args[2]) : juce::File();
    const auto fonts = resources.getChildFile ("fonts");
    const auto images = resources.getChildFile ("images");

    const hlvdart::Faces faces{loadFace (fonts.getChildFile ("DMSans-Regular.ttf")),
                               loadFace (fonts.getChildFile ("DMSans-Bold.ttf"))};
    if (faces.regular == nullptr || faces.bold == nullptr)
    {
        std::cerr << "hlvd-art: the DM Sans fonts are missing in " << fonts.getFullPathName()
                  << "; run tools/fetch-fonts.sh\n";
        return 1;
    }
    if (!images.createDirectory())
    {
        std::cerr << "hlvd-art: cannot create " << images.getFullPathName() << "\n";
        return 1;
    }

    const auto scene1 = hlvdart::drawScene (1.0f), scene2 = hlvdart::drawScene (2.0f);
    const auto logo1 = hlvdart::drawLogo (faces, 1.0f), logo2 = hlvdart::drawLogo (faces, 2.0f);
    const auto light1 = hlvdart::drawLight (1.0f), light2 = hlvdart::drawLight (2.0f);
    const auto wordmark = hlvdart::drawWordmark (faces);

    bool ok = write (scene1, images.getChildFile ("scene@1x.jpg"));
    ok = write (scene2, images.getChildFile ("scene@2x.jpg")) && ok;
    ok = write (logo1, images.getChildFile ("halv-logo@1x.png")) && ok;
    ok = write (logo2, images.getChildFile ("halv-logo@2x.png")) && ok;
    ok = write (light1, images.getChildFile ("halv-light@1x.png")) && ok;
    ok = write (light2, images.getChildFile ("halv-light@2x.png")) && ok;
    ok = write (wordmark, images.getChildFile ("brevmoor-wordmark-white.png")) && ok;

    if (preview != juce::File())
    {
        preview.createDirectory();
        write (scene1, preview.getChildFile ("scene@1x.png"));
        write (mockup (scene1, light1, logo1, wordmark, 1.0f), preview.getChildFile ("mockup@1x.png"));
        write (mockup (scene2, light2, logo2, wordmark, 2.0f), preview.getChildFile ("mockup@2x.png"));
    }
    return ok ? 0 : 1;
}
} // namespace

// hlvd-art [resources-folder [--preview folder]]: draws the editor's images into
// <resources>/images from the fonts in <resources>/fonts.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    return run (args);
}
