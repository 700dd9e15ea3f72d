#include "tools/hlvd-host/XDisplay.h"

// Xlib's macros (None, Bool, Status, True) would clash with JUCE's names: it comes after JUCE.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <bit>
#include <memory>
#include <vector>

namespace hlvdhost
{
namespace
{
int lastErrorCode = 0;

int recordError (Display*, XErrorEvent* event)
{
    lastErrorCode = event->error_code;
    return 0;
}

int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}

// Xlib reports a failed request through one process-wide handler; this one records the error
// of the requests made while it lives and gives the previous handler back.
class ErrorTrap
{
public:
    explicit ErrorTrap (Display* d)
        : display (d)
    {
        XSync (display, False);
        lastErrorCode = 0;
        previous = XSetErrorHandler (recordError);
    }

    ~ErrorTrap()
    {
        XSync (display, False);
        XSetErrorHandler (previous);
    }

    ErrorTrap (const ErrorTrap&) = delete;
    ErrorTrap& operator= (const ErrorTrap&) = delete;

    /** Waits for the server to answer every request made so far; true when none failed. */
    bool succeeded()
    {
        XSync (display, False);
        return lastErrorCode == 0;
    }

private:
    Display* display;
    XErrorHandler previous = nullptr;
};

struct XFreeDeleter
{
    void operator() (void* p) const
    {
        if (p != nullptr)
            XFree (p);
    }
};

struct ImageDeleter
{
    void operator() (XImage* image) const { XDestroyImage (image); }
};

// The children of `window`, bottom first; empty when it has none or does not exist.
std::vector<Window> childrenOf (Display* display, Window window)
{
    ErrorTrap trap (display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0 || !trap.succeeded())
        return {};

    const std::unique_ptr<Window, XFreeDeleter> owned (children);
    return {children, children + count};
}

std::optional<XWindowAttributes> attributesOf (Display* display, Window window)
{
    ErrorTrap trap (display);
    XWindowAttributes attributes{};

    if (XGetWindowAttributes (display, window, &attributes) == 0 || !trap.succeeded())
        return std::nullopt;
    return attributes;
}

// One 8-bit channel of a pixel, from a channel mask such as 0x00ff0000 of any width.
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;

    const auto shift = std::countr_zero (mask);
    const auto maximum = mask >> shift;
    return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
}

// The key symbols of "ctrl+shift+z": the modifiers first, the key last; empty when a part is not a
// key's name.
std::vector<KeySym> keySymbols (const juce::String& keys)
{
    std::vector<KeySym> symbols;
    const auto parts = juce::StringArray::fromTokens (keys, "+", {});
    for (int i = 0; i < parts.size(); ++i)
    {
        const auto& part = parts[i];
        KeySym symbol = NoSymbol;
        if (i < parts.size() - 1)
        {
            if (part == "ctrl")
                symbol = XK_Control_L;
            else if (part == "shift")
                symbol = XK_Shift_L;
            else if (part == "alt")
                symbol = XK_Alt_L;
        }
        else if (part.isNotEmpty())
        {
            symbol = XStringToKeysym (part.toRawUTF8());
        }
        if (symbol == NoSymbol)
            return {};
        symbols.push_back (symbol);
    }
    return symbols;
}
} // namespace

XDisplay::XDisplay (const juce::String& displayName)
    : display (XOpenDisplay (displayName.isEmpty() ? nullptr : displayName.toRawUTF8()))
{
}

XDisplay::~XDisplay()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

juce::Rectangle<int> XDisplay::getScreenBounds() const
{
    if (display == nullptr)
        return {};

    const auto screen = DefaultScreen (display);
    return {DisplayWidth (display, screen), DisplayHeight (display, screen)};
}

bool XDisplay::hasWindowManager() const
{
    if (display == nullptr)
        return false;

    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    const auto status = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False,
                                            XA_WINDOW, &type, &format, &count, &remaining, &data);
    const std::unique_ptr<unsigned char, XFreeDeleter> owned (data);
    return status == Success && type == XA_WINDOW && count == 1;
}

bool XDisplay::windowExists (unsigned long window) const
{
    return display != nullptr && attributesOf (display, window).has_value();
}

bool XDisplay::markAsDialog (unsigned long window) const
{
    if (display == nullptr)
        return false;

    ErrorTrap trap (display);
    const auto windowType = XInternAtom (display, "_NET_WM_WINDOW_TYPE", False);
    const auto dialog = XInternAtom (display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty (display, window, windowType, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&dialog), 1);
    return trap.succeeded();
}

std::optional<juce::Rectangle<int>> XDisplay::getScreenArea (unsigned long window) const
{
    if (display == nullptr)
        return std::nullopt;

    const auto attributes = attributesOf (display, window);
    if (!attributes)
        return std::nullopt;

    ErrorTrap trap (display);
    int x = 0, y = 0;
    Window child = 0;
    if (XTranslateCoordinates (display, window, attributes->root, 0, 0, &x, &y, &child) == 0 ||
        !trap.succeeded())
        return std::nullopt;

    return juce::Rectangle<int> (x, y, attributes->width, attributes->height);
}

std::optional<XDisplay::EmbeddedWindow> XDisplay::findEmbeddedWindow (unsigned long window) const
{
    if (display == nullptr)
        return std::nullopt;

    std::optional<EmbeddedWindow> largest;

    for (const auto socket : childrenOf (display, window))
    {
        const auto socketAttributes = attributesOf (display, socket);
        if (!socketAttributes)
            continue;
        const juce::Rectangle<int> socketArea (socketAttributes->x, socketAttributes->y,
                                               socketAttributes->width, socketAttributes->height);

        for (const auto embedded : childrenOf (display, socket))
        {
            const auto attributes = attributesOf (display, embedded);
            if (!attributes || attributes->map_state != IsViewable)
                continue;

            const juce::Rectangle<int> area (attributes->x, attributes->y, attributes->width,
                                             attributes->height);
            if (!largest ||
                area.getWidth() * area.getHeight() > largest->bounds.getWidth() * largest->bounds.getHeight())
                largest =
                    EmbeddedWindow{area, (area + socketArea.getPosition()).getIntersection (socketArea)};
        }
    }
    return largest;
}

juce::Image XDisplay::capture (unsigned long window, juce::String& error, int around) const
{
    error.clear();

    if (display == nullptr)
    {
        error = "no connection to the X server";
        return {};
    }

    const auto attributes = attributesOf (display, window);
    const auto windowArea = getScreenArea (window);

    if (!attributes || !windowArea)
    {
        error = "the window does not exist";
        return {};
    }
    if (attributes->map_state != IsViewable)
    {
        error = "the window is not shown";
        return {};
    }
    // The server keeps no pixels for parts of a window off the screen, and refuses to read them.
    const auto area = windowArea->expanded (around);
    if (!getScreenBounds().contains (area))
    {
        error = (around > 0 ? "the window with " + juce::String (around) + " pixels around it ("
                            : "the window (") +
                area.toString() + ") does not lie wholly on the screen (" + getScreenBounds().toString() +
                ")";
        return {};
    }

    // Read from the screen, not the window: the server leaves undefined what a window's own image
    // holds where a window of another depth covers it, such as a plug-in's menu with an alpha channel.
    ErrorTrap trap (display);
    const std::unique_ptr<XImage, ImageDeleter> pixels (
        XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                   (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap));

    if (pixels == nullptr || !trap.succeeded())
    {
        error = "the X server did not give the window's pixels";
        return {};
    }

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (pixels.get(), x, y);
            bitmap.setPixelColour (x, y,
                                   juce::Colour (channel (pixel, pixels->red_mask),
                                                 channel (pixel, pixels->green_mask),
                                                 channel (pixel, pixels->blue_mask)));
        }
    }
    return image;
}

bool XDisplay::canSendInput() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor) != 0;
}

bool XDisplay::click (juce::Point<int> screenPoint, MouseButton button) const
{
    if (!canSendInput() || !getScreenBounds().contains (screenPoint))
        return false;

    const auto x11Button = button == MouseButton::right ? Button3 : Button1;
    ErrorTrap trap (display);
    XTestFakeMotionEvent (display, -1, screenPoint.x, screenPoint.y, CurrentTime);
    XTestFakeButtonEvent (display, x11Button, True, CurrentTime);
    XTestFakeButtonEvent (display, x11Button, False, CurrentTime);
    return trap.succeeded();
}

bool XDisplay::typeKey (const juce::String& keys) const
{
    const auto symbols = keySymbols (keys);
    if (symbols.empty() || !canSendInput())
        return false;

    std::vector<KeyCode> codes;
    for (const auto symbol : symbols)
    {
        const auto code = XKeysymToKeycode (display, symbol);
        if (code == 0)
            return false;
        codes.push_back (code);
    }

    ErrorTrap trap (display);
    for (const auto code : codes)
        XTestFakeKeyEvent (display, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent (display, *code, False, CurrentTime);
    return trap.succeeded();
}

void XDisplay::forgiveErrors()
{
    XSetErrorHandler (ignoreError);
}

bool XDisplay::isKeyName (const juce::String& keys)
{
    return !keySymbols (keys).empty();
}
} // namespace hlvdhost
