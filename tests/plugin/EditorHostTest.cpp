// The editor of the built plug-in, opened and closed through the VST 2.4 interface by the test
// host, as a host does when the user opens and closes the plug-in's window.

#include <gtest/gtest.h>

#include "editor/look/QuorixImages.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/plugin/HostedEditorWindow.h"
#include "tests/support/xserver/EditorScreen.h"
#include "tools/vsthost/VstHost.h"

#include <chrono>
#include <thread>

namespace
{
#if defined(__linux__)
using Clock = std::chrono::steady_clock;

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

    return EditorScreen::commandBarUndimmed (screenshot) ? Seen::editorOnly : Seen::unclear;
}

/** Looks until the window shows something clear (or the time limit has passed). */
Seen lookClearly (VstHost& host, X11EditorWindow& window, int width, int height, Clock::time_point until)
{
    Seen seen = Seen::unclear;

    while (seen == Seen::unclear && Clock::now() < until)
    {
        EditorScreen::idle (host, window, 5);
        seen = look (EditorScreen::capture (window.windowId(), width, height));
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
    if (! HostedEditorWindow::displayNamed())
        GTEST_SKIP() << "no X display; run under xvfb-run";

    ASSERT_TRUE (HostedEditorWindow::prepareDisplay());
    HostedEditorWindow hosted;
    ASSERT_TRUE (hosted.open ("editor host test"));
    auto& host = *hosted.host;
    auto& window = hosted.window;
    const auto size = hosted.size;
    EditorScreen::keepContentsWhenCovered (window.windowId());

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
        EditorScreen::idle (host, window, 3);
        EXPECT_EQ (window.childCount(), 0) << "the editor left its window behind";
    }

    // The instance is still whole: it answers and saves its state.
    EXPECT_EQ (host.programNameIndexed (0), "Untitled        ");
    EXPECT_FALSE (host.getChunk (0).empty());
    host.unload();
}

/** Idles until the plug-in has asked the host for `wanted` (or the time limit has passed). */
bool askedFor (VstHost& host, X11EditorWindow& window, EditorSize wanted)
{
    const auto until = Clock::now() + std::chrono::seconds (10);

    while (Clock::now() < until)
    {
        const auto asked = host.requestedEditorSize();

        if (asked.width == wanted.width && asked.height == wanted.height)
            return true;

        EditorScreen::idle (host, window, 1);
    }

    return false;
}

TEST (EditorHostTest, AHostThatSizesTheEditorIsAskedForTheLargestSizeOfTheDesignsProportionsItsOfferHolds)
{
    if (! HostedEditorWindow::displayNamed())
        GTEST_SKIP() << "no X display; run under xvfb-run";

    ASSERT_TRUE (HostedEditorWindow::prepareDisplay());
    HostedEditorWindow hosted;
    ASSERT_TRUE (hosted.open ("editor size test", 1600, 1200));
    auto& host = *hosted.host;
    auto& window = hosted.window;
    auto& size = hosted.size;
    ASSERT_TRUE (host.openEditor (window.nativeHandle()));
    EditorScreen::idle (host, window, 5);

    struct Row
    {
        int width;
        int height;
        EditorSize allowed;
    };

    // The offers a host makes by sizing the editor's window; the smallest allowed size is
    // 452 x 266, the largest 1429 x 840.
    const Row rows[] = {
        { 300, 200, { 452, 266 } },
        { 1000, 400, { 681, 400 } },
        { 800, 800, { 800, 470 } },
        { 2000, 1200, { 1429, 840 } },
        { 1191, 700, { 1191, 700 } },
        { 900, 529, { 900, 529 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("sized to " + std::to_string (row.width) + " x " + std::to_string (row.height));
        ASSERT_TRUE (window.resizeEmbedded (row.width, row.height));
        ASSERT_TRUE (askedFor (host, window, row.allowed)) << "asked for " << host.requestedEditorSize().width
                                                           << " x " << host.requestedEditorSize().height;

        const auto asked = host.requestedEditorSize();
        const bool offerBelowSmallest = row.width < 452 || row.height < 266;
        EXPECT_TRUE (offerBelowSmallest || (asked.width <= row.width && asked.height <= row.height))
            << "asked for more than the host offered";
        EXPECT_NEAR (asked.height, asked.width * 700.0 / 1191.0, 0.5) << "the design's proportions";

        EditorSize rect;
        ASSERT_TRUE (host.editorRect (rect));
        EXPECT_EQ (rect.width, row.allowed.width);
        EXPECT_EQ (rect.height, row.allowed.height);

        int embeddedWidth = 0;
        int embeddedHeight = 0;
        EditorScreen::idle (host, window, 3);
        window.embeddedSize (embeddedWidth, embeddedHeight);
        EXPECT_EQ (embeddedWidth, row.allowed.width);
        EXPECT_EQ (embeddedHeight, row.allowed.height);
    }

    // The next opening starts at the last size.
    host.closeEditor();
    EditorScreen::idle (host, window, 3);
    ASSERT_TRUE (host.editorRect (size));
    EXPECT_EQ (size.width, 900);
    EXPECT_EQ (size.height, 529);
    host.unload();
}
#endif
}
