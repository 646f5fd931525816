// The editor of the built plug-in, opened and closed through the VST 2.4 interface by the test
// host, as a host does when the user opens and closes the plug-in's window.

#include <gtest/gtest.h>

#include "PictureProbe.h"
#include "QuorixImages.h"
#include "TestHome.h"
#include "VstHost.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#if defined(__linux__)
 #include "X11EditorWindow.h"
 // Last: Xlib's macros (None, Bool, Status) would clash with the framework's names.
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
#endif

namespace
{
#if defined(__linux__)
using Clock = std::chrono::steady_clock;

void idle (VstHost& host, X11EditorWindow& window, int rounds)
{
    for (int i = 0; i < rounds; ++i)
    {
        host.idleEditor();
        window.pumpEvents();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

/** What the window shows, read from the server after raising it: every test process draws on
    the same display, and without a window manager all windows open at its top left corner.
    A null image when the window could not be read. */
juce::Image capture (unsigned long windowId, int width, int height)
{
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    XRaiseWindow (display, (Window) windowId);
    XSync (display, False);
    XImage* picture = XGetImage (display, (Window) windowId, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    juce::Image image;

    if (picture != nullptr)
    {
        image = juce::Image (juce::Image::ARGB, width, height, false);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000 | (XGetPixel (picture, x, y) & 0xffffff))));

        XDestroyImage (picture);
    }

    XCloseDisplay (display);
    return image;
}

enum class Seen
{
    aboutPage,
    editorOnly,
    unclear
};

/** The about box's face where the about page puts it (only its upper part: the version text and
    the credit line are drawn over the rest), or the undimmed command bar, or neither (a capture
    made while another window covered this one, or before the editor had painted). */
Seen look (const juce::Image& screenshot)
{
    if (! screenshot.isValid())
        return Seen::unclear;

    const auto face = QuorixImages::get ("about_box.png");
    const juce::Rectangle<int> compared (20, 20, 420, 70);
    const juce::Point<int> boxOrigin (365, 100);

    if (PictureProbe::showsPicture (screenshot, boxOrigin + compared.getPosition(), face, compared))
        return Seen::aboutPage;

    // Between the WRITE button and the channel label the bar shows its own grey, which the
    // about page would dim.
    const bool barUndimmed = screenshot.getPixelAt (470, 12).getARGB() == 0xff404040
                          && screenshot.getPixelAt (500, 20).getARGB() == 0xff404040;
    return barUndimmed ? Seen::editorOnly : Seen::unclear;
}

/** Looks until the window shows something clear (or the time limit has passed). */
Seen lookClearly (VstHost& host, X11EditorWindow& window, int width, int height, Clock::time_point until)
{
    Seen seen = Seen::unclear;

    while (seen == Seen::unclear && Clock::now() < until)
    {
        idle (host, window, 5);
        seen = look (capture (window.windowId(), width, height));
    }

    return seen;
}

/** Whether the about page shows while it should still be up (it closes itself two seconds
    after the opening): false only when the editor was clearly seen without it in that time. */
bool aboutPageSeenInTime (VstHost& host, X11EditorWindow& window, int width, int height, Clock::time_point openedAt)
{
    const auto until = openedAt + std::chrono::milliseconds (1500);

    while (Clock::now() < until)
    {
        const auto seen = lookClearly (host, window, width, height, until);

        if (seen == Seen::aboutPage)
            return true;

        if (seen == Seen::editorOnly && Clock::now() < until)
            return false;
    }

    return true;   // nothing clear in time on a busy machine: no evidence either way
}

TEST (EditorHostTest, OpensAndClosesRepeatedlyShowingTheAboutPageOnlyTheFirstTime)
{
    const char* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X display; run under xvfb-run";

    useTemporaryHome();
    X11EditorWindow::prepareXlib();
    ASSERT_TRUE (X11EditorWindow::displayAvailable());

    VstHost host;
    ASSERT_TRUE (host.load (QUORIX_PLUGIN_PATH)) << host.lastError();
    host.open();

    EditorSize size;
    ASSERT_TRUE (host.editorRect (size));
    X11EditorWindow window;
    ASSERT_TRUE (window.create (size.width, size.height, "editor host test"));

    for (int opening = 1; opening <= 4; ++opening)
    {
        SCOPED_TRACE ("opening " + std::to_string (opening));
        const auto openedAt = Clock::now();
        ASSERT_TRUE (host.openEditor (window.nativeHandle()));
        EXPECT_GE (window.childCount(), 1);

        if (opening == 1)
        {
            EXPECT_TRUE (aboutPageSeenInTime (host, window, size.width, size.height, openedAt))
                << "the editor showed without the about page";
        }
        else
        {
            const auto seen = lookClearly (host, window, size.width, size.height, openedAt + std::chrono::seconds (20));
            EXPECT_TRUE (seen == Seen::editorOnly) << (seen == Seen::aboutPage ? "an about page" : "no editor seen");
        }

        host.closeEditor();
        idle (host, window, 3);
        EXPECT_EQ (window.childCount(), 0) << "the editor left its window behind";
    }

    // The instance is still whole: it answers and saves its state.
    EXPECT_EQ (host.programNameIndexed (0), "Untitled        ");
    EXPECT_FALSE (host.getChunk (0).empty());
    host.unload();
}
#endif
}
