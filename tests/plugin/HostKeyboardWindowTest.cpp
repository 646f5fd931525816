// The host keeps its keyboard: the built plug-in's editor in a host's X11 window, clicked with
// the real pointer (XTEST), on an X server of the test's own. After a click on any kind of
// control the host's window still has the input focus and Space and Return reach it, with the
// pointer still over the editor; only the rename box and an open menu take the keys, and give
// them back. A menu left open when the user turns to another application closes, with a window
// manager (openbox) and without one.

#include <gtest/gtest.h>

#if defined(__linux__)

#include "tests/support/common/MessagePump.h"
#include "tests/support/plugin/HostedEditorWindow.h"
#include "tests/support/plugin/PrivateDesktopTest.h"
#include "tests/support/xserver/EditorScreen.h"
#include "tests/support/xserver/ServerInput.h"
#include "tests/support/xserver/WindowManager.h"
#include "tools/vsthost/EditorSpots.h"
#include "tools/vsthost/VstHost.h"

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

class HostKeepsKeyboard : public PrivateDesktopTest
{
protected:
    void SetUp() override
    {
        PrivateDesktopTest::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        const char* whyNot = nullptr;

        if (withWindowManager() && ! windowManager.start (whyNot))
            GTEST_SKIP() << whyNot;

        ASSERT_TRUE (hosted.open ("host keyboard test", 0, 0, focusKeeping()));
        ASSERT_EQ (hosted.size.width, 1191);
        ASSERT_EQ (hosted.size.height, 700);
        ASSERT_TRUE (host().openEditor (hosted.window.nativeHandle()));

        // Past the first opening's about page, which closes itself.
        ASSERT_TRUE (EditorScreen::settledPanels (host(), hosted.window, hosted.size.width, hosted.size.height).isValid());
        // A window manager puts the window inside a frame of its own, where it likes: the
        // window is asked to the top left corner, leaving the screen below it free.
        int width = 0, height = 0;
        ASSERT_TRUE (idleUntil ([&] {
            hosted.window.moveTo (0, 0);
            return input->windowBounds (hostWindow(), origin.x, origin.y, width, height) && origin.x < 50 && origin.y < 50;
        })) << "the host's window is not at the top left corner";

        hosted.window.takeFocus();
        ASSERT_TRUE (idleUntil ([&] { return input->focusedWindow() == hostFocus(); }));
    }

    virtual bool withWindowManager() const { return false; }
    virtual X11EditorWindow::FocusKeeping focusKeeping() const { return X11EditorWindow::FocusKeeping::onWindow; }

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
    /** The window the host keeps its keys on: its own, or one beside the editor. */
    unsigned long hostFocus() const { return hosted.window.focusWindow(); }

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

    /** The pointer to `spot` of the host's window. */
    void pointAt (Spot spot)
    {
        input->moveTo (origin.x + spot.x, origin.y + spot.y);
    }

    void clickAt (Spot spot, int button = 1)
    {
        pointAt (spot);
        settle (3);
        input->click (button);
        settle();
    }

    void dragFrom (Spot from, Spot to)
    {
        pointAt (from);
        settle (3);
        input->press();
        settle (3);

        for (int step = 1; step <= 8; ++step)
        {
            pointAt ({ from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8 });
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
        EXPECT_EQ (input->focusedWindow(), hostFocus()) << after << ": the host's focus window lost the input focus";

        for (const unsigned long key : { (unsigned long) XK_space, (unsigned long) XK_Return })
        {
            const auto before = hosted.window.keysReceived().size();
            input->typeKey (key);
            EXPECT_TRUE (idleUntil ([&] { return hosted.window.keysReceived().size() > before; }))
                << after << ": " << (key == XK_space ? "Space" : "Return") << " did not reach the host";
        }

        // Each step starts as a host leaves it: its own window focused.
        hosted.window.takeFocus();
        idleUntil ([&] { return input->focusedWindow() == hostFocus(); });
    }

    /** The menu that clicking `opener` opens: the largest new top-level window with room for a
        row (its shadow may come in thin windows of its own); 0 when none opened. */
    unsigned long openMenuAt (Spot opener)
    {
        const auto before = input->shownTopLevelWindows();
        clickAt (opener);
        unsigned long menu = 0;

        idleUntil ([&] {
            int largest = 0;

            for (auto w : input->shownTopLevelWindows())
            {
                int x = 0, y = 0, width = 0, height = 0;

                if (std::find (before.begin(), before.end(), w) == before.end()
                    && input->windowBounds (w, x, y, width, height) && width >= minimumMenuSide && height >= minimumMenuSide
                    && width * height > largest)
                {
                    largest = width * height;
                    menu = w;
                }
            }

            return menu != 0;
        });

        return menu;
    }

    bool isShown (unsigned long window) const
    {
        const auto shown = input->shownTopLevelWindows();
        return std::find (shown.begin(), shown.end(), window) != shown.end();
    }

    /** The host parameter called `name`, -1 when there is none. */
    int parameterCalled (const std::string& name)
    {
        for (int i = 0; i < host().numParams(); ++i)
            if (host().parameterName (i) == name)
                return i;

        return -1;
    }

    /** What the host's window shows in `area`. */
    juce::Image pictureOf (juce::Rectangle<int> area)
    {
        settle();
        const auto whole = EditorScreen::capture (hostWindow(), hosted.size.width, hosted.size.height);
        return whole.isValid() ? whole.getClippedImage (area).createCopy() : juce::Image();
    }

    // First, so that it goes last, after every window it manages.
    WindowManager windowManager;
    HostedEditorWindow hosted;
    // Made once the display is the test's own.
    Spot origin { 0, 0 };
};

TEST_F (HostKeepsKeyboard, KeysTypedWithThePointerOverTheEditorReachTheHost)
{
    pointAt (panelLogo);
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
        ASSERT_EQ (input->focusedWindow(), hostFocus());
        step.act();
        expectTheHostKeepsItsKeys (std::string ("after a click on ") + step.what);
    }
}

TEST_F (HostKeepsKeyboard, TheRenameBoxTakesTheKeysWhileItIsOpenAndGivesThemBack)
{
    clickAt (writeButton);
    expectTheHostKeepsItsKeys ("opening the write page");

    clickAt (writeDisplayName);
    ASSERT_TRUE (idleUntil ([&] { return input->focusedWindow() != hostFocus(); })) << "the rename box took no keys";
    EXPECT_TRUE (input->isInside (input->focusedWindow(), hostWindow())) << "the keys went outside the editor";

    const auto keysBefore = hosted.window.keysReceived().size();

    for (const unsigned long key : { (unsigned long) XK_k, (unsigned long) XK_q, (unsigned long) XK_7, (unsigned long) XK_z })
        input->typeKey (key);

    settle();
    EXPECT_EQ (hosted.window.keysReceived().size(), keysBefore) << "the host got what was typed into the box";

    clickAt (renameOk);
    EXPECT_TRUE (idleUntil ([&] { return input->focusedWindow() == hostFocus(); })) << "the box kept the keys after it closed";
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

//==============================================================================
// An open menu has the keyboard: arrows, Return and Escape work it, none of them reaches the
// host, and the host has its keys again once the menu has closed.
struct MenuKeysRow
{
    const char* name;
    std::vector<Spot> before;
    Spot opener;
    std::vector<unsigned long> keys;
    enum Effect { glideChosen, glideKept, pictureChanged } effect;
    juce::Rectangle<int> picture;
};

class MenuKeys : public HostKeepsKeyboard, public ::testing::WithParamInterface<MenuKeysRow>
{
};

// The glide mode starts as its first value; Down Down picks its second.
constexpr const char* firstGlideMode = "Fixed Rate";
constexpr const char* secondGlideMode = "Fixed Rate Auto";

TEST_P (MenuKeys, TheOpenMenuTakesItsKeysAndGivesThemBackWhenItCloses)
{
    const auto& row = GetParam();
    const int glide = parameterCalled ("Glide Mode");
    ASSERT_GE (glide, 0);
    host().setParameter (glide, 0.0f);
    ASSERT_TRUE (idleUntil ([&] { return host().parameterDisplay (glide) == firstGlideMode; }));

    for (auto spot : row.before)
        clickAt (spot);

    hosted.window.takeFocus();
    pointAt (row.opener);
    const auto pictureBefore = pictureOf (row.picture);

    const auto menu = openMenuAt (row.opener);
    ASSERT_NE (menu, 0u) << "no menu opened";

    const auto hostKeysBefore = hosted.window.keysReceived().size();

    for (auto key : row.keys)
    {
        input->typeKey (key);
        settle (5);
    }

    EXPECT_TRUE (idleUntil ([&] { return ! isShown (menu); })) << "the keys did not close the menu";
    settle();
    EXPECT_EQ (hosted.window.keysReceived().size(), hostKeysBefore) << "the host got the menu's keys";

    switch (row.effect)
    {
        case MenuKeysRow::glideChosen:
            EXPECT_TRUE (idleUntil ([&] { return host().parameterDisplay (glide) == secondGlideMode; }))
                << "the glide mode is " << host().parameterDisplay (glide);
            break;
        case MenuKeysRow::glideKept:
            EXPECT_EQ (host().parameterDisplay (glide), firstGlideMode);
            break;
        case MenuKeysRow::pictureChanged:
            EXPECT_FALSE (EditorScreen::samePixels (pictureBefore, pictureOf (row.picture))) << "the choice changed nothing on screen";
            break;
    }

    expectTheHostKeepsItsKeys ("the menu closed");
}

const unsigned long down = XK_Down;

INSTANTIATE_TEST_SUITE_P (Menus, MenuKeys, ::testing::Values (
    MenuKeysRow { "ValueMenuDownDownReturn", {}, glideModeBox, { down, down, XK_Return }, MenuKeysRow::glideChosen, {} },
    MenuKeysRow { "ValueMenuDownEscape", {}, glideModeBox, { down, XK_Escape }, MenuKeysRow::glideKept, {} },
    MenuKeysRow { "ChannelMenuDownDownReturn", {}, channelLabel, { down, down, XK_Return }, MenuKeysRow::pictureChanged,
                  { channelLabel.x - 40, 0, 80, 22 } },
    MenuKeysRow { "CategoryMenuDownDownReturn", { writeButton }, writeDisplayCategory, { down, down, XK_Return },
                  MenuKeysRow::pictureChanged, { writeDisplayCategory.x - 60, writeDisplayCategory.y - 10, 110, 20 } }),
    [] (const ::testing::TestParamInfo<MenuKeysRow>& row) { return std::string (row.param.name); });

//==============================================================================
// Return in the rename box applies the name as OK does, Escape closes the box as Cancel does;
// neither reaches the host, which has its keys again once the box has closed.
struct RenameKeyRow
{
    const char* name;
    unsigned long key;
    bool applied;
};

class RenameKeys : public HostKeepsKeyboard, public ::testing::WithParamInterface<RenameKeyRow>
{
};

TEST_P (RenameKeys, TheKeyClosesTheBox)
{
    const auto& row = GetParam();
    clickAt (writeButton);
    hosted.window.takeFocus();
    clickAt (writeDisplayName);
    ASSERT_TRUE (idleUntil ([&] { return input->focusedWindow() != hostFocus(); })) << "the rename box took no keys";

    const auto keysBefore = hosted.window.keysReceived().size();

    for (const unsigned long key : { (unsigned long) XK_k, (unsigned long) XK_q, (unsigned long) XK_7, (unsigned long) XK_z, row.key })
        input->typeKey (key);

    EXPECT_TRUE (idleUntil ([&] { return input->focusedWindow() == hostFocus(); })) << "the box stayed open";
    EXPECT_EQ (hosted.window.keysReceived().size(), keysBefore) << "the host got what was typed into the box";
    expectTheHostKeepsItsKeys ("the key closed the rename box");

    clickAt (writePageWrite);
    settle();
    const auto chunk = host().getChunk (0);
    const std::string typed = "kq7z            ";
    EXPECT_EQ (std::search (chunk.begin(), chunk.end(), typed.begin(), typed.end()) != chunk.end(), row.applied)
        << (row.applied ? "the typed name did not reach the program" : "the name was applied");
}

INSTANTIATE_TEST_SUITE_P (Keys, RenameKeys, ::testing::Values (
    RenameKeyRow { "ReturnAppliesTheName", XK_Return, true },
    RenameKeyRow { "EscapeDropsIt", XK_Escape, false }),
    [] (const ::testing::TestParamInfo<RenameKeyRow>& row) { return std::string (row.param.name); });

//==============================================================================
// A menu left open when the user turns to another application closes: with a window manager,
// which gives that application the focus at the click, and without one, where the application
// takes it itself. The other application has the keys typed then.
struct TurnAwayRow
{
    const char* name;
    bool windowManager;
};

class MenuLeftOpen : public HostKeepsKeyboard, public ::testing::WithParamInterface<TurnAwayRow>
{
protected:
    bool withWindowManager() const override { return GetParam().windowManager; }
};

TEST_P (MenuLeftOpen, ClosesWhenTheUserTurnsToAnotherApplication)
{
    X11EditorWindow other;
    ASSERT_TRUE (other.create (300, 150, "another application"));
    const auto otherWindow = other.windowId();

    // Asked again until it is there: a window manager places a new window its own way first.
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE (idleUntil ([&] {
        other.moveTo (200, 780);
        other.pumpEvents();
        return input->windowBounds (otherWindow, x, y, width, height) && y > origin.y + hosted.size.height;
    })) << "the other application's window is not below the editor: " << x << "," << y << " " << width << "x" << height << " editor at " << origin.x << "," << origin.y;

    const int glide = parameterCalled ("Glide Mode");
    ASSERT_GE (glide, 0);
    const auto glideBefore = host().parameterDisplay (glide);

    // The user comes back to the host: a window manager focuses its window at a click.
    if (GetParam().windowManager)
        clickAt (panelLogo);
    else
        hosted.window.takeFocus();

    ASSERT_TRUE (idleUntil ([&] { return input->focusedWindow() == hostFocus(); }));

    const auto menu = openMenuAt (glideModeBox);
    ASSERT_NE (menu, 0u) << "no menu opened";

    input->moveTo (x + width / 2, y + height / 2);
    settle (3);

    input->click();

    // The focus leaves the editor: the window manager moves it at the click. Now and then
    // openbox parks it on a window of its own instead of the window just framed (seen with the
    // old editor too, which takes no focus at all); the application then takes it itself, as
    // one without a window manager does.
    if (GetParam().windowManager)
    {
        ASSERT_TRUE (idleUntil ([&] { return ! input->isInside (input->focusedWindow(), hostWindow()); }))
            << "the click left the focus with the editor";
    }

    if (! input->isInside (input->focusedWindow(), otherWindow))
        other.takeFocus();

    ASSERT_TRUE (idleUntil ([&] { return input->isInside (input->focusedWindow(), otherWindow); }))
        << "the other application did not get the focus";

    const auto otherKeysBefore = other.keysReceived().size();
    input->typeKey (XK_a);
    input->typeKey (XK_b);

    EXPECT_TRUE (idleUntil ([&] {
        other.pumpEvents();
        return other.keysReceived().size() >= otherKeysBefore + 2;
    })) << "the other application did not get the keys";

    EXPECT_TRUE (idleUntil ([&] { return ! isShown (menu); })) << "the menu stayed open over the other application";
    EXPECT_TRUE (input->isInside (input->focusedWindow(), otherWindow)) << "the editor took the focus back";
    EXPECT_EQ (host().parameterDisplay (glide), glideBefore);
}

INSTANTIATE_TEST_SUITE_P (Desktops, MenuLeftOpen, ::testing::Values (
    TurnAwayRow { "WithAWindowManager", true },
    TurnAwayRow { "WithoutOne", false }),
    [] (const ::testing::TestParamInfo<TurnAwayRow>& row) { return std::string (row.param.name); });

//==============================================================================
// A host may hide its plug-in window without closing the editor, and stop running the editor
// meanwhile (Carla does at Escape). A menu left open then closes, without a choice, the next
// time the editor runs: the window the menu lent the keyboard to lost the focus as it was hidden.
TEST_F (HostKeepsKeyboard, AMenuLeftOpenWhileTheHostHidesItsWindowClosesWhenTheEditorRunsAgain)
{
    const int glide = parameterCalled ("Glide Mode");
    ASSERT_GE (glide, 0);
    const auto glideBefore = host().parameterDisplay (glide);

    const auto menu = openMenuAt (glideModeBox);
    ASSERT_NE (menu, 0u) << "no menu opened";
    ASSERT_TRUE (idleUntil ([&] { return input->focusedWindow() != hostFocus(); })) << "the menu took no keys";

    // Hidden with no idle calls, as the host stops them, and shown again.
    hosted.window.setShown (false);
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    hosted.window.setShown (true);

    EXPECT_TRUE (idleUntil ([&] { return ! isShown (menu); })) << "the menu stayed open after the host showed its window again";
    EXPECT_EQ (host().parameterDisplay (glide), glideBefore);
}

//==============================================================================
// A host that keeps its focus on a small window beside the editor (GTK hosts do: a 1 x 1 focus
// window in the plug-in's top-level window, a sibling of the window the editor lies in) has its
// keys again after a menu or the rename box closed, however it closed: the focus goes back to
// that window, not to the window the editor lies in, which takes no keys. With a window manager
// and without one.
struct FocusBesideRow
{
    const char* name;
    enum Closing { valueMenuReturn, valueMenuEscape, valueMenuClick, renameReturn, renameEscape } closing;
    bool windowManager;
};

class HostFocusBesideEditor : public HostKeepsKeyboard, public ::testing::WithParamInterface<FocusBesideRow>
{
protected:
    bool withWindowManager() const override { return GetParam().windowManager; }
    X11EditorWindow::FocusKeeping focusKeeping() const override { return X11EditorWindow::FocusKeeping::besideEditor; }

    void closeValueMenuBy (std::vector<unsigned long> keys)
    {
        const auto menu = openMenuAt (glideModeBox);
        ASSERT_NE (menu, 0u) << "no menu opened";
        ASSERT_TRUE (idleUntil ([&] { return input->focusedWindow() != hostFocus(); })) << "the menu took no keys";

        for (auto key : keys)
        {
            input->typeKey (key);
            settle (5);
        }

        EXPECT_TRUE (idleUntil ([&] { return ! isShown (menu); })) << "the keys did not close the menu";
    }

    void closeRenameBoxBy (unsigned long key)
    {
        clickAt (writeButton);
        hosted.window.takeFocus();
        ASSERT_TRUE (idleUntil ([&] { return input->focusedWindow() == hostFocus(); }));
        clickAt (writeDisplayName);
        ASSERT_TRUE (idleUntil ([&] { return input->focusedWindow() != hostFocus(); })) << "the rename box took no keys";

        input->typeKey (XK_k);
        input->typeKey (key);
        EXPECT_TRUE (idleUntil ([&] { return ! input->isInside (input->focusedWindow(), hosted.window.editorParent()); }))
            << "the box kept the keys";
    }
};

TEST_P (HostFocusBesideEditor, TheHostsFocusWindowHasTheKeysAgain)
{
    ASSERT_NE (hostFocus(), hostWindow());

    // A window manager makes the host's window the active one at the first click into it (and
    // the host moves the focus on to its focus window); later clicks leave the focus alone.
    if (GetParam().windowManager)
        clickAt (panelLogo);

    ASSERT_TRUE (idleUntil ([&] { return input->focusedWindow() == hostFocus(); }));

    switch (GetParam().closing)
    {
        case FocusBesideRow::valueMenuReturn: closeValueMenuBy ({ XK_Down, XK_Return }); break;
        case FocusBesideRow::valueMenuEscape: closeValueMenuBy ({ XK_Down, XK_Escape }); break;
        case FocusBesideRow::valueMenuClick: chooseFirstItemOfMenuAt (glideModeBox); break;
        case FocusBesideRow::renameReturn: closeRenameBoxBy (XK_Return); break;
        case FocusBesideRow::renameEscape: closeRenameBoxBy (XK_Escape); break;
    }

    settle();
    EXPECT_EQ (input->focusedWindow(), hostFocus()) << "the focus went to " << input->focusedWindow();

    const auto before = hosted.window.keysReceived().size();
    input->typeKey (XK_space);
    EXPECT_TRUE (idleUntil ([&] { return hosted.window.keysReceived().size() > before; })) << "Space did not reach the host";
}

INSTANTIATE_TEST_SUITE_P (Closings, HostFocusBesideEditor, ::testing::Values (
    FocusBesideRow { "ValueMenuReturn", FocusBesideRow::valueMenuReturn, false },
    FocusBesideRow { "ValueMenuEscape", FocusBesideRow::valueMenuEscape, false },
    FocusBesideRow { "ValueMenuClick", FocusBesideRow::valueMenuClick, false },
    FocusBesideRow { "RenameReturn", FocusBesideRow::renameReturn, false },
    FocusBesideRow { "RenameEscape", FocusBesideRow::renameEscape, false },
    FocusBesideRow { "ValueMenuReturnWithAWindowManager", FocusBesideRow::valueMenuReturn, true },
    FocusBesideRow { "ValueMenuEscapeWithAWindowManager", FocusBesideRow::valueMenuEscape, true },
    FocusBesideRow { "ValueMenuClickWithAWindowManager", FocusBesideRow::valueMenuClick, true },
    FocusBesideRow { "RenameReturnWithAWindowManager", FocusBesideRow::renameReturn, true },
    FocusBesideRow { "RenameEscapeWithAWindowManager", FocusBesideRow::renameEscape, true }),
    [] (const ::testing::TestParamInfo<FocusBesideRow>& row) { return std::string (row.param.name); });
}

#endif
