#pragma once

#include "editor/NoticesOverlay.h"
#include "kit/DarkKey.h"
#include "kit/DropoutKnob.h"
#include "kit/EngageKey.h"
#include "kit/Fonts.h"
#include "kit/FootKey.h"
#include "kit/GridKeys.h"
#include "kit/LedMeter.h"
#include "kit/LookAndFeel.h"
#include "kit/PresetField.h"
#include "plugin/PluginProcessor.h"
#include "update/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** The plug-in's window: every widget on one fixed canvas of 960 by 600 units, scaled as a whole to
    the window (sides in the ratio 1.6). It polls the processor on a 30 Hz timer (10 Hz when idle)
    and remembers the last window scale in a small settings file.

    The class is split by concern: construction and sizing (TesselEditor.cpp), the canvas and its
    image cache (TesselEditorScene.cpp), the timer and what the widgets show (TesselEditorRefresh.cpp),
    key actions and the keyboard (TesselEditorActions.cpp), menus (TesselEditorMenus.cpp), and file
    choosers and alerts (TesselEditorChoosers.cpp). */
class TesselEditor : public juce::AudioProcessorEditor,
                     public juce::Timer,
                     public juce::AudioProcessorParameter::Listener
{
public:
    /** Pre-rendered pictures of the canvas for one physical pixel scale. */
    struct Cached
    {
        /** Physical pixels per canvas unit this cache was built for; 0 before the first build. */
        float scale = 0.0f;
        juce::Image scene;
        juce::Image logo;
        juce::Image lightImage;
        juce::Image halo;
        juce::Image descriptor;
        std::array<juce::Image, 4> noiseFrames;
        /** Opaque pictures of one canvas area each: 0..10 glow levels, 11..22 noise, 23..31 logo. */
        std::array<juce::Image, 32> composites;
    };

    /** The 960 by 600 canvas: paints the scene, bands, texts and signal pictures; holds the widgets,
        and the window's keyboard while no widget the user chose has it. */
    class Content : public juce::Component
    {
    public:
        explicit Content (TesselEditor& owner);

        /** The canvas texts: the header's product name and descriptor, and the descriptor under the logo. */
        tessel::Layout layout() const;

        void paint (juce::Graphics& g) override;
        /** Hands the keyboard to an overlay shown above the canvas when a widget beneath it gets it. */
        void focusOfChildComponentChanged (FocusChangeType cause) override;

        TesselEditor* editor;
        tessel::Layout canvasLayout;
        bool canvasLayoutReady = false;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    /** One file dialog request. */
    struct ChooserRequest
    {
        juce::String title;
        /** juce::FileBrowserComponent mode flags. */
        int flags = 0;
        juce::String pattern;
        juce::File initial;
    };

    /** What the editor takes from around it: its embedded resources, the display it is on, and the
        system's menus, file dialogs, browser and file manager. The plug-in uses defaultEnvironment();
        tests hand in their own. */
    struct Environment
    {
        /** The bytes of the resource with this file name, their count in `size`; null and 0 when none. */
        std::function<const char*(const juce::String& name, int& size)> resource;
        /** The display holding the editor while it shows, else the main display; none without displays. */
        std::function<std::optional<juce::Displays::Display> (const juce::Component& editor)> display;
        /** Shows `menu` and returns at once; `done` later gets the chosen item id, 0 when dismissed. */
        std::function<void (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                            std::function<void (int id)> done)>
            showMenu;
        /** Opens `dialog`, made from `request`, and returns at once; `done` later gets the chosen
            file, or the empty file when the user cancelled. */
        std::function<void (juce::FileChooser& dialog, const ChooserRequest& request,
                            std::function<void (const juce::File& chosen)> done)>
            runChooser;
        /** Opens a web page in the default browser; false when none could be started. */
        std::function<bool (const juce::URL& page)> openPage;
        /** Opens a folder in the system's file manager. */
        std::function<void (const juce::File& folder)> openFolder;
    };

    /** The embedded resources and the desktop's displays. */
    static Environment defaultEnvironment();

    /** The finish of every knob and footer key. */
    static constexpr tesselkit::Finish finish = tesselkit::Finish::finish5;
    /** The window scale is read at start and saved on every resize. */
    static constexpr bool rememberSize = true;

    /** Canvas rectangles, in canvas units. */
    static inline const juce::Rectangle<float> logoSlot{300.0f, 52.0f, 360.0f, 72.0f};
    static inline const juce::Rectangle<float> lightBox{280.0f, 36.0f, 400.0f, 104.0f};
    static inline const juce::Rectangle<float> descriptorBox{300.0f, 126.0f, 360.0f, 20.0f};
    static inline const juce::Rectangle<float> signalArea{409.0f, 206.0f, 222.0f, 142.0f};
    static inline const juce::Rectangle<float> logoArea{280.0f, 40.0f, 400.0f, 108.0f};

    /** Peaks below this (about -70 dBFS) count as silence. */
    static constexpr float silenceLevel = 0.000316f;

    /** Only HLVDProcessor::createEditor makes one. */
    explicit TesselEditor (HLVDProcessor& processor);
    /** The same, with the resources and display of `environment`. */
    TesselEditor (HLVDProcessor& processor, Environment environment);
    ~TesselEditor() override;

    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    /** Draws nothing: the canvas covers the window. */
    void paint (juce::Graphics& g) override;
    /** The keyboard shortcuts; false passes the key on to the host. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Passes the keyboard on to an overlay shown over the canvas, else to the canvas. */
    void focusGained (FocusChangeType cause) override;
    /** Scales the canvas to the window width; stores the scale once the start size is applied. */
    void resized() override;
    /** One refresh tick. */
    void timerCallback() override;
    /** Any thread: only raises `paramsDirty`. */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // Construction and sizing

    /** Makes one knob for parameter `id`, attaches it and adds it to the canvas. Size and centre are
        in canvas units. */
    void makeKnob (std::unique_ptr<hlvdkit::DropoutKnob>& knob, const juce::String& id,
                   tesselkit::KnobSize sizeClass, const juce::String& title, float size,
                   juce::Point<float> centre, const juce::String& tooltip);

    /** The knob of a parameter id, or null for an id without a knob. */
    hlvdkit::DropoutKnob* knobFor (const juce::String& id) const;

    /** Stops the timer while hidden; otherwise runs it at 10 Hz when idle, else 30 Hz. */
    void applyTimerRule();

    // Scene and image cache

    /** Brings the image cache up to date for a physical pixel scale and returns it. */
    Cached& cacheFor (float scale);

    /** The scene picture (or its fallback gradient), in canvas coordinates. */
    void drawScene (juce::Graphics& g) const;

    /** A new opaque image of canvas area `area` at the cached scale: the scene, then `overlay`
        (which draws in canvas units). */
    juce::Image composite (juce::Rectangle<float> area,
                           const std::function<void (juce::Graphics&)>& overlay) const;

    /** Draws a composite back at `area`'s top-left corner, on whole device pixels. */
    void blitComposite (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area) const;

    /** The signal area with the halo at `level` tenths (0..10). */
    const juce::Image& satComposite (int level);
    /** The signal area torn by noise frame `phase` (0..3) at strength `variant` (1..3). */
    const juce::Image& noiseComposite (int phase, int variant);
    /** The logo area with the light at `level` (0..8, from 0.7 to full). */
    const juce::Image& logoComposite (int level);

    // Refresh

    /** Knob repaints after parameter changes, key states and the learn highlight. */
    void refreshAll();
    /** Brings the keys and the preset field in line with the processor. */
    void refreshKeys();

    // Header actions and keys

    /** Gives the keyboard to the topmost overlay shown over the canvas, if one shows. */
    void handKeysToOverlay();
    /** After a menu item was chosen: takes the keyboard for the window when none of its widgets has it. */
    void takeKeysAfterMenu();
    /** The click action of the header key called `name`. */
    void headerKeyClicked (const juce::String& name);
    /** Sets parameter `id` to the plain `value` inside a gesture; differences below 1e-6 do nothing. */
    void setChoice (const juce::String& id, float value);
    /** Drives "trigger" from the trigger key: a press begins a gesture, the release ends it. */
    void triggerPressed (bool down);
    /** The engage key's click: toggles "bypass" inside a gesture. */
    void toggleBypass();
    /** The MIDI-learn manager's state-change callback. */
    void learnStateChanged();

    // Menus

    /** The preset menu: the full form from the menu key, the short one from the preset field. */
    juce::PopupMenu buildMainMenu (bool full);
    /** Shows the preset menu at `anchor`, asynchronously. */
    void showPresetMenu (bool full, juce::Component& anchor);
    /** Acts on a preset menu item; ids below 1 do nothing. */
    void chooseMainItem (int id);
    /** Window size, MIDI, notices and About. */
    juce::PopupMenu buildSettingsMenu();
    /** Shows the settings menu at the settings key, asynchronously, and acts on the choice. */
    void showSettingsMenu();
    /** Acts on a settings menu item: 1 About, 2 clear all mappings, 101 and up a window scale in
        percent + 100; anything else does nothing. */
    void settingsChosen (int id);
    /** The MIDI-learn menu of parameter `id`; empty when there is no such parameter. */
    juce::PopupMenu learnMenuFor (const juce::String& id);
    /** Shows the MIDI-learn menu of `id` at the mouse, asynchronously. */
    void showLearnMenu (const juce::String& id);
    /** Acts on a MIDI-learn menu choice: 1 learn, 2 forget, 3 clear all, 4 cancel. */
    void learnChosen (const juce::String& id, int choice);
    /** Target the editor, item height 28 x uiScale, shown at `anchor`. */
    juce::PopupMenu::Options menuOptions (juce::Component& anchor);

    // Choosers and alerts

    /** Opens a native file dialog; `onFile` gets the chosen file while the editor still exists. */
    void launchChooser (const ChooserRequest& request, std::function<void (const juce::File&)> onFile);
    /** The save dialog, starting at the suggested file name in the presets folder. */
    void launchSaveChooser();
    /** The load dialog, starting in the presets folder. */
    void launchLoadChooser();
    /** Saves the settings as a preset file; an alert tells of a failure. Whether it succeeded. */
    bool savePresetFile (const juce::File& file);
    /** Loads a preset file; an alert tells of a failure. Whether it succeeded. */
    bool loadPresetFile (const juce::File& file);
    /** Shows an alert and returns at once. */
    void showMessage (const juce::String& title, const juce::String& text);
    /** The About alert: version, maker and web address. */
    void showAbout();

    // Members, in construction order

    HLVDProcessor& processor;
    Environment environment;
    tessel::Fonts fonts;
    tesselkit::KitFonts kitFonts;
    std::unique_ptr<tessel::LookAndFeel> lookAndFeel;
    juce::Image scene1x, scene2x, wordmark, logo1x, logo2x, light1x, light2x;
    Cached cached;
    std::unique_ptr<juce::PropertiesFile> settingsFile;
    /** Set once the start size is applied; only then does a resize store the scale. */
    bool sized = false;
    Content content;
    std::unique_ptr<hlvdkit::DropoutKnob> chanceKnob, lengthKnob, damageKnob, typeKnob, noiseKnob, mixKnob,
        seedKnob;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> attachments;
    tessel::DarkKey menuKey, saveKey, prevKey, nextKey, aKey, bKey, copyKey, undoKey, redoKey, settingsKey,
        helpKey;
    tessel::PresetField presetField;
    hlvdkit::GridKeys gridKeys;
    hlvdkit::FootKey triggerKey, stereoKey;
    tessel::LedMeter inMeter, outMeter;
    tessel::EngageKey engageKey;
    juce::TooltipWindow tooltipWindow;
    juce::AudioProcessorParameter* bypassParam = nullptr;
    std::atomic<bool> paramsDirty{true};
    juce::String learnParam;

    float glow = 0.0f;
    float glowPeak = 0.0f;
    float glowAge = 0.0f;
    bool dropSeen = false;
    float dropPeak = 0.0f;
    int variant = 0;
    int noisePhase = 0;
    float light = 0.0f;
    float lightEnv = 0.0f;
    float lightPeak = 0.0f;
    int tick = 0;
    float silentSeconds = 0.0f;
    bool idle = false;
    double lastTickMs = 0.0;

    brmonotices::Overlay notices;
    brevmoor::update::UpdateChecker updateChecker;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Array<juce::File> userPresetFiles;

private:
    void applyStartSize();
    void animationStep (int stepWidth);
    void meterStep (int stepWidth);
    /** The seven knobs in refresh order. */
    std::array<hlvdkit::DropoutKnob*, 7> knobs() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TesselEditor)
};
