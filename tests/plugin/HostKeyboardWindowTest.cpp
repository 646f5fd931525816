// The host keeps its keyboard: the built plug-in's editor in a host's X11 window, clicked with
// the real pointer (XTEST), on an X server of the test's own. After a click on any kind of
// control the host's window still has the input focus and Space and Return reach it, with the
// pointer still over the editor; only the rename box takes the keys, and gives them back.

#include <gtest/gtest.h>

#if defined(__linux__)

#include "EditorScreen.h"
#include "EditorSpots.h"
#include "HostedEditorWindow.h"
#include "MessagePump.h"
#include "PrivateXServer.h"
#include "ServerInput.h"
#include "VstHost.h"

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace EditorSpots;

constexpr int settleRounds = 30;
constexpr int minimumMenuSide = 20;

class HostKeepsKeyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* whyNot = nullptr;

        if (! PrivateXServer::start (whyNot))
            GTEST_SKIP() << whyNot;

        ASSERT_TRUE (HostedEditorWindow::prepareDisplay());
        input = std::make_unique<ServerInput>();
        ASSERT_TRUE (input->isAvailable()) << "the X server has no XTEST extension";
        ASSERT_TRUE (hosted.open ("host keyboard test"));
        ASSERT_EQ (hosted.size.width, 1191);
        ASSERT_EQ (hosted.size.height, 700);
        ASSERT_TRUE (host().openEditor (hosted.window.nativeHandle()));

        // Past the first opening's about page, which closes itself.
        ASSERT_TRUE (EditorScreen::settledPanels (host(), hosted.window, hosted.size.width, hosted.size.height).isValid());
        hosted.window.takeFocus();
        ASSERT_EQ (input->focusedWindow(), hostWindow());
    }

    void TearDown() override
    {
        if (hosted.host != nullptr)
        {
            host().closeEditor();
            settle();
            host().unload();
        }
    }

    VstHost& host() { return *hosted.host; }
    unsigned long hostWindow() const { return hosted.window.windowId(); }

    void settle (int rounds = settleRounds)
    {
        EditorScreen::idle (host(), hosted.window, rounds);
    }

    bool idleUntil (const std::function<bool()>& condition, int limitMs = 10000)
    {
        return waitUntil ([&] {
            EditorScreen::idle (host(), hosted.window, 1);
            return condition();
        }, limitMs);
    }

    void clickAt (Spot spot, int button = 1)
    {
        input->moveTo (spot.x, spot.y);
        settle (3);
        input->click (button);
        settle();
    }

    void dragFrom (Spot from, Spot to)
    {
        input->moveTo (from.x, from.y);
        settle (3);
        input->press();
        settle (3);

        for (int step = 1; step <= 8; ++step)
        {
            input->moveTo (from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8);
            settle (2);
        }

        input->release();
        settle();
    }

    /** Clicks `opener` and then the first item of the menu it opens. A value box's menu runs a
        modal loop inside the host's idle call, as in a real host, so the item is clicked from a
        thread of its own while this one idles the editor. */
    void chooseFirstItemOfMenuAt (Spot opener)
    {
        const auto before = input->shownTopLevelWindows();
        std::atomic<bool> chosen { false };
        std::atomic<bool> opened { false };

        std::thread chooser ([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (15);
            unsigned long menu = 0;

            int x = 0, y = 0, width = 0;

            // A menu's shadow may come in windows of its own, thin strips around it: the menu is
            // the largest new window with room for a row.
            while (menu == 0 && std::chrono::steady_clock::now() < until)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
                int largest = 0;

                for (auto w : input->shownTopLevelWindows())
                {
                    int wx = 0, wy = 0, ww = 0, wh = 0;

                    if (w != hostWindow() && std::find (before.begin(), before.end(), w) == before.end()
                        && input->windowBounds (w, wx, wy, ww, wh) && ww >= minimumMenuSide && wh >= minimumMenuSide
                        && ww * wh > largest)
                    {
                        largest = ww * wh;
                        menu = w;
                        x = wx, y = wy, width = ww;
                    }
                }
            }

            if (menu != 0)
            {
                opened = true;
                // Let the menu see the pointer arrive on its first item before the click.
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
                input->moveTo (x + width / 2, y + 12);
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
                input->click();
            }

            chosen = true;
        });

        clickAt (opener);
        idleUntil ([&] { return chosen.load(); });
        chooser.join();
        EXPECT_TRUE (opened) << "no menu opened";
        settle();
    }

    /** The host's window has the input focus, and Space and Return typed now (with the pointer
        wherever the last click left it) reach it. */
    void expectTheHostKeepsItsKeys (const std::string& after)
    {
        settle();
        EXPECT_EQ (input->focusedWindow(), hostWindow()) << after << ": the editor took the input focus";

        for (const unsigned long key : { (unsigned long) XK_space, (unsigned long) XK_Return })
        {
            const auto before = hosted.window.keysReceived().size();
            input->typeKey (key);
            EXPECT_TRUE (idleUntil ([&] { return hosted.window.keysReceived().size() > before; }))
                << after << ": " << (key == XK_space ? "Space" : "Return") << " did not reach the host";
        }

        // Each step starts as a host leaves it: its own window focused.
        hosted.window.takeFocus();
    }

    HostedEditorWindow hosted;
    // Made once the display is the test's own.
    std::unique_ptr<ServerInput> input;
};

TEST_F (HostKeepsKeyboard, KeysTypedWithThePointerOverTheEditorReachTheHost)
{
    input->moveTo (panelLogo.x, panelLogo.y);
    expectTheHostKeepsItsKeys ("the pointer resting over the editor");
}

TEST_F (HostKeepsKeyboard, AClickOnAnyKindOfControlLeavesTheKeysWithTheHost)
{
    struct Step
    {
        const char* what;
        std::function<void()> act;
    };

    const std::vector<Step> steps {
        { "a knob", [&] {
              host().clearParameterEdits();
              clickAt (oscFrequencyKnob);
              EXPECT_TRUE (idleUntil ([&] { return ! host().parameterEdits().empty(); })) << "the knob saw no press";
          } },
        { "a switch", [&] { clickAt (keyboardSwitch); } },
        { "a value box and its menu", [&] { chooseFirstItemOfMenuAt (glideModeBox); } },
        { "the panel", [&] { clickAt (panelLogo); } },
        { "a section, zoomed by the right button", [&] { clickAt (oscillatorSection, 3); } },
        { "the zoom's veil, which closes it", [&] { clickAt (zoomVeil); } },
        { "a command button", [&] { clickAt (recvButton); } },
        { "a command button and its menu", [&] { chooseFirstItemOfMenuAt (editButton); } },
        { "the channel label and its menu", [&] { chooseFirstItemOfMenuAt (channelLabel); } },
        { "the bank page's command button", [&] { clickAt (bankButton); } },
        { "a row of the program grid", [&] { clickAt (fourthGridRow); } },
        { "the command button that closes the bank page", [&] { clickAt (bankButton); } },
        { "the drawer's title bar, pulled up", [&] { dragFrom (drawerTitle, drawerPulledUp); } },
        { "a key of the drawer's keyboard", [&] { clickAt (lowestKey); } },
        { "the command button of the host-program dialog", [&] { clickAt (hostButton); } },
        { "the resize corner, which the open dialog blocks", [&] { clickAt (resizeCorner); } },
        { "the dialog's CANCEL", [&] { clickAt (hostDialogCancel); } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        ASSERT_EQ (input->focusedWindow(), hostWindow());
        step.act();
        expectTheHostKeepsItsKeys (std::string ("after a click on ") + step.what);
    }
}

TEST_F (HostKeepsKeyboard, TheRenameBoxTakesTheKeysWhileItIsOpenAndGivesThemBack)
{
    clickAt (writeButton);
    expectTheHostKeepsItsKeys ("opening the write page");

    clickAt (writeDisplayName);
    ASSERT_TRUE (idleUntil ([&] { return input->focusedWindow() != hostWindow(); })) << "the rename box took no keys";
    EXPECT_TRUE (input->isInside (input->focusedWindow(), hostWindow())) << "the keys went outside the editor";

    const auto keysBefore = hosted.window.keysReceived().size();

    for (const unsigned long key : { (unsigned long) XK_k, (unsigned long) XK_q, (unsigned long) XK_7, (unsigned long) XK_z })
        input->typeKey (key);

    settle();
    EXPECT_EQ (hosted.window.keysReceived().size(), keysBefore) << "the host got what was typed into the box";

    clickAt (renameOk);
    EXPECT_TRUE (idleUntil ([&] { return input->focusedWindow() == hostWindow(); })) << "the box kept the keys after it closed";
    expectTheHostKeepsItsKeys ("closing the rename box");

    // The name typed into the box is the written program's: stored with the edit buffer, it is
    // in the host's bank chunk.
    clickAt (writePageWrite);
    settle();
    const auto chunk = host().getChunk (0);
    const std::string typed = "kq7z            ";
    EXPECT_NE (std::search (chunk.begin(), chunk.end(), typed.begin(), typed.end()), chunk.end())
        << "the typed name did not reach the program";
}
}

#endif
