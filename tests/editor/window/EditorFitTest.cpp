// Every page and dialog of the real editor window at its smallest, 700-wide, 1012-wide, design and
// largest sizes: what the user sees of each control of the pages lies inside the window, clear of
// the edge strips, below the command bar and above the closed keyboard drawer; the command bar
// keeps its design pixels (on a narrow window its right end lies beyond the window's edge).

#include "core/plugin/QuorixAudioProcessor.h"
#include "editor/main/AppBar.h"
#include "editor/main/MainComp.h"
#include "editor/window/QuorixAudioProcessorEditor.h"
#include "tests/support/common/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <ostream>

namespace
{
// Self-scaling pages truncate their geometry to whole pixels.
constexpr float tolerance = 1.0f;

struct Scene
{
    const char* name;
    std::function<void (MainComp&)> open;
    bool drawerOpen = false;
};

void openScanWarnings (MainComp& main)
{
    main.setScanVisible (true);
    main.state.link.globals.clear();
    main.state.link.globals.insertMultiple (0, 1, 110);
    main.dialogs.scanPage->checkGlobalSettings();
}

void openScanNotConnected (MainComp& main)
{
    main.setScanVisible (true);

    // No MIDI devices here: the scan has nothing to try and ends within its first ticks.
    for (int tick = 0; tick < 20 && ! main.dialogs.scanPage->notConnected; ++tick)
        main.dialogs.scanPage->timerCallback();
}

std::vector<Scene> scenes()
{
    std::vector<Scene> list {
        { "panel", [] (MainComp&) {} },
        { "bank page", [] (MainComp& m) { m.runCommand (AppBar::bankCommand); } },
        { "write page with rename box", [] (MainComp& m) { m.runCommand (AppBar::writeCommand);
                                                           m.dialogs.writePage->openRename ("Name"); } },
        { "MIDI setup page", [] (MainComp& m) { m.runCommand (AppBar::midiCommand); } },
        { "port scan, not connected", openScanNotConnected },
        { "port scan, warnings", openScanWarnings },
        { "sequencer page", [] (MainComp& m) { m.runCommand (EditorPages::sequencerView); } },
        { "sequencer page, drawer open", [] (MainComp& m) { m.runCommand (EditorPages::sequencerView);
                                                            m.pages.keyboard->setTopLeftPosition (0, m.pages.keyboard->openTop()); }, true },
        { "track view", [] (MainComp& m) { m.runCommand (EditorPages::sequencerView);
                                           m.handleSeqPageCode (SeqPanel::openTrackRequest, 3); } },
        { "about page", [] (MainComp& m) { m.setAboutVisible (true, 0); } },
        { "host-program dialog", [] (MainComp& m) { m.runCommand (AppBar::hostCommand); } },
        { "transfer progress", [] (MainComp& m) { m.startBankTransfer (SynthTransfers::receiveBank, 0); } },
    };

    for (int section = 0; section < 10; ++section)
        list.push_back ({ "zoomed section", [section] (MainComp& m) { m.showZoomSection (100 + section); } });

    return list;
}

/** One component as the user needs to see it: its rectangle in the window, after every
    transform, cut only where the control it belongs to cuts it (a button's own face), never by
    the page it lies on: a control its page cuts off is a control the user cannot reach. */
struct Seen
{
    juce::Component* component;
    juce::Rectangle<float> area;
};

juce::String typeName (const juce::Component& component)
{
    int status = 0;
    char* readable = abi::__cxa_demangle (typeid (component).name(), nullptr, nullptr, &status);
    const juce::String name (status == 0 && readable != nullptr ? readable : typeid (component).name());
    std::free (readable);
    return name;
}

juce::String describe (const juce::Component& component)
{
    juce::String text = typeName (component);

    if (auto* parent = component.getParentComponent())
        text << " in " << typeName (*parent);

    if (auto* label = dynamic_cast<const juce::Label*> (&component))
        text << " \"" << label->getText().substring (0, 20) << "\"";

    return text;
}

/** Every visible component without visible children under `node`; those that lie wholly off
    their page (controls parked out of the way) are left out. */
void collectControls (juce::Component& window, juce::Component& node, juce::Rectangle<float> clip,
                      juce::Rectangle<float> pageArea, std::vector<Seen>& out)
{
    if (! node.isVisible())
        return;

    const auto area = window.getLocalArea (&node, node.getLocalBounds().toFloat()).getIntersection (clip);
    bool hasVisibleChild = false;

    for (auto* child : node.getChildren())
    {
        hasVisibleChild = hasVisibleChild || child->isVisible();
        collectControls (window, *child, area, pageArea, out);
    }

    if (! hasVisibleChild && ! area.isEmpty() && area.intersects (pageArea))
        out.push_back ({ &node, area });
}

/** The controls of every page, dialog and bar of the main component. */
std::vector<Seen> collectPageControls (juce::Component& window, juce::Component& main)
{
    const juce::Rectangle<float> unlimited (-1.0e5f, -1.0e5f, 2.0e5f, 2.0e5f);
    std::vector<Seen> out;

    for (auto* page : main.getChildren())
    {
        if (! page->isVisible())
            continue;

        const auto pageArea = window.getLocalArea (page, page->getLocalBounds().toFloat());
        bool hasVisibleChild = false;

        for (auto* child : page->getChildren())
        {
            hasVisibleChild = hasVisibleChild || child->isVisible();
            collectControls (window, *child, unlimited, pageArea, out);
        }

        if (! hasVisibleChild)
            out.push_back ({ page, pageArea });
    }

    return out;
}

bool isInside (juce::Component& component, juce::Component* ancestor)
{
    return ancestor != nullptr && (&component == ancestor || ancestor->isParentOf (&component));
}

struct AskedSize
{
    int width;
    int height;
};

std::ostream& operator<< (std::ostream& out, const AskedSize& size)
{
    return out << "asked " << size.width << " x " << size.height;
}

class EditorFit : public ::testing::TestWithParam<AskedSize>
{
protected:
    EditorFit()
    {
        useTemporaryHome();
        processor = std::make_unique<QuorixAudioProcessor>();
        processor->state.controllerSettings.firstOpenDone = true;
    }

    ~EditorFit() override
    {
        editor.reset();
        processor.reset();
    }

    QuorixAudioProcessorEditor& openEditorAsked (AskedSize size)
    {
        editor.reset();
        processor->editorWidth = 1191;
        processor->editorHeight = 700;
        editor.reset (dynamic_cast<QuorixAudioProcessorEditor*> (processor->createEditor()));
        editor->setSize (size.width, size.height);
        return *editor;
    }

    void expectEverythingFits (QuorixAudioProcessorEditor& window, const Scene& scene)
    {
        auto& main = *window.mainComp;
        const auto windowArea = window.getLocalBounds().toFloat().expanded (tolerance);
        const float stripsLeft = (float) main.leftStripBounds().getRight() - tolerance;
        const float stripsRight = (float) main.rightStripBounds().getX() + tolerance;
        const float barBottom = window.getLocalArea (main.pages.appBar.get(), main.pages.appBar->getLocalBounds().toFloat()).getBottom();
        const float drawerTop = (float) main.pages.keyboard->getY();

        const auto controls = collectPageControls (window, main);
        int checked = 0;

        for (const auto& seen : controls)
        {
            auto& c = *seen.component;
            const auto& a = seen.area;
            const bool inBar = isInside (c, main.pages.appBar.get());
            const bool inDrawer = isInside (c, main.pages.keyboard.get());

            // Veils and backgrounds span the whole window; the closed drawer's keys wait below it;
            // the bar is not scaled and is checked on its own.
            if (a.getWidth() >= (float) window.getWidth() - tolerance || (inDrawer && ! scene.drawerOpen) || inBar)
                continue;

            ++checked;
            const auto where = juce::String (scene.name) + ": " + describe (c) + " at " + a.toString();
            EXPECT_TRUE (windowArea.contains (a)) << where << " lies outside the window";
            EXPECT_GE (a.getX(), stripsLeft) << where << " lies under the left edge strip";
            EXPECT_LE (a.getRight(), stripsRight) << where << " lies under the right edge strip";

            EXPECT_GE (a.getY(), barBottom - tolerance) << where << " lies under the command bar";

            if (! inDrawer && ! scene.drawerOpen)
            {
                EXPECT_LE (a.getBottom(), drawerTop + tolerance) << where << " lies behind the keyboard drawer";
            }
        }

        EXPECT_GT (checked, 10) << scene.name;
        expectTheBarAtItsDesignPixels (window);

        // The closed drawer's title bar, which pulls it up, shows at the bottom.
        EXPECT_LE (drawerTop + 20.0f * main.state.editorPrefs.scale, (float) window.getHeight() + tolerance) << scene.name;
    }

    /** The bar across the window's top, 23 pixels high, its buttons and label where they are at
        the design size. */
    static void expectTheBarAtItsDesignPixels (QuorixAudioProcessorEditor& window)
    {
        auto& bar = *window.mainComp->pages.appBar;
        EXPECT_EQ (window.getLocalArea (&bar, bar.getLocalBounds()), juce::Rectangle<int> (0, 0, window.getWidth(), 23));

        for (const auto& row : AppBar::buttonRows)
            EXPECT_EQ (window.getLocalArea (&bar, bar.buttonFor (row.buttonId)->getBounds()), juce::Rectangle<int> (row.x, 2, 50, 18))
                << row.caption;

        EXPECT_EQ (window.getLocalArea (&bar, bar.channelLabel->getBounds()), juce::Rectangle<int> (524, 3, 57, 15));
    }

    std::unique_ptr<QuorixAudioProcessor> processor;
    std::unique_ptr<QuorixAudioProcessorEditor> editor;
};

TEST_P (EditorFit, EveryPageShowsEachControlWithinTheWindow)
{
    for (const auto& scene : scenes())
    {
        auto& window = openEditorAsked (GetParam());
        EXPECT_NEAR ((double) window.getHeight(), window.getWidth() * 700.0 / 1191.0, 0.5) << "the design's proportions";

        scene.open (*window.mainComp);
        expectEverythingFits (window, scene);
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorFit, ::testing::Values (
    AskedSize { 452, 266 }, AskedSize { 700, 411 }, AskedSize { 1012, 595 }, AskedSize { 1191, 700 }, AskedSize { 1429, 840 }));

TEST (EditorFitZoom, AZoomedSectionFollowsALaterResize)
{
    useTemporaryHome();
    QuorixAudioProcessor processor;
    processor.state.controllerSettings.firstOpenDone = true;
    processor.editorWidth = 1191;
    processor.editorHeight = 700;
    std::unique_ptr<QuorixAudioProcessorEditor> window (dynamic_cast<QuorixAudioProcessorEditor*> (processor.createEditor()));
    auto& main = *window->mainComp;
    main.showZoomSection (103);

    window->setSize (700, 411);

    // The zoom covers the page area from the bar to the drawer, at the new page scale.
    const auto zoom = window->getLocalArea (main.pages.zoomPanel.get(), main.pages.zoomPanel->getLocalBounds().toFloat());
    const auto pages = main.pageArea().bounds.toFloat();
    EXPECT_TRUE (main.pages.zoomPanel->isVisible());
    EXPECT_NEAR (zoom.getX(), pages.getX(), tolerance);
    EXPECT_NEAR (zoom.getRight(), pages.getRight(), tolerance);
    EXPECT_NEAR (zoom.getY(), 23.0f, tolerance);
    EXPECT_NEAR (zoom.getBottom(), (float) main.pages.keyboard->getY(), tolerance);
}
}
