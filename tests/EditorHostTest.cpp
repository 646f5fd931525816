// The editor of the built plug-in, opened and closed through the VST 2.4 interface by the test
// host, as a host does when the user opens and closes the plug-in's window.

#include <gtest/gtest.h>

#include "PictureProbe.h"
#include "QuorixImages.h"
#include "TestHome.h"
#include "VstHost.h"

#if defined(__linux__)
 #include "X11EditorWindow.h"
#endif

#include <chrono>
#include <cstdlib>
#include <thread>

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

/** Whether the screenshot shows the about box's face where the about page puts it. Only the
    box's upper part is compared: the version text and the credit line are drawn over the rest. */
bool showsAboutBox (const juce::Image& screenshot)
{
    const auto face = QuorixImages::get ("about_box.png");
    const juce::Rectangle<int> compared (20, 20, 420, 70);
    const juce::Point<int> boxOrigin (365, 100);

    return PictureProbe::showsPicture (screenshot, boxOrigin + compared.getPosition(), face, compared);
}

TEST (EditorHostTest, OpensAndClosesRepeatedlyShowingTheAboutPageOnlyTheFirstTime)
{
    const char* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X display; run under xvfb-run";

    const auto home = useTemporaryHome();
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
        idle (host, window, 30);

        const auto png = home.getChildFile ("opening-" + juce::String (opening) + ".png");
        ASSERT_TRUE (window.saveScreenshot (png.getFullPathName().toStdString()));
        const auto seconds = std::chrono::duration<double> (Clock::now() - openedAt).count();
        const auto screenshot = juce::ImageFileFormat::loadFrom (png);
        ASSERT_TRUE (screenshot.isValid());

        if (opening > 1)
            EXPECT_FALSE (showsAboutBox (screenshot));
        else if (showsAboutBox (screenshot))
            SUCCEED();
        else if (seconds < 1.5)   // the page closes itself after two seconds
            ADD_FAILURE() << "no about page at the first opening";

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
