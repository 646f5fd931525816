// Stray pixels at the edges of what the real editor window draws, probed at each window size:
// no white key tops under the closed keyboard drawer's title bar, no white lines beside the write
// page's program display, no sequencer value tags run into one another.

#include "core/plugin/QuorixAudioProcessor.h"
#include "editor/main/AppBar.h"
#include "editor/main/EditorScale.h"
#include "editor/main/MainComp.h"
#include "editor/window/QuorixAudioProcessorEditor.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/editor/PictureProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace
{
struct WindowSize
{
    int width;
    int height;
};

std::ostream& operator<< (std::ostream& out, const WindowSize& size)
{
    return out << size.width << " x " << size.height;
}

bool nearlyWhite (juce::Colour c)
{
    return c.getRed() >= 200 && c.getGreen() >= 200 && c.getBlue() >= 200;
}

/** The first nearly white pixel of the area, or none. */
juce::String whitePixelIn (const juce::Image& picture, juce::Rectangle<int> area)
{
    area = area.getIntersection (picture.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (nearlyWhite (picture.getPixelAt (x, y)))
                return "white at " + juce::String (x) + ", " + juce::String (y);

    return {};
}

class EditorSpecks : public ::testing::TestWithParam<WindowSize>
{
protected:
    EditorSpecks()
    {
        useTemporaryHome();
        processor = std::make_unique<QuorixAudioProcessor>();
        processor->state.controllerSettings.firstOpenDone = true;
        processor->editorWidth = GetParam().width;
        processor->editorHeight = GetParam().height;
        editor.reset (dynamic_cast<QuorixAudioProcessorEditor*> (processor->createEditor()));
    }

    ~EditorSpecks() override
    {
        editor.reset();
        processor.reset();
    }

    std::unique_ptr<QuorixAudioProcessor> processor;
    std::unique_ptr<QuorixAudioProcessorEditor> editor;
};

TEST_P (EditorSpecks, TheClosedDrawerShowsOnlyItsTitleBarAlongTheBottomEdge)
{
    ASSERT_EQ (editor->getWidth(), GetParam().width);
    ASSERT_EQ (editor->getHeight(), GetParam().height);
    auto& main = *editor->mainComp;
    const int drawerTop = main.pages.keyboard->getY();
    const auto picture = PictureProbe::render (*editor);

    // Left of the resize corner, which draws its own light lines.
    const juce::Rectangle<int> bottomRows (0, drawerTop, editor->getWidth() - QuorixAudioProcessorEditor::cornerSize,
                                           editor->getHeight() - drawerTop);
    EXPECT_EQ (whitePixelIn (picture, bottomRows), juce::String()) << "a key shows below the title bar";
}

TEST_P (EditorSpecks, TheWritePagesDisplayHasNoLightEdges)
{
    auto& main = *editor->mainComp;
    main.runCommand (AppBar::writeCommand);
    ASSERT_NE (main.dialogs.writePage, nullptr);

    const auto picture = PictureProbe::render (*editor);
    auto& display = main.dialogs.writePage->display;
    const auto area = editor->getLocalArea (&display, display.getLocalBounds().toFloat());

    // The columns the display's left and right edges fall in, and one beside each, along the
    // display's middle rows (its top and bottom lines stay out of it).
    const int top = (int) area.getY() + 2;
    const int height = (int) area.getHeight() - 4;
    const int left = (int) std::floor (area.getX());
    const int right = (int) std::ceil (area.getRight());
    EXPECT_EQ (whitePixelIn (picture, { left - 1, top, 2, height }), juce::String()) << "left edge at " << area.getX();
    EXPECT_EQ (whitePixelIn (picture, { right - 1, top, 2, height }), juce::String()) << "right edge at " << area.getRight();
}

TEST_P (EditorSpecks, TheSequencersValueTagsKeepApart)
{
    auto& main = *editor->mainComp;
    main.runCommand (EditorPages::sequencerView);
    const int editedTrack = 1;

    for (const bool trackView : { false, true })
    {
        if (trackView)
            main.handleSeqPageCode (SeqPanel::openTrackRequest, editedTrack);

        for (int t = 0; t < (int) main.pages.seqPage->tracks.size(); ++t)
        {
            const auto& track = *main.pages.seqPage->tracks[(size_t) t];

            if (trackView && t != editedTrack)
                continue;

            for (int step = 0; step + 1 < 16; ++step)
            {
                const auto tag = track.valueTagArea (step);
                const auto next = track.valueTagArea (step + 1);

                if (! tag.isEmpty() && ! next.isEmpty())
                {
                    EXPECT_GE (next.getX() - tag.getRight(), 2)
                        << (trackView ? "track view" : "overview") << ", track " << t << ", steps " << step << " and " << step + 1;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorSpecks, ::testing::Values (
    WindowSize { 452, 266 }, WindowSize { 700, 411 }, WindowSize { 711, 418 }, WindowSize { 1012, 595 },
    WindowSize { 1191, 700 }, WindowSize { 1429, 840 }));
}
