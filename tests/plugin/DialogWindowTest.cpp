// The built plug-in's file dialogs and menus on screen, driven with the real pointer and keys
// (XTEST) on an X server of the test's own, through the VST2 test host:
// - whatever closes a dialog or a menu, the editor shows what lies under it a moment later,
//   without waiting for the pointer to move;
// - a host that closes the editor while a dialog (or its question) is open finds every window
//   of the editor gone once effEditClose has returned, and then unloads the plug-in, at once or
//   after a pause, processing or not, without a crash or a hang.

#include <gtest/gtest.h>

#if defined(__linux__)

#include "tests/support/common/MessagePump.h"
#include "tests/support/plugin/HostedEditorWindow.h"
#include "tests/support/plugin/PrivateDesktopTest.h"
#include "tests/support/xserver/EditorScreen.h"
#include "tests/support/xserver/ServerInput.h"
#include "tools/vsthost/EditorSpots.h"
#include "tools/vsthost/VstHost.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace EditorSpots;

constexpr Spot fileButton { 115, 11 };
constexpr int settleRounds = 30;
constexpr int minimumWindowSide = 20;
constexpr int nameBoxAboveBottom = 65;

/** How a dialog or menu is opened and closed by the user. */
enum class Opening
{
    loadDialog,       // FILE > Load Single Program
    saveDialog,       // FILE > Save
    replaceQuestion,  // FILE > Save, a name that exists: the question before it is replaced
    channelMenu       // the channel label's menu
};

juce::File homeFolder()
{
    const char* home = std::getenv ("HOME");
    return juce::File (juce::String (home != nullptr ? home : "/tmp"));
}

class DialogWindows : public PrivateDesktopTest
{
protected:
    void TearDown() override { closeAndUnload (false); }

    /** A fresh instance with its editor open and settled at the top left corner. */
    void openEditor()
    {
        hosted = std::make_unique<HostedEditorWindow>();
        ASSERT_TRUE (hosted->open ("dialog test"));
        ASSERT_TRUE (host().openEditor (hosted->window.nativeHandle()));
        editorOpen = true;
        ASSERT_TRUE (EditorScreen::settledPanels (host(), hosted->window, hosted->size.width, hosted->size.height).isValid());
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE (input->windowBounds (hostWindow(), x, y, width, height));
        ASSERT_EQ (x, 0);
        ASSERT_EQ (y, 0);
        hosted->window.takeFocus();
        plugInWindowsBefore = otherWindows();
    }

    /** The host closes the editor and its window, stops processing and unloads the plug-in,
        with `pauseMs` between closing and the rest. */
    void closeAndUnload (bool processing, int pauseMs = 0)
    {
        if (hosted == nullptr || hosted->host == nullptr)
            return;

        if (editorOpen)
            host().closeEditor();

        editorOpen = false;
        hosted->window.destroy();

        if (pauseMs > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (pauseMs));

        if (processing)
            host().stopProcessing();

        host().unload();
        hosted.reset();
    }

    VstHost& host() { return *hosted->host; }
    unsigned long hostWindow() const { return hosted->window.windowId(); }

    void settle (int rounds = settleRounds) { EditorScreen::idle (host(), hosted->window, rounds); }

    bool idleUntil (const std::function<bool()>& condition, int limitMs = 10000)
    {
        return waitUntil ([&] {
            EditorScreen::idle (host(), hosted->window, 1);
            return condition();
        }, limitMs);
    }

    /** The shown top-level windows other than the host's, the sizable ones (a menu's shadow may
        come in thin strips of its own). */
    std::vector<unsigned long> otherWindows() const
    {
        std::vector<unsigned long> found;

        for (auto w : input->shownTopLevelWindows())
        {
            int x = 0, y = 0, width = 0, height = 0;

            if (w != hostWindow() && input->windowBounds (w, x, y, width, height) && width >= minimumWindowSide
                && height >= minimumWindowSide)
                found.push_back (w);
        }

        return found;
    }

    /** The windows shown now that were not before the editor opened anything. */
    std::vector<unsigned long> newWindows() const
    {
        std::vector<unsigned long> found;

        for (auto w : otherWindows())
            if (std::find (plugInWindowsBefore.begin(), plugInWindowsBefore.end(), w) == plugInWindowsBefore.end())
                found.push_back (w);

        return found;
    }

    /** The pointer to `spot` of the screen (the host's window is at its top left corner). */
    void pointTo (Spot spot)
    {
        input->moveTo (spot.x, spot.y);
        pointer = spot;
    }

    void clickAt (Spot spot)
    {
        pointTo (spot);
        settle (3);
        input->click();
        settle (5);
    }

    void typeKeys (const std::vector<unsigned long>& keys)
    {
        for (auto key : keys)
        {
            input->typeKey (key);
            settle (3);
        }
    }

    /** Clicks into the file-name box of the dialog just opened and types `keys` there. The box
        lies along the bottom of the framework's file browser, just above the dialog's buttons. */
    void typeName (const std::vector<unsigned long>& keys)
    {
        int x = 0, y = 0, width = 0, height = 0;
        const auto shown = newWindows();
        ASSERT_FALSE (shown.empty());
        ASSERT_TRUE (input->windowBounds (shown.back(), x, y, width, height));
        pointTo ({ x + width / 2, y + height - nameBoxAboveBottom });
        settle (3);
        input->click();
        settle (5);
        typeKeys (keys);
    }

    /** Opens what `opening` names and waits until its window (or windows) is shown. */
    void open (Opening opening)
    {
        const auto shownBefore = newWindows().size();

        if (opening == Opening::channelMenu)
        {
            clickAt (channelLabel);
        }
        else
        {
            clickAt (fileButton);
            ASSERT_TRUE (idleUntil ([&] { return newWindows().size() > shownBefore; })) << "the FILE menu did not open";
            const auto menu = newWindows();
            typeKeys (opening == Opening::loadDialog ? std::vector<unsigned long> { XK_Down, XK_Return }
                                                     : std::vector<unsigned long> { XK_Down, XK_Down, XK_Return });
            ASSERT_TRUE (idleUntil ([&] {
                const auto now = newWindows();
                return std::none_of (menu.begin(), menu.end(), [&] (auto w) { return std::find (now.begin(), now.end(), w) != now.end(); });
            })) << "the FILE menu stayed open";
        }

        ASSERT_TRUE (idleUntil ([&] { return newWindows().size() > shownBefore; })) << "nothing opened";

        if (opening == Opening::replaceQuestion)
        {
            const auto withDialog = newWindows().size();
            typeName ({ XK_t, XK_a, XK_k, XK_e, XK_n, XK_Return });
            ASSERT_TRUE (idleUntil ([&] { return newWindows().size() > withDialog; })) << "no question before the file was replaced";
        }
    }

    /** Closes what `opening` opened, as the user would, with Return. */
    void closeByReturn (Opening opening)
    {
        switch (opening)
        {
            case Opening::loadDialog: typeName ({ XK_t, XK_a, XK_k, XK_e, XK_n, XK_Return }); break;
            case Opening::saveDialog: typeName ({ XK_n, XK_e, XK_w, XK_Return }); break;
            case Opening::replaceQuestion: typeKeys ({ XK_Return }); break;
            case Opening::channelMenu: typeKeys ({ XK_Down, XK_Down, XK_Return }); break;
        }
    }

    std::unique_ptr<HostedEditorWindow> hosted;
    std::vector<unsigned long> plugInWindowsBefore;
    bool editorOpen = false;
    Spot pointer { 0, 0 };
};

//==============================================================================
struct GhostRow
{
    const char* name;
    Opening opening;
};

class NoGhost : public DialogWindows, public ::testing::WithParamInterface<GhostRow>
{
};

TEST_P (NoGhost, TheEditorShowsWhatLiesUnderAClosedWindowWithoutInput)
{
    // A file of that name, for the load dialog to read and the question to be about.
    const auto taken = homeFolder().getChildFile ("taken");
    ASSERT_TRUE (taken.replaceWithText ("not a program"));

    openEditor();
    open (GetParam().opening);
    const auto shown = newWindows();
    ASSERT_FALSE (shown.empty());

    closeByReturn (GetParam().opening);
    ASSERT_TRUE (idleUntil ([&] { return newWindows().empty(); })) << "the window did not close";

    // A moment later, with the host idling the editor as it does and no input at all.
    settle (20);
    const auto afterClose = EditorScreen::capture (hostWindow(), hosted->size.width, hosted->size.height);

    // The pointer moves off and back to where it was: the editor then certainly shows what is
    // there.
    const auto where = pointer;
    pointTo (panelLogo);
    settle (20);
    pointTo (where);
    settle (20);
    const auto afterMove = EditorScreen::capture (hostWindow(), hosted->size.width, hosted->size.height);

    ASSERT_TRUE (afterClose.isValid() && afterMove.isValid());
    EXPECT_TRUE (EditorScreen::samePixels (afterClose, afterMove)) << "the closed window's picture stayed until the pointer moved";
}

INSTANTIATE_TEST_SUITE_P (Closings, NoGhost, ::testing::Values (
    GhostRow { "LoadDialogByReturn", Opening::loadDialog },
    GhostRow { "SaveDialogByReturn", Opening::saveDialog },
    GhostRow { "ReplaceQuestionByReturn", Opening::replaceQuestion },
    GhostRow { "ChannelMenuByReturn", Opening::channelMenu }),
    [] (const ::testing::TestParamInfo<GhostRow>& row) { return std::string (row.param.name); });

//==============================================================================
struct CloseRow
{
    const char* name;
    Opening opening;
    bool processing;
    int pauseMs;
};

class HostClosesUnderADialog : public DialogWindows, public ::testing::WithParamInterface<CloseRow>
{
};

constexpr int closeRounds = 3;

TEST_P (HostClosesUnderADialog, EveryWindowGoesWithTheEditorAndUnloadingIsSafe)
{
    const auto& row = GetParam();
    ASSERT_TRUE (homeFolder().getChildFile ("taken").replaceWithText ("not a program"));

    for (int round = 0; round < closeRounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        openEditor();

        if (row.processing)
            host().startProcessing (48000.0, 256);

        open (row.opening);
        ASSERT_FALSE (newWindows().empty());

        host().closeEditor();
        editorOpen = false;

        // Gone once effEditClose has returned: the host runs nothing of the plug-in meanwhile
        // (a short wait only for the server to have handled what the plug-in sent).
        EXPECT_TRUE (waitUntil ([&] { return newWindows().empty(); }, 2000))
            << newWindows().size() << " window(s) of the closed editor still shown";

        closeAndUnload (row.processing, row.pauseMs);
    }
}

INSTANTIATE_TEST_SUITE_P (Orders, HostClosesUnderADialog, ::testing::Values (
    CloseRow { "LoadDialogAtOnce", Opening::loadDialog, false, 0 },
    CloseRow { "LoadDialogAfterAPause", Opening::loadDialog, true, 500 },
    CloseRow { "SaveDialogAtOnce", Opening::saveDialog, true, 0 },
    CloseRow { "SaveDialogAfterAPause", Opening::saveDialog, false, 500 },
    CloseRow { "ReplaceQuestionAtOnce", Opening::replaceQuestion, true, 0 },
    CloseRow { "ReplaceQuestionAfterAPause", Opening::replaceQuestion, false, 500 },
    CloseRow { "MenuAtOnce", Opening::channelMenu, true, 0 }),
    [] (const ::testing::TestParamInfo<CloseRow>& row) { return std::string (row.param.name); });
}

#endif
