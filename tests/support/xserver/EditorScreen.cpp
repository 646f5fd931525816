/*
 * Takes screenshots of a plug-in editor's X11 window and decides when its picture has come to
 * rest. settledPanels ties the parts together: it idles host and window, captures, checks the
 * command bar's colour and compares the panels with the previous capture. On other platforms
 * nothing is captured and the images returned are null.
 */
#include "EditorScreen.h"

#include "tools/vsthost/VstHost.h"

#include <chrono>
#include <thread>

#if defined(__linux__)
 #include "tools/vsthost/X11EditorWindow.h"
 // Last: Xlib's macros (None, Bool, Status) would clash with the framework's names.
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
#endif

// Window ids hold across the whole X server, so a connection of its own can reach the editor's
// window. The sync gets the request handled before that connection closes.
void EditorScreen::keepContentsWhenCovered (unsigned long windowId)
{
   #if defined(__linux__)
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    XSetWindowAttributes attributes {};
    attributes.backing_store = Always;
    XChangeWindowAttributes (display, (Window) windowId, CWBackingStore, &attributes);
    XSync (display, False);
    XCloseDisplay (display);
   #else
    juce::ignoreUnused (windowId);
   #endif
}

juce::Image EditorScreen::capture (unsigned long windowId, int width, int height)
{
    juce::Image image;

   #if defined(__linux__)
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    // Raised and synced first, because the parts of a window that others cover may not come out in
    // XGetImage.
    XRaiseWindow (display, (Window) windowId);
    XSync (display, False);
    XImage* picture = XGetImage (display, (Window) windowId, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);

    if (picture != nullptr)
    {
        image = juce::Image (juce::Image::ARGB, width, height, false);

        // The top byte is forced to ff, as an X pixel need not carry a usable alpha. The colour
        // tests compare full ARGB values and rely on this.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000 | (XGetPixel (picture, x, y) & 0xffffff))));

        XDestroyImage (picture);
    }

    XCloseDisplay (display);
   #else
    juce::ignoreUnused (windowId, width, height);
   #endif

    return image;
}

// Both points must match exactly. In an image too small to contain them, getPixelAt gives
// transparent black, so the answer is false.
bool EditorScreen::commandBarUndimmed (const juce::Image& screenshot)
{
    return screenshot.isValid()
        && screenshot.getPixelAt (470, 12).getARGB() == 0xff404040
        && screenshot.getPixelAt (500, 20).getARGB() == 0xff404040;
}

void EditorScreen::idle (VstHost& host, X11EditorWindow& window, int rounds)
{
   #if defined(__linux__)
    for (int i = 0; i < rounds; ++i)
    {
        // The host first handles its own window's events, then idles the plug-in, as GTK's
        // main loop puts window events before its timers.
        window.pumpEvents();
        host.idleEditor();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
   #else
    juce::ignoreUnused (host, window, rounds);
   #endif
}

// Returns the panels once two captures in a row are equal, or a null image when the limit runs out
// first. Each try idles five rounds, at least 50 ms, so that a pending repaint has time to show.
juce::Image EditorScreen::settledPanels (VstHost& host, X11EditorWindow& window, int width, int height, int limitMs)
{
   #if defined(__linux__)
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (limitMs);
    juce::Image previous;

    while (std::chrono::steady_clock::now() < until)
    {
        idle (host, window, 5);
        const auto screenshot = capture (window.windowId(), width, height);

        if (! commandBarUndimmed (screenshot))
        {
            // A dimmed capture breaks the run, so panels from before and after it are not compared
            // with each other.
            previous = {};
            continue;
        }

        // The command bar is cut off, so changes inside it do not keep the panels from counting as
        // settled.
        auto panels = screenshot.getClippedImage ({ 0, commandBarHeight, width, height - commandBarHeight }).createCopy();

        if (previous.isValid() && samePixels (previous, panels))
            return panels;

        previous = panels;
    }
   #else
    juce::ignoreUnused (host, window, width, height, limitMs);
   #endif

    return {};
}

// Null images equal nothing, not even each other, so a failed capture cannot pass as a match.
bool EditorScreen::samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
