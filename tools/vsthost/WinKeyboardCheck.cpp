/*
 * Drives a plug-in editor with synthetic mouse and keyboard input and checks which keys reach the
 * host's window and when that window has the focus. runKeyboardCheck loads the plug-in, embeds its
 * editor in a WinEditorWindow and gives both to a KeyboardCheck, whose helpers the three groups of
 * checks share. Input enters through the system's queue and takes effect while idleFor pumps
 * messages, so actions are followed by idling. The evidence is the window's key log, compared
 * before and after. The groups run in sequence on one open editor, so each starts from the state
 * the one before left.
 */
#include "WinKeyboardCheck.h"

#include "CheckReport.h"
#include "EditorSpots.h"
#include "VstHost.h"
#include "WinEditorWindow.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

using namespace EditorSpots;

// In pixels; newMenu passes over a new window that is narrower or lower than this.
constexpr int minimumMenuSide = 20;

class KeyboardCheck
{
public:
    KeyboardCheck (VstHost& vstHost, WinEditorWindow& hostWindow, CheckReport& checkReport)
        : host (vstHost), window (hostWindow), report (checkReport)
    {
    }

    // Alternates between the plug-in's idle call and the message queue, about every 10 ms. The
    // time is tested between turns, so a call that blocks, as a modal menu loop does, makes this
    // last longer than ms.
    void idleFor (int ms)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (ms);

        while (Clock::now() < end)
        {
            host.idleEditor();
            window.pumpEvents();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    bool idleUntil (const std::function<bool()>& condition, int limitMs = 5000)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (limitMs);

        while (Clock::now() < end)
        {
            if (condition())
                return true;

            idleFor (10);
        }

        // One more test after the limit, so that a change made during the last idle still counts.
        return condition();
    }

    void moveTo (Spot spot) const
    {
        int x = spot.x, y = spot.y;
        window.clientToScreen (x, y);
        SetCursorPos (x, y);
        // The cursor is already in place; this move of zero distance sends a mouse event through
        // the input queue as well.
        sendMouse (MOUSEEVENTF_MOVE, 0, 0);
    }

    static void sendMouse (DWORD flags, int dx, int dy)
    {
        INPUT input {};
        input.type = INPUT_MOUSE;
        input.mi.dx = dx;
        input.mi.dy = dy;
        input.mi.dwFlags = flags;
        SendInput (1, &input, sizeof input);
    }

    // Button 1 is the left one and any other number the right one, such as the 3 that checkClicks
    // passes.
    static DWORD downFlag (int button) { return button == 1 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN; }
    static DWORD upFlag (int button) { return button == 1 ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP; }

    // The pauses let the editor handle the pointer's arrival, the press and the release one after
    // the other, and the longer last one leaves time for what the click sets off.
    void clickAt (Spot spot, int button = 1)
    {
        moveTo (spot);
        idleFor (50);
        sendMouse (downFlag (button), 0, 0);
        idleFor (50);
        sendMouse (upFlag (button), 0, 0);
        idleFor (300);
    }

    void dragFrom (Spot from, Spot to)
    {
        moveTo (from);
        idleFor (50);
        sendMouse (MOUSEEVENTF_LEFTDOWN, 0, 0);
        idleFor (50);

        // Eight steps give the editor a series of moves to follow. Multiplying before dividing
        // puts the last one exactly on the target: from x = 100 to 180, step 1 is at 110 and step
        // 8 at 180.
        for (int step = 1; step <= 8; ++step)
        {
            moveTo ({ from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8 });
            idleFor (30);
        }

        sendMouse (MOUSEEVENTF_LEFTUP, 0, 0);
        idleFor (300);
    }

    // Press and release go in one SendInput call, so no other input comes between them. The key
    // goes to whatever window has the focus, which is what the checks rely on.
    static void typeKey (WORD virtualKey)
    {
        INPUT inputs[2] {};
        inputs[0].type = INPUT_KEYBOARD;
        inputs[0].ki.wVk = virtualKey;
        inputs[1] = inputs[0];
        inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput (2, inputs, sizeof (INPUT));
    }

    /** This process's visible top-level windows other than the host's. */
    std::vector<HWND> otherTopLevelWindows() const
    {
        struct Search
        {
            HWND host;
            std::vector<HWND> found;
        } search { static_cast<HWND> (window.nativeHandle()), {} };

        // EnumWindows takes a plain function pointer, so the lambda captures nothing and gets the
        // search through its LPARAM. Returning TRUE keeps the enumeration going.
        EnumWindows ([] (HWND candidate, LPARAM data) -> BOOL
        {
            auto& s = *reinterpret_cast<Search*> (data);
            DWORD process = 0;
            GetWindowThreadProcessId (candidate, &process);

            if (candidate != s.host && process == GetCurrentProcessId() && IsWindowVisible (candidate))
                s.found.push_back (candidate);

            return TRUE;
        }, reinterpret_cast<LPARAM> (&search));

        return search.found;
    }

    /** The menu shown since `before` was taken, or null. Its shadow comes in windows of its own,
        thin strips around it, and the framework may show a window of a pixel: the menu is the
        largest new window with room for a row. */
    HWND newMenu (const std::vector<HWND>& before) const
    {
        HWND menu = nullptr;
        long largest = 0;

        for (HWND w : otherTopLevelWindows())
        {
            RECT r {};

            // Both sides have to reach the minimum: a strip of 200 x 8 is out, although its area
            // of 1600 is more than the 900 of a 30 x 30 window.
            if (std::find (before.begin(), before.end(), w) == before.end() && GetWindowRect (w, &r)
                && r.right - r.left >= minimumMenuSide && r.bottom - r.top >= minimumMenuSide
                && (long) (r.right - r.left) * (r.bottom - r.top) > largest)
            {
                largest = (long) (r.right - r.left) * (r.bottom - r.top);
                menu = w;
            }
        }

        return menu;
    }

    /** Clicks `opener` and then the first item of the menu it opens. A menu may run a modal
        loop inside the host's idle call, so the item is clicked from a thread of its own. */
    void chooseFirstItemOfMenuAt (Spot opener, const std::string& what)
    {
        // Taken before the thread starts and before the click, so that the menu counts as new. The
        // thread reads the list without a lock because nothing changes it afterwards.
        const auto before = otherTopLevelWindows();
        std::atomic<bool> done { false };
        std::atomic<bool> opened { false };

        std::thread chooser ([&] {
            // The search gives up after about 10 seconds and the click takes some 630 ms more,
            // which fits into the 15 seconds for which the calling thread idles below.
            const auto end = Clock::now() + std::chrono::seconds (10);
            HWND menu = nullptr;

            while (menu == nullptr && Clock::now() < end)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
                menu = newMenu (before);
            }

            RECT area {};

            if (menu != nullptr && GetWindowRect (menu, &area))
            {
                opened = true;
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
                // The middle of the menu's width, 12 pixels below its top edge, where the first
                // item is expected.
                SetCursorPos ((area.left + area.right) / 2, area.top + 12);
                sendMouse (MOUSEEVENTF_MOVE, 0, 0);
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
                sendMouse (MOUSEEVENTF_LEFTDOWN, 0, 0);
                std::this_thread::sleep_for (std::chrono::milliseconds (30));
                sendMouse (MOUSEEVENTF_LEFTUP, 0, 0);
            }

            // Set even when no menu came, so that the waiting thread goes on without using up its
            // limit.
            done = true;
        });

        clickAt (opener);
        // Messages have to be pumped here while the other thread works, or the menu would not get
        // its clicks. The join follows before the locals that thread refers to go out of scope.
        idleUntil ([&] { return done.load(); }, 15000);
        chooser.join();
        report.check (opened, what + ": a menu opened");
        idleFor (300);
    }

    bool keyReachesHost (WORD virtualKey)
    {
        // Success means that the log grew past this length, so keys from earlier steps do not
        // count.
        const auto before = window.keysReceived().size();
        typeKey (virtualKey);
        return idleUntil ([&] { return window.keysReceived().size() > before; });
    }

    void checkHostKeepsKeys (const std::string& after)
    {
        idleFor (200);
        report.check (window.hasFocus(), after + ": the host's window keeps the focus");
        report.check (keyReachesHost (VK_SPACE), after + ": Space reaches the host");
        report.check (keyReachesHost (VK_RETURN), after + ": Return reaches the host");
        // Gives the next step a focused host window even if this one lost the focus, so that one
        // failure does not carry over.
        window.takeFocus();
    }

    // Held by reference, so all three have to outlive this object; the check functions below use
    // them directly too.
    VstHost& host;
    WinEditorWindow& window;
    CheckReport& report;
};

void checkClicks (KeyboardCheck& check)
{
    struct Step
    {
        const char* what;
        std::function<void()> act;
    };

    // The order matters, as steps build on the state left by earlier ones: the veil is clicked
    // while a section is zoomed, the grid row while the bank page is open, and the resize corner
    // while the dialog is open. CANCEL comes last and leaves no dialog in the way of the next
    // group.
    const std::vector<Step> steps {
        { "a knob", [&] { check.clickAt (oscFrequencyKnob); } },
        { "a switch", [&] { check.clickAt (keyboardSwitch); } },
        { "a value box's menu", [&] { check.chooseFirstItemOfMenuAt (glideModeBox, "glide mode"); } },
        { "the panel", [&] { check.clickAt (panelLogo); } },
        { "a section, zoomed by the right button", [&] { check.clickAt (oscillatorSection, 3); } },
        { "the zoom's veil", [&] { check.clickAt (zoomVeil); } },
        { "a command button", [&] { check.clickAt (recvButton); } },
        { "a command button's menu", [&] { check.chooseFirstItemOfMenuAt (editButton, "EDIT"); } },
        { "the bank page's command button", [&] { check.clickAt (bankButton); } },
        { "a row of the program grid", [&] { check.clickAt (fourthGridRow); } },
        { "the command button that closes the bank page", [&] { check.clickAt (bankButton); } },
        { "the drawer's title bar, pulled up", [&] { check.dragFrom (drawerTitle, drawerPulledUp); } },
        { "a key of the drawer's keyboard", [&] { check.clickAt (lowestKey); } },
        { "the command button of the host-program dialog", [&] { check.clickAt (hostButton); } },
        { "the resize corner, which the open dialog blocks", [&] { check.clickAt (resizeCorner); } },
        { "the dialog's CANCEL", [&] { check.clickAt (hostDialogCancel); } },
    };

    for (const auto& step : steps)
    {
        step.act();
        check.checkHostKeepsKeys (std::string ("after a click on ") + step.what);
    }
}

/** A value menu works by its keys while it is open, none of them reaches the host, and the host
    has its keys again once the menu has closed. */
void checkMenuKeys (KeyboardCheck& check)
{
    auto& host = check.host;
    int glide = -1;

    // The index is found by name, and the loop ends at the first match because glide is then no
    // longer negative.
    for (int i = 0; i < host.numParams() && glide < 0; ++i)
        if (host.parameterName (i) == "Glide Mode")
            glide = i;

    if (! check.report.check (glide >= 0, "the glide mode parameter"))
        return;

    struct Row
    {
        const char* what;
        std::vector<WORD> keys;
        const char* glideAfter;
    };

    // The first row commits a choice with Return. The second moves and then leaves with Escape, so
    // the mode has to remain the one set before the menu opened.
    const std::vector<Row> rows {
        { "Down Down Return in a value menu", { VK_DOWN, VK_DOWN, VK_RETURN }, "Fixed Rate Auto" },
        { "Down Escape in a value menu", { VK_DOWN, VK_ESCAPE }, "Fixed Rate" },
    };

    for (const auto& row : rows)
    {
        // Both rows start from the same value, so the expected text does not depend on the row
        // before.
        host.setParameter (glide, 0.0f);
        check.idleUntil ([&] { return host.parameterDisplay (glide) == "Fixed Rate"; });
        check.window.takeFocus();

        const auto before = check.otherTopLevelWindows();
        check.clickAt (glideModeBox);
        HWND menu = nullptr;

        // The handle found is kept in menu for the closing check below. Without a menu the keys
        // would go elsewhere, so the row is skipped.
        if (! check.report.check (check.idleUntil ([&] { return (menu = check.newMenu (before)) != nullptr; }),
                                  std::string (row.what) + ": a menu opened"))
            continue;

        // Counted once the menu is open and before its first key, so any growth comes from keys
        // meant for the menu.
        const auto hostKeys = check.window.keysReceived().size();

        for (WORD key : row.keys)
        {
            KeyboardCheck::typeKey (key);
            check.idleFor (100);
        }

        // IsWindowVisible is also false for a handle whose window is gone, so a hidden menu and a
        // destroyed one both count as closed.
        check.report.check (check.idleUntil ([&] { return ! IsWindowVisible (menu); }), std::string (row.what) + ": the menu closed");
        check.report.check (check.window.keysReceived().size() == hostKeys, std::string (row.what) + ": the host got none of the menu's keys");
        check.report.check (check.idleUntil ([&] { return host.parameterDisplay (glide) == row.glideAfter; }),
                            std::string (row.what) + ": the glide mode is " + row.glideAfter, host.parameterDisplay (glide));
        check.checkHostKeepsKeys (std::string ("after ") + row.what);
    }
}

// Here the host's window is meant to lose the focus while the box is open and to regain it after
// OK, so both changes are waited for.
void checkRenameBox (KeyboardCheck& check)
{
    check.clickAt (writeButton);
    check.clickAt (writeDisplayName);
    check.report.check (check.idleUntil ([&] { return ! check.window.hasFocus(); }), "the rename box takes the keys");

    const auto before = check.window.keysReceived().size();

    // The virtual-key codes of letters and digits equal their upper-case ASCII characters, so the
    // literals serve as codes.
    for (const WORD key : { (WORD) 'K', (WORD) 'Q', (WORD) '7' })
        KeyboardCheck::typeKey (key);

    // That no key arrives cannot be waited for as a condition, so a fixed time is given in which a
    // stray one would show up.
    check.idleFor (300);
    check.report.check (check.window.keysReceived().size() == before, "what is typed into the box stays out of the host");

    check.clickAt (renameOk);
    check.report.check (check.idleUntil ([&] { return check.window.hasFocus(); }), "the closed box gives the keys back");
    check.checkHostKeepsKeys ("closing the rename box");
}
}

// Returns 0 when no check failed, otherwise 1. A failed load, an unexpected editor size or a
// missing host window ends the run at once because the later steps build on them; other failures
// are counted and the run goes on.
int runKeyboardCheck (const std::string& pluginPath)
{
    CheckReport report (std::cout);
    VstHost host;

    if (! report.check (host.load (pluginPath), "load", host.lastError()))
        return 1;

    host.open();
    EditorSize size;
    const bool sized = host.editorRect (size);

    // The clicks go to fixed points of the client area, which fit one editor size.
    if (! report.check (sized && size.width == 1191 && size.height == 700, "editor at its design size",
                        std::to_string (size.width) + " x " + std::to_string (size.height)))
        return 1;

    WinEditorWindow window;

    if (! report.check (window.create (size.width, size.height, host.effectName()), "host window"))
        return 1;

    KeyboardCheck check (host, window, report);
    report.check (host.openEditor (window.nativeHandle()), "editor opened");

    // Past the first opening's about page, which closes itself after two seconds.
    check.idleFor (3000);
    window.takeFocus();

    // Without the focus at the start, a later check could not tell whether a click had taken it
    // away, so all three groups are skipped.
    if (report.check (window.hasFocus(), "the host's window has the focus before the first click"))
    {
        checkClicks (check);
        checkMenuKeys (check);
        checkRenameBox (check);
    }

    // The editor closes while its parent window still exists. The idling then handles messages
    // left in the queue before unload removes the plug-in's code, and the host's window goes last.
    host.closeEditor();
    check.idleFor (100);
    host.unload();
    window.destroy();

    std::cout << report.checks() - report.failures() << " of " << report.checks() << " checks passed\n";
    return report.failures() == 0 ? 0 : 1;
}
