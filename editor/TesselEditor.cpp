#include "editor/TesselEditor.h"

#include "kit/Palette.h"
#include "plugin/Parameters.h"

#include <HLVDBinaryData.h>

#if JUCE_LINUX || JUCE_BSD
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace
{
using tesselkit::KnobSize;

/** The embedded resource with this file name; the order is the lookup order. */
const char* resource (const juce::String& name, int& size)
{
    struct Entry
    {
        const char* fileName;
        const char* data;
        int size;
    };
    static const Entry entries[] = {
        {"scene@1x.jpg", HLVDBinaryData::scene1x_jpg, HLVDBinaryData::scene1x_jpgSize},
        {"scene@2x.jpg", HLVDBinaryData::scene2x_jpg, HLVDBinaryData::scene2x_jpgSize},
        {"halv-light@1x.png", HLVDBinaryData::halvlight1x_png, HLVDBinaryData::halvlight1x_pngSize},
        {"halv-light@2x.png", HLVDBinaryData::halvlight2x_png, HLVDBinaryData::halvlight2x_pngSize},
        {"halv-logo@1x.png", HLVDBinaryData::halvlogo1x_png, HLVDBinaryData::halvlogo1x_pngSize},
        {"halv-logo@2x.png", HLVDBinaryData::halvlogo2x_png, HLVDBinaryData::halvlogo2x_pngSize},
        {"DMSans-Regular.ttf", HLVDBinaryData::DMSansRegular_ttf, HLVDBinaryData::DMSansRegular_ttfSize},
        {"DMSans-Bold.ttf", HLVDBinaryData::DMSansBold_ttf, HLVDBinaryData::DMSansBold_ttfSize},
        {"brevmoor-wordmark-white.png", HLVDBinaryData::brevmoorwordmarkwhite_png,
         HLVDBinaryData::brevmoorwordmarkwhite_pngSize},
    };
    for (const auto& e : entries)
    {
        if (name == e.fileName)
        {
            size = e.size;
            return e.data;
        }
    }
    size = 0;
    return nullptr;
}

/** Whether the platform can make a typeface of these bytes. */
bool readableFont (const char* data, int size)
{
#if JUCE_LINUX || JUCE_BSD
    // The framework's FreeType wrapper dereferences the face that FreeType refused to make (and the
    // first character map of one that has none), so such bytes would end the host: try them first.
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;
    FT_Face face = nullptr;
    auto ok = false;
    if (FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (data), size, 0, &face) == 0)
    {
        ok = face->num_charmaps > 0;
        FT_Done_Face (face);
    }
    FT_Done_FreeType (library);
    return ok;
#else
    return data != nullptr && size > 0;
#endif
}

/** A tooltip text: the heading, and the body on the next line when there is one. */
juce::String tip (const juce::String& heading, const juce::String& body)
{
    return body.isEmpty() ? heading : heading + "\n" + body;
}

juce::String percent (double v)
{
    return HLVDParams::percentText ((float) v);
}

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "HalvaneDropout";
    options.filenameSuffix = ".settings";
    options.folderName = "Brevmoor";
    options.osxLibrarySubFolder = "Application Support";
    options.millisecondsBeforeSaving = 400;
    return options;
}

std::unique_ptr<juce::PropertiesFile> openSettingsFile()
{
    const auto options = settingsOptions();
#if JUCE_LINUX || JUCE_BSD
    // The framework would put the file in the home folder itself; on Linux the application-support
    // folder is ~/.config.
    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile (options.folderName)
                          .getChildFile (options.applicationName + options.filenameSuffix);
    return std::make_unique<juce::PropertiesFile> (file, options);
#else
    return std::make_unique<juce::PropertiesFile> (options);
#endif
}
} // namespace

TesselEditor::Environment TesselEditor::defaultEnvironment()
{
    Environment e;
    e.resource = resource;
    e.display = [] (const juce::Component& editor) -> std::optional<juce::Displays::Display>
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* d = editor.isShowing() ? displays.getDisplayForRect (editor.getScreenBounds())
                                           : displays.getPrimaryDisplay();
        if (d == nullptr)
            return std::nullopt;
        return *d;
    };
    e.showMenu = [] (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                     std::function<void (int)> done) { menu.showMenuAsync (options, std::move (done)); };
    e.runChooser = [] (juce::FileChooser& dialog, const ChooserRequest& request,
                       std::function<void (const juce::File&)> done)
    {
        dialog.launchAsync (request.flags, [done = std::move (done)] (const juce::FileChooser& answered)
                            { done (answered.getResult()); });
    };
    e.openPage = [] (const juce::URL& page) { return page.launchInDefaultBrowser(); };
    e.openFolder = [] (const juce::File& folder)
    {
#if JUCE_LINUX || JUCE_BSD
        // The framework would hand the path to a shell; an argument list keeps the folder's name
        // out of any command.
        juce::ChildProcess manager;
        manager.start (juce::StringArray{"xdg-open", folder.getFullPathName()}, 0);
#else
        folder.startAsProcess();
#endif
    };
    return e;
}

TesselEditor::TesselEditor (HLVDProcessor& p)
    : TesselEditor (p, defaultEnvironment())
{
}

TesselEditor::TesselEditor (HLVDProcessor& p, Environment env)
    : juce::AudioProcessorEditor (p)
    , processor (p)
    , environment (std::move (env))
    , content (*this)
    , menuKey (fonts, "Menu", tessel::Icon::menu, {})
    , saveKey (fonts, "Save", tessel::Icon::save, {})
    , prevKey (fonts, "Previous preset", tessel::Icon::previous, {})
    , nextKey (fonts, "Next preset", tessel::Icon::next, {})
    , aKey (fonts, "A", tessel::Icon::none, "A")
    , bKey (fonts, "B", tessel::Icon::none, "B")
    , copyKey (fonts, "A>B", tessel::Icon::none, "A>B")
    , undoKey (fonts, "Undo", tessel::Icon::undo, {})
    , redoKey (fonts, "Redo", tessel::Icon::redo, {})
    , settingsKey (fonts, "Settings", tessel::Icon::settings, {})
    , helpKey (fonts, "Help", tessel::Icon::help, {})
    , presetField (fonts)
    , gridKeys (kitFonts, finish, HLVDParams::gridNames(), tessel::palette().accent)
    , triggerKey (kitFonts, finish, "Trigger", "TRIGGER", tessel::palette().accent, false)
    , stereoKey (kitFonts, finish, "Stereo", "STEREO", tessel::palette().accent, true)
    , inMeter (fonts, "IN")
    , outMeter (fonts, "OUT")
    , engageKey (fonts)
    , tooltipWindow (this, 700)
    , updateChecker ("HalvaneDropout", "1.0.0", *this, nullptr)
{
    const auto typeface = [this] (const char* name) -> juce::Typeface::Ptr
    {
        int size = 0;
        const auto* data = environment.resource (name, size);
        if (data == nullptr || !readableFont (data, size))
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    };
    fonts.regular = typeface ("DMSans-Regular.ttf");
    fonts.bold = typeface ("DMSans-Bold.ttf");
    kitFonts.regular = fonts.regular;
    kitFonts.bold = fonts.bold;

    const auto image = [this] (const char* name)
    {
        int size = 0;
        const auto* data = environment.resource (name, size);
        // Decoded for this window, not through juce::ImageCache: the cache's timer outlives the window
        // and is destroyed when the host unloads the plug-in, on the host's thread, racing the
        // plug-in's message thread that calls it.
        return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
    };
    scene1x = image ("scene@1x.jpg");
    scene2x = image ("scene@2x.jpg");
    wordmark = image ("brevmoor-wordmark-white.png");
    logo1x = image ("halv-logo@1x.png");
    logo2x = image ("halv-logo@2x.png");
    light1x = image ("halv-light@1x.png");
    light2x = image ("halv-light@2x.png");

    lookAndFeel = std::make_unique<tessel::LookAndFeel> (fonts);
    setLookAndFeel (lookAndFeel.get());
    tooltipWindow.setLookAndFeel (lookAndFeel.get());
    // Its corners are rounded: the window beneath must paint there, or they keep an old frame.
    tooltipWindow.setOpaque (false);

    addAndMakeVisible (content);
    content.setBounds (0, 0, 960, 600);
    content.setOpaque (true);

    makeKnob (chanceKnob, "chance", KnobSize::large, "Chance", 152.0f, {168.0f, 304.0f},
              "How often the signal drops out. 0 to 100 %.");
    makeKnob (lengthKnob, "length", KnobSize::large, "Length", 152.0f, {792.0f, 304.0f},
              "How long each dropout lasts, varied by half either way so no two are alike. 20 ms to 1 s.");
    makeKnob (damageKnob, "damage", KnobSize::medium, "Damage", 66.0f, {168.0f, 470.0f},
              "The line around the dropouts, from clean to a crackling phone line with static. 0 to 100 %.");
    makeKnob (typeKnob, "type", KnobSize::medium, "Type", 66.0f, {720.0f, 470.0f},
              "What fills a dropout: silence, a stutter of the last moment, a bit crush, a tape warble, "
              "static, or a tape dropout's dull dip.");
    makeKnob (noiseKnob, "noise", KnobSize::medium, "Noise", 66.0f, {864.0f, 470.0f},
              "The noise a real signal makes as it drops, following TYPE: radio squelch, codec garbage, "
              "skip clicks, static crashes, tape hiss. 0 to 100 %.");
    makeKnob (mixKnob, "mix", KnobSize::small, "Mix", 24.0f, {208.0f, 572.0f},
              "The effect against your dry signal. 0 to 100 %.");
    makeKnob (seedKnob, "seed", KnobSize::small, "Seed", 24.0f, {682.0f, 572.0f},
              "Which pattern of dropouts. The same seed drops in the same places every time. 1 to 9999.");

    const auto endLabels = [] (hlvdkit::DropoutKnob& knob, const char* low, const char* high)
    {
        knob.knobTexts.minLabel = low;
        knob.knobTexts.maxLabel = high;
    };
    chanceKnob->valueText = percent;
    endLabels (*chanceKnob, "0 %", "100 %");
    lengthKnob->valueText = [] (double v) { return HLVDParams::lengthText ((float) v); };
    endLabels (*lengthKnob, "20 MS", "1 S");
    damageKnob->valueText = percent;
    endLabels (*damageKnob, "0 %", "100 %");
    typeKnob->valueText = [] (double v)
    {
        const auto& names = HLVDParams::typeNames();
        return names[juce::jlimit (0, names.size() - 1, juce::roundToInt (v))];
    };
    noiseKnob->valueText = percent;
    endLabels (*noiseKnob, "0 %", "100 %");
    mixKnob->valueText = percent;
    seedKnob->valueText = [] (double v) { return juce::String (juce::roundToInt (v)); };
    typeKnob->setMouseDragSensitivity (140);

    struct HeaderKey
    {
        juce::Button* key;
        int x, width;
        const char* heading;
        const char* body;
    };
    const HeaderKey header[] = {
        {&menuKey, 290, 28, "MENU",
         "Presets, reset to default, save and load preset files, check for updates."},
        {&saveKey, 322, 28, "SAVE", "Save these settings as a preset file."},
        {&presetField, 356, 224, "PRESET", "The preset these settings came from. Click for the list."},
        {&prevKey, 586, 26, "PREVIOUS PRESET", ""},
        {&nextKey, 616, 26, "NEXT PRESET", ""},
        {&aKey, 696, 26, "A", "Edit settings A."},
        {&bKey, 726, 26, "B", "Edit settings B."},
        {&copyKey, 756, 40, "A>B", "On A: copy A to B. On B: copy A over these settings."},
        {&undoKey, 808, 28, "UNDO", "Ctrl+Z"},
        {&redoKey, 840, 28, "REDO", "Ctrl+Shift+Z or Ctrl+Y"},
        {&settingsKey, 876, 28, "SETTINGS", "Window size, MIDI, notices, about."},
        {&helpKey, 908, 28, "HELP", "Opens the manual."},
    };
    for (const auto& h : header)
    {
        content.addAndMakeVisible (*h.key);
        h.key->setBounds (h.x, 7, h.width, 26);
        h.key->setTooltip (tip (h.heading, h.body));
        if (h.key == &presetField)
            presetField.onClick = [this] { showPresetMenu (false, presetField); };
        else
            h.key->onClick = [this, name = h.key->getName()] { headerKeyClicked (name); };
    }

    content.addAndMakeVisible (inMeter);
    inMeter.setBounds (24, 546, 112, 52);
    content.addAndMakeVisible (outMeter);
    outMeter.setBounds (282, 546, 112, 52);
    content.addAndMakeVisible (engageKey);
    engageKey.setBounds (796, 552, 140, 40);
    engageKey.onClick = [this] { toggleBypass(); };
    engageKey.onLearn = [this] (const juce::MouseEvent&) { showLearnMenu ("bypass"); };
    engageKey.setTooltip (tip ("ENGAGE", "The effect on or off (the host's bypass)."));

    bypassParam = processor.getParameterTree().getParameter ("bypass");

    gridKeys.setBounds (424, 557, 132, 30);
    content.addAndMakeVisible (gridKeys);
    triggerKey.setBounds (570, 557, 80, 30);
    content.addAndMakeVisible (triggerKey);
    stereoKey.setBounds (714, 557, 78, 30);
    content.addAndMakeVisible (stereoKey);
    gridKeys.onChange = [this] (int index) { setChoice ("grid", (float) index); };
    gridKeys.onLearn = [this] (const juce::MouseEvent&) { showLearnMenu ("grid"); };
    stereoKey.onClick = [this]
    {
        const auto* stereo = processor.getParameterTree().getRawParameterValue ("stereo");
        setChoice ("stereo", stereo != nullptr && stereo->load() > 0.5f ? 0.0f : 1.0f);
    };
    stereoKey.onLearn = [this] (const juce::MouseEvent&) { showLearnMenu ("stereo"); };
    triggerKey.onStateChange = [this] { triggerPressed (triggerKey.isDown()); };
    // Acting on the press keeps the framework from flashing the key down again after a quick click,
    // which would re-press the trigger for a moment after the user let go.
    triggerKey.setTriggeredOnMouseDown (true);
    triggerKey.onLearn = [this] (const juce::MouseEvent&) { showLearnMenu ("trigger"); };
    gridKeys.setTooltip (
        tip ("GRID", "Where dropouts may start: anywhere, or on the host's eighth or sixteenth notes."));
    gridKeys.segmentTips = {tip ("GRID OFF", "Dropouts land at uneven moments, like a real failing signal."),
                            tip ("GRID 1/8", "Dropouts start on eighth notes of the host's tempo."),
                            tip ("GRID 1/16", "Dropouts start on sixteenth notes of the host's tempo.")};
    triggerKey.setTooltip (tip ("TRIGGER", "Hold for a dropout right now, for as long as you hold it."));
    stereoKey.setTooltip (tip ("STEREO", "Left and right drop out on their own. Off: both together."));

    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);

    setWantsKeyboardFocus (true);
    // A click that lands on nothing that takes the keyboard gives it to the canvas. Otherwise the
    // framework hands it to the canvas's first widget that wants it, and the arrow keys meant for
    // the host would turn a knob the user never chose.
    content.setWantsKeyboardFocus (true);
    processor.getMidiLearn().onStateChanged = [this] { learnStateChanged(); };

    setOpaque (true);
    setResizable (true, false);
    setResizeLimits (720, 450, 1920, 1200);
    getConstrainer()->setFixedAspectRatio (1.6);

    const auto& palette = tessel::palette();
    notices.panelColour = palette.panel;
    notices.textColour = palette.ink;
    notices.buttonColour = palette.ink;
    notices.fieldColour = palette.key;
    notices.repaint();
    addChildComponent (notices);

    refreshKeys();
    applyStartSize();
    sized = true;
    applyTimerRule();
}

TesselEditor::~TesselEditor()
{
    stopTimer();
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
    auto& learn = processor.getMidiLearn();
    learn.onStateChanged = nullptr;
    // No learn outlives the window that could show and end it.
    if (learn.getState() != MidiLearnManager::State::idle)
        learn.cancel();
    // Menus are modal, so an open one belongs to this window. It closes with the window, and so do
    // this window's alerts, which point at the window and draw with its look and feel.
    juce::PopupMenu::dismissAllActiveMenus();
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (&alert->getLookAndFeel() == lookAndFeel.get())
                delete alert;
    tooltipWindow.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void TesselEditor::makeKnob (std::unique_ptr<hlvdkit::DropoutKnob>& knob, const juce::String& id,
                             tesselkit::KnobSize sizeClass, const juce::String& title, float size,
                             juce::Point<float> centre, const juce::String& tooltip)
{
    knob = std::make_unique<hlvdkit::DropoutKnob> (kitFonts, finish, sizeClass, title,
                                                   tessel::palette().accent, centre, size);
    knob->setTooltip (tip (title.toUpperCase(), tooltip));
    knob->joinUndoStep = [&history = processor.getHistory()] (const std::function<void()>& change)
    {
        const hlvd::UndoHistory::ScopedSuppress suppressed (history);
        change();
    };
    auto* parameter = processor.getParameterTree().getParameter (id);
    jassert (parameter != nullptr);
    if (parameter != nullptr)
    {
        attachments.push_back (
            std::make_unique<juce::SliderParameterAttachment> (*parameter, *knob, nullptr));
        knob->setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }
    knob->onLearn = [this, id] { showLearnMenu (id); };
    content.addAndMakeVisible (*knob);
}

hlvdkit::DropoutKnob* TesselEditor::knobFor (const juce::String& id) const
{
    static constexpr const char* ids[] = {"chance", "length", "damage", "type", "noise", "mix", "seed"};
    const auto all = knobs();
    for (size_t i = 0; i < all.size(); ++i)
        if (id == ids[i])
            return all[i];
    return nullptr;
}

std::array<hlvdkit::DropoutKnob*, 7> TesselEditor::knobs() const
{
    return {chanceKnob.get(), lengthKnob.get(), damageKnob.get(), typeKnob.get(),
            noiseKnob.get(),  mixKnob.get(),    seedKnob.get()};
}

void TesselEditor::applyStartSize()
{
    auto s = 1.0f;
    if constexpr (rememberSize)
    {
        settingsFile = openSettingsFile();
        s = juce::jlimit (0.75f, 2.0f, (float) settingsFile->getDoubleValue ("windowScale", 1.0));

        if (const auto display = environment.display (*this))
        {
            const auto area = display->userArea;
            if ((float) area.getWidth() < 960.0f * s || (float) area.getHeight() < 600.0f * s + 48.0f)
            {
                const auto again = environment.display (*this);
                if (!again || (again->userArea.getWidth() >= 960 && again->userArea.getHeight() >= 648))
                    s = 1.0f;
                else
                    s = 0.75f;
            }
        }
    }
    setSize (juce::roundToInt (960.0f * s), juce::roundToInt (600.0f * s));
}

void TesselEditor::visibilityChanged()
{
    applyTimerRule();
}

void TesselEditor::parentHierarchyChanged()
{
    applyTimerRule();
}

void TesselEditor::paint (juce::Graphics&) {}

void TesselEditor::resized()
{
    const auto scale = (float) getWidth() / 960.0f;
    content.setTransform (juce::AffineTransform::scale (scale));
    notices.setBounds (getLocalBounds());
    lookAndFeel->uiScale = juce::jlimit (0.75f, 1.5f, scale);
    if (sized && settingsFile != nullptr)
        settingsFile->setValue ("windowScale", juce::String (scale, 3));
}

void TesselEditor::applyTimerRule()
{
    if (!isShowing())
    {
        stopTimer();
        return;
    }
    const auto hz = idle ? 10 : 30;
    if (!(isTimerRunning() && getTimerInterval() == 1000 / hz))
        startTimerHz (hz);
}
