// Presses on the real editor's window, and what the host sees of them: every begin has one end,
// and no end comes without a begin, also for presses that hit nothing and presses in quick
// succession.

#include "EditorWindowRig.h"
#include "editor/controls/Envel.h"
#include "editor/controls/PuxCont.h"
#include "editor/main/MainComp.h"
#include "editor/panel/EditorPanel.h"
#include "tests/support/common/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace
{
/** The gestures as the host is told of them, per parameter: "b" and "e" in order. */
struct HostGestureLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { edges[index] += "b"; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { edges[index] += "e"; }

    bool allClosed() const
    {
        for (const auto& [index, seen] : edges)
            if (! seen.empty() && seen.back() != 'e')
                return false;

        return true;
    }

    std::map<int, std::string> edges;
};

/** Where the presses go: a point of the editor's window and the parameters it belongs to. */
struct Target
{
    juce::Point<float> point;
    std::vector<int> parameters;
};

using TargetFinder = std::function<Target (QuorixAudioProcessorEditor&)>;

PuxCont* firstControlOfStyle (EditorPanel& panel, int style)
{
    for (auto* control : panel.controls)
        if (control->style == style && control->isShowing() && control->getWidth() > 30)
            return control;

    return nullptr;
}

Target onControl (QuorixAudioProcessorEditor& editor, int style, float xFraction)
{
    auto* control = firstControlOfStyle (*editor.mainComp->pages.synthPanel, style);

    if (control == nullptr)
        return {};

    const auto area = editor.getLocalArea (control, control->getLocalBounds()).toFloat();
    return { { area.getX() + area.getWidth() * xFraction, area.getY() + 8.0f }, { control->paramIndex } };
}

Target besideEveryHandle (QuorixAudioProcessorEditor& editor)
{
    auto& panel = *editor.mainComp->pages.synthPanel;
    auto& graph = *panel.envelopes[0];

    // The lower right corner of the picture lies below the release end at every value.
    for (int x = graph.getWidth() - 6; x > graph.getWidth() / 2; --x)
    {
        const int y = graph.getHeight() - 6;

        if (graph.handleAt (x, y) == Envel::noHandle)
        {
            return { editor.getLocalPoint (&graph, juce::Point<int> (x, y)).toFloat(), {} };
        }
    }

    return {};
}

Target onHandle (QuorixAudioProcessorEditor& editor)
{
    auto& graph = *editor.mainComp->pages.synthPanel->envelopes[0];

    for (int y = 0; y < graph.getHeight(); ++y)
        for (int x = 0; x < graph.getWidth(); ++x)
            if (graph.handleAt (x, y) == Envel::attackPeak)
                return { editor.getLocalPoint (&graph, juce::Point<int> (x, y)).toFloat(), {} };

    return {};
}

struct PressRow
{
    const char* name;
    TargetFinder find;
    int presses;
    /** What the host is to see for the target's parameters ("" for nothing at all). */
    std::string expected;
};

std::ostream& operator<< (std::ostream& out, const PressRow& row) { return out << row.name; }

class EditorPressesFixture : public ::testing::Test, protected EditorWindowRig
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no display for the editor's window";

        open();
        processor->addListener (&log);
        pumpMessagesFor (100);
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->removeListener (&log);

        close();
    }

    HostGestureLog log;
};

class EditorPresses : public EditorPressesFixture, public ::testing::WithParamInterface<PressRow>
{
};

TEST_P (EditorPresses, EveryBeginHasOneEndAndNoEndComesWithoutABegin)
{
    const auto& row = GetParam();
    const auto target = row.find (*editor);
    ASSERT_FALSE (target.point.isOrigin()) << "no such place on the panel";

    // Presses 30 ms apart: well within the tenth of a second after a release in which the
    // release's end is still waiting, with the message loop turning in between as it does.
    for (int i = 0; i < row.presses; ++i)
    {
        if (i > 0)
            pumpMessagesFor (30);

        mouse->press (target.point.x, target.point.y);
        mouse->release (target.point.x, target.point.y);
    }

    // The last end comes a tenth of a second after the release; then nothing more.
    pumpMessagesUntil ([this] { return log.allClosed() && ! log.edges.empty(); }, 3000);
    pumpMessagesFor (300);

    for (const auto& [index, seen] : log.edges)
    {
        std::string pairs;

        for (size_t n = 0; n < seen.size() / 2; ++n)
            pairs += "be";

        EXPECT_EQ (seen, pairs) << "parameter " << index;
    }

    std::string all;

    for (const auto& [index, seen] : log.edges)
        all += seen.empty() ? "" : seen + ";";

    EXPECT_EQ (all, row.expected);
}

INSTANTIATE_TEST_SUITE_P (Table, EditorPresses, ::testing::Values (
    PressRow { "switch, on its switch", [] (auto& e) { return onControl (e, PuxCont::switchStyle, 0.1f); }, 1, "be;" },
    PressRow { "switch, on its dead area", [] (auto& e) { return onControl (e, PuxCont::switchStyle, 0.9f); }, 1, "" },
    PressRow { "switch, twice quickly", [] (auto& e) { return onControl (e, PuxCont::switchStyle, 0.1f); }, 2, "bebe;" },
    PressRow { "switch dead area, three times", [] (auto& e) { return onControl (e, PuxCont::switchStyle, 0.9f); }, 3, "" },
    PressRow { "knob, once", [] (auto& e) { return onControl (e, PuxCont::knobStyle, 0.5f); }, 1, "be;" },
    PressRow { "knob, twice quickly", [] (auto& e) { return onControl (e, PuxCont::knobStyle, 0.5f); }, 2, "bebe;" },
    PressRow { "envelope, beside every handle", [] (auto& e) { return besideEveryHandle (e); }, 1, "" },
    PressRow { "envelope, twice beside the handles", [] (auto& e) { return besideEveryHandle (e); }, 2, "" },
    PressRow { "envelope, on a handle", [] (auto& e) { return onHandle (e); }, 1, "be;be;be;be;" },
    PressRow { "envelope, twice quickly on a handle", [] (auto& e) { return onHandle (e); }, 2, "bebe;bebe;bebe;bebe;" }));

TEST_F (EditorPressesFixture, AnEditorClosedInTheMiddleOfADragEndsItsGesture)
{
    const auto target = onControl (*editor, PuxCont::knobStyle, 0.5f);
    ASSERT_FALSE (target.point.isOrigin()) << "no knob on the panel";

    mouse->press (target.point.x, target.point.y);
    mouse->drag (target.point.x, target.point.y - 20.0f);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! log.edges.empty(); }, 3000)) << "the press began nothing";

    mouse.reset();
    editor.reset();
    pumpMessagesFor (300);

    ASSERT_EQ (log.edges.size(), 1u);
    EXPECT_EQ (log.edges.begin()->second, "be");
}
}
