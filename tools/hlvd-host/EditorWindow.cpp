#include "tools/hlvd-host/EditorWindow.h"

namespace hlvdhost
{
namespace
{
constexpr int openTimeoutMs = 5000;
constexpr int dispatchSliceMs = 10;
// Ten quiet slices (100 ms) count as the plug-in's window having settled before it is closed.
constexpr int steadySlicesBeforeClosing = 10;
constexpr int closeTimeoutMs = 2000;
} // namespace

// The window's content: it gives the editor its own size and takes the size the editor settles on,
// whether the editor kept to its limits or the plug-in asked for a new size itself.
class EditorWindow::Frame : public juce::Component
{
public:
    explicit Frame (juce::Component& c)
        : content (c)
    {
        setOpaque (true);
        addAndMakeVisible (content);
        setSize (content.getWidth(), content.getHeight());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void resized() override
    {
        const juce::ScopedValueSetter<bool> guard (fitting, true);
        content.setBounds (getLocalBounds());

        if (content.getWidth() != getWidth() || content.getHeight() != getHeight())
            setSize (content.getWidth(), content.getHeight());
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (!fitting && child == &content)
            setSize (content.getWidth(), content.getHeight());
    }

private:
    juce::Component& content;
    bool fitting = false;
};

std::unique_ptr<EditorWindow> EditorWindow::open (juce::AudioPluginInstance& plugin, juce::String& error)
{
    error.clear();
    std::unique_ptr<EditorWindow> window (new EditorWindow());

    if (!window->x.isOpen())
    {
        error = "no X display to open the editor on (DISPLAY is \"" +
                juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) + "\")";
        return nullptr;
    }

    window->editor.reset (plugin.createEditorIfNeeded());
    if (window->editor == nullptr)
    {
        error = plugin.getName() + " gives no editor";
        return nullptr;
    }

    auto& frame = *(window->frame = std::make_unique<Frame> (*window->editor));
    frame.setName (plugin.getName());
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        frame.setCentrePosition (display->userArea.getCentre());

    // Created hidden, so that the window manager first sees the window as the dialog it is.
    frame.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
    const auto id = window->nativeWindow();
    if (!dispatchUntil ([&] { return window->x.windowExists (id); }, openTimeoutMs) ||
        !window->x.markAsDialog (id))
    {
        error = "the X server does not show the editor's window";
        return nullptr;
    }

    frame.setVisible (true);
    frame.toFront (true);

    if (!dispatchUntil ([&] { return window->getPluginViewBounds().has_value(); }, openTimeoutMs))
    {
        error = plugin.getName() + " does not show its window inside the host's";
        return nullptr;
    }
    return window;
}

EditorWindow::~EditorWindow()
{
    // JUCE 7.0.5's XEmbedComponent answers each ConfigureNotify of the plug-in's window with an
    // asynchronous call that holds its raw `this`: one still queued when the window goes runs on a
    // deleted object. So the window is closed only once the plug-in's window has stopped changing
    // and every call it caused has run.
    auto last = getPluginViewBounds();
    int steadySlices = 0;
    dispatchUntil (
        [&]
        {
            const auto now = getPluginViewBounds();
            steadySlices = now == last ? steadySlices + 1 : 0;
            last = now;
            return steadySlices >= steadySlicesBeforeClosing;
        },
        closeTimeoutMs);
    dispatchFor (dispatchSliceMs);

    editor.reset();
    frame.reset();
    // Let both JUCE copies handle the windows' destruction before anything else happens.
    dispatchFor (50);
}

unsigned long EditorWindow::nativeWindow() const
{
    auto* peer = frame != nullptr ? frame->getPeer() : nullptr;
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

std::optional<juce::Rectangle<int>> EditorWindow::getScreenArea() const
{
    return x.getScreenArea (nativeWindow());
}

std::optional<juce::Rectangle<int>> EditorWindow::getPluginViewBounds() const
{
    if (const auto embedded = x.findEmbeddedWindow (nativeWindow()))
        return embedded->bounds;
    return std::nullopt;
}

void EditorWindow::setWindowSize (int width, int height)
{
    auto bounds = frame->getBounds().withSize (width, height);

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds))
    {
        const auto area = display->userArea;
        bounds.setPosition (juce::jmax (area.getX(), juce::jmin (bounds.getX(), area.getRight() - width)),
                            juce::jmax (area.getY(), juce::jmin (bounds.getY(), area.getBottom() - height)));
    }

    frame->setBounds (bounds);
}

bool EditorWindow::waitForPluginToFit (int timeoutMs) const
{
    // Three windows take a new size on their own: the host's window (through the window manager),
    // the host's socket in it and the plug-in's window in that. Until all have, the server shows
    // the old picture in parts, clips the plug-in's window and gives clicks beyond it to the host.
    return dispatchUntil (
        [this]
        {
            const auto embedded = x.findEmbeddedWindow (nativeWindow());
            const auto area = getScreenArea();
            return embedded && area && area->getWidth() == frame->getWidth() &&
                   area->getHeight() == frame->getHeight() &&
                   embedded->bounds.getWidth() == area->getWidth() &&
                   embedded->bounds.getHeight() == area->getHeight() &&
                   embedded->shown == area->withZeroOrigin();
        },
        timeoutMs);
}

juce::Image EditorWindow::capture (juce::String& error, int around) const
{
    return x.capture (nativeWindow(), error, around);
}

juce::Result EditorWindow::clickAt (juce::Point<int> windowPoint, MouseButton button) const
{
    const auto area = getScreenArea();
    if (!area)
        return juce::Result::fail ("the window is not on the screen");
    if (!area->withZeroOrigin().contains (windowPoint))
        return juce::Result::fail ("the point lies outside the window (" + juce::String (area->getWidth()) +
                                   " x " + juce::String (area->getHeight()) + ")");
    if (!x.canSendInput())
        return juce::Result::fail ("the X server takes no made-up input (no XTest extension)");
    if (!x.click (area->getPosition() + windowPoint, button))
        return juce::Result::fail ("the X server refused the click");
    return juce::Result::ok();
}

juce::Result EditorWindow::typeKey (const juce::String& keys) const
{
    if (!XDisplay::isKeyName (keys))
        return juce::Result::fail ("no key is called \"" + keys + "\"");
    if (!x.canSendInput())
        return juce::Result::fail ("the X server takes no made-up input (no XTest extension)");
    if (!x.typeKey (keys))
        return juce::Result::fail ("the X server refused the key");
    return juce::Result::ok();
}

void EditorWindow::dispatchFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool EditorWindow::dispatchUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return done();
        dispatchFor (dispatchSliceMs);
    }
    return true;
}
} // namespace hlvdhost
