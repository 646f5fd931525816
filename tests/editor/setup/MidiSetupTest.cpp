/*
 * Exercises the MIDI setup page, the functions that carry out its commands, and the delay panel
 * with its slider. A press or menu choice on the page becomes a code and a value in a queue,
 * announced by a change message. The first fixture checks that half alone, recording menus instead
 * of showing them. The second hands codes straight to the command functions and looks at the
 * controller, the settings file and what a simulated synthesizer received. The remaining tests
 * drive the delay panel and slider directly. Change messages arrive later than the change, so
 * tests deliver or pump them before looking.
 */
#include "core/ports/MIDI_IN_Control.h"
#include "core/ports/MIDI_KBC_Control.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "editor/controls/RateSlider.h"
#include "editor/setup/MIDI_Setup.h"
#include "editor/setup/MIDI_Sync.h"
#include "editor/setup/MidiSetupCommands.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"
#include "tests/support/synth/SynthRig.h"
#include "tests/support/xserver/XErrorGuard.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using Commands = std::vector<std::pair<int, int>>;
using Controllers = std::vector<std::pair<int, int>>;

constexpr int editorWidth = 1191;
constexpr int editorHeight = 700;
// The panel is 400 pixels wide and centred: (1191 - 400) / 2 gives 395, the half pixel being
// dropped. Nearly all expected positions are written relative to px and py, so a moved panel needs
// a change here only.
constexpr int px = (editorWidth - 400) / 2;
constexpr int py = 120;

// Reads and parses the file anew at each call, so a test sees what was really saved and not the
// settings still in memory.
juce::StringArray settingsFileEntries()
{
    return SettingsFileStore::parse (SettingsFileStore::readText (ControllerSettings::file()));
}

// Counts the probes by their shape: exactly five bytes with 0x0E at index 3. The length is tested
// first, which keeps the index inside shorter messages. The log goes on growing until
// clearReceived, so a test that expects one probe has to start from a cleared log.
int probesReceived (const SimulatedMophoX4& synth)
{
    int probes = 0;

    for (const auto& message : synth.receivedSysEx())
        if (message.size() == 5 && message[3] == 0x0E)
            ++probes;

    return probes;
}

// Turns a menu into "id=text" strings, so that ids, texts and order are compared in one go. The
// iterator is not asked to search recursively, so the items of a submenu would not be listed.
juce::StringArray menuItems (const juce::PopupMenu& menu)
{
    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (juce::String (it.getItem().itemID) + "=" + it.getItem().text);

    return items;
}

//==============================================================================
/** The setup page on its own, with a stand-in for its menus. */
class MidiSetupPageTest : public ::testing::Test
{
protected:
    MidiSetupPageTest()
    {
        XErrorGuard::install();
        page.menuPresenter = [this] (const juce::PopupMenu& menu, std::function<void (int)> chosen)
        {
            // The menu is only lent for the length of the call, so its items are kept as text.
            shownMenus.add (menuItems (menu));
            // The callback is stored rather than called. A test answers the menu afterwards with
            // choose (id), where 0 stands for a menu dismissed without a choice.
            choose = std::move (chosen);
        };
        page.setPortNames ({ "Synth Out", "Keyboard" }, { "Synth In" });
        page.layout (editorWidth, editorHeight);
    }

    // Empties the page's queue and returns it as plain pairs that can be compared and printed. A
    // second call gives only what was reported since the first.
    Commands takeCommands()
    {
        Commands result;

        for (const auto& c : page.takeCommands())
            result.push_back ({ c.command, c.value });

        return result;
    }

    MIDI_Setup page;
    juce::Array<juce::StringArray> shownMenus;
    std::function<void (int)> choose;
};

TEST_F (MidiSetupPageTest, BuildsItsControlsWithTheirTextsAndCodes)
{
    // A separate page is built because the fixture's own one already has port names and a layout,
    // which would hide the starting state.
    MIDI_Setup fresh;

    EXPECT_EQ (fresh.getWidth(), 400);
    EXPECT_EQ (fresh.getHeight(), 200);
    EXPECT_EQ (fresh.statusLabel.text, "------");
    EXPECT_FLOAT_EQ (fresh.statusLabel.fontHeight, 13.0f);
    EXPECT_EQ (fresh.inputNames, juce::StringArray ("NONE"));
    EXPECT_EQ (fresh.outputNames, juce::StringArray ("NONE"));
    // Choice 0 is the NONE entry that heads both name lists, so a new page has no port chosen.
    EXPECT_EQ (fresh.inChoice + fresh.controllerChoice + fresh.outChoice, 0);
    EXPECT_FALSE (fresh.inOpen || fresh.controllerOpen || fresh.outOpen);

    struct Row { Check_But& box; const char* label; float height; };
    // The rows hold references to the page's own check boxes, so the page has to outlive the
    // table.
    const Row rows[] = {
        { fresh.clockCheck, "Clock ON/OFF", 14.0f },
        { fresh.thruHostToOutCheck, "THRU: Host -> MIDI Out Port", 13.0f },
        { fresh.thruInToHostCheck, "THRU: MIDI In Port -> Host", 13.0f },
        { fresh.thruHostMonitorCheck, "THRU: Host -> Host Quorix Monitoring", 13.0f },
        { fresh.thruKbcToHostCheck, "THRU: MIDI Kbd Cntr Port -> Host", 13.0f }
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.box.label, row.label);
        EXPECT_FLOAT_EQ (row.box.fontHeight, row.height);
        EXPECT_TRUE (row.box.isVisible());
        EXPECT_EQ (row.box.getParentComponent(), &fresh);
    }

    EXPECT_EQ (fresh.clockModeBox.label, "MIDI Clock Select");
    EXPECT_EQ (fresh.clockModeBox.style, PuxCont::valueMenuStyle);
    EXPECT_EQ (fresh.clockModeBox.maxValue, 3);
    EXPECT_EQ (fresh.okButton.text, "OK");
    EXPECT_EQ (fresh.okButton.buttonId, 1111);
    EXPECT_EQ (fresh.okButton.style, 140);
    EXPECT_EQ (fresh.scanButton.text, "Scan");
    EXPECT_EQ (fresh.scanButton.buttonId, 999);

    EXPECT_EQ (fresh.helpLabel.getText(),
               "Mopho global settings should be set manually as follows:\n\nMIDI Channel = All channels\n"
               "MIDI sysex send/receive = ON\nMIDI Controller Send = ON\nMIDI Controller Receive = ON\n"
               "Parameter send = NRPN\nParameter Receive = ALL\nMIDI Out select = OUT\n");
    EXPECT_EQ (fresh.helpLabel.findColour (juce::Label::textColourId), juce::Colour (0xff1de4ed));
    // The delay panel does not exist until the page has been laid out. Code that fills it must
    // therefore run after layout.
    EXPECT_EQ (fresh.latencyPanel, nullptr);
}

TEST_F (MidiSetupPageTest, LayoutPlacesThePanelAndItsControlsForTheEditorSize)
{
    // The page starts 23 pixels down in the editor but keeps the editor's full height. The bounds
    // below are relative to the page, so the 23 does not appear in them.
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 23, editorWidth, editorHeight));
    EXPECT_TRUE (page.isVisible());
    EXPECT_EQ (page.panelBounds, juce::Rectangle<int> (px, py, 400, 380));

    struct Row { juce::Component& component; juce::Rectangle<int> bounds; };
    // The help label is the one row with fixed coordinates; it does not move with the centred
    // panel as the others do.
    const Row rows[] = {
        { page.helpLabel,            { 40, 120, 328, 152 } },
        { page.clockCheck,           { px + 20, py + 200, 300, 18 } },
        { page.thruInToHostCheck,    { px + 28, py + 236, 300, 18 } },
        { page.thruHostToOutCheck,   { px + 28, py + 253, 300, 18 } },
        { page.thruKbcToHostCheck,   { px + 28, py + 270, 300, 18 } },
        { page.thruHostMonitorCheck, { px + 28, py + 287, 300, 18 } },
        { page.statusLabel,          { px, py + 10, 400, 14 } },
        { page.clockModeBox,         { px + 150, py + 198, 150, 32 } },
        { page.okButton,             { px + 326, py + 350, 50, 18 } },
        { page.scanButton,           { px + 326, py + 320, 50, 18 } }
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.component.getBounds(), row.bounds) << row.component.getName();

    // The panel is dereferenced in the next lines, so a null pointer has to end the test here.
    ASSERT_NE (page.latencyPanel, nullptr);
    EXPECT_EQ (page.latencyPanel->getBounds(), juce::Rectangle<int> (px, py + 300, 320, 80));
    EXPECT_TRUE (page.latencyPanel->isVisible());
    EXPECT_EQ (page.latencyPanel->getParentComponent(), &page);

    // A second layout keeps the panel its owner listens to.
    auto* panel = page.latencyPanel.get();
    page.layout (800, 600);
    EXPECT_EQ (page.latencyPanel.get(), panel);
    // For a width of 800 the panel starts at (800 - 400) / 2 = 200, which shows that the second
    // layout really recomputed the positions.
    EXPECT_EQ (page.panelBounds.getX(), 200);
}

TEST_F (MidiSetupPageTest, ClockModesHaveTheSynthesizersNamesAndOthersTheirNumber)
{
    // Names exist for 0 to 6. The last two rows step just past each end of that range, where the
    // number itself becomes the text.
    const std::pair<int, const char*> rows[] = {
        { 0, "INTERNAL" }, { 1, "INTERNAL w/SEND" }, { 2, "EXTERNAL" }, { 3, "EXTERNAL w/SEND" },
        { 4, "EXTERNAL - SEQENCER" }, { 5, "MIDI NOTES ADV SEQ" }, { 6, "MIDI CLK IN - no Start/Stop" },
        { 7, "7" }, { -1, "-1" }
    };

    for (const auto& [mode, name] : rows)
        EXPECT_EQ (MIDI_Setup::clockModeName (mode), name) << mode;
}

TEST_F (MidiSetupPageTest, TheClockModeBoxShowsEveryModesNameThoughItsRangeEndsAtThree)
{
    // The order matters: 5, 3, 6 and 4 are all stored as 3, so the text has to change while the
    // value stays the same. A box that skipped equal values would keep the old name and fail.
    for (const int mode : { 5, 3, 6, 4, 0 })
    {
        page.showClockMode (mode);
        EXPECT_EQ (page.clockModeBox.text, MIDI_Setup::clockModeName (mode)) << mode;
        // The box keeps the mode cut to its maximum: 5 becomes 3, while 0 stays 0. The true mode
        // can thus be read from the text but not from the value.
        EXPECT_EQ (page.clockModeBox.value, juce::jmin (mode, 3));
    }
}

TEST_F (MidiSetupPageTest, PressesOnAPortBoxOpenItsMenuButNotOnItsEdgesOrLamp)
{
    struct Row { int x; int y; int menu; };   // page coordinates; menu 0 = none
    // The edges themselves do not count. For the top box x runs from px + 21 to px + 309 and y
    // from py + 61 to py + 83; one pixel further on any side opens nothing. The lamp at px + 315
    // lies outside, and py + 140 falls in the gap between the lower two boxes. Downwards the boxes
    // have the codes 300, 302 and 301, not their numeric order.
    const Row rows[] = {
        { px + 21, py + 61, 300 }, { px + 309, py + 83, 300 }, { px + 150, py + 170, 301 },
        { px + 150, py + 120, 302 }, { px + 20, py + 70, 0 }, { px + 310, py + 70, 0 },
        { px + 315, py + 70, 0 }, { px + 150, py + 60, 0 }, { px + 150, py + 84, 0 },
        { px + 150, py + 140, 0 }, { 5, 5, 0 }
    };

    // Item ids are one higher than the place in the name list, because JUCE menus use 0 for a
    // dismissed menu. NONE, at place 0, therefore has id 1.
    const juce::StringArray inputItems { "1=NONE", "2=Synth Out", "3=Keyboard" };
    const juce::StringArray outputItems { "1=NONE", "2=Synth In" };

    for (const auto& row : rows)
    {
        // Cleared for each row, so that a menu counted below can come only from this press.
        shownMenus.clear();
        SyntheticMouse::press (page, (float) row.x, (float) row.y);
        SyntheticMouse::release (page, (float) row.x, (float) row.y);

        if (row.menu == 0)
        {
            EXPECT_TRUE (shownMenus.isEmpty()) << row.x << "," << row.y;
            continue;
        }

        ASSERT_EQ (shownMenus.size(), 1) << row.x << "," << row.y;
        // Both input ports offer the same list, so this comparison separates the output box from
        // the input boxes but not 300 from 301.
        EXPECT_EQ (shownMenus[0], row.menu == 302 ? outputItems : inputItems);
    }
}

TEST_F (MidiSetupPageTest, WithoutDevicesAPortBoxShowsNoneAndOpensNoMenu)
{
    page.setPortNames ({}, {});

    // One press in each of the three boxes, at heights that do open menus when devices are
    // present.
    for (const int y : { py + 70, py + 120, py + 170 })
        SyntheticMouse::press (page, (float) (px + 100), (float) y);

    EXPECT_TRUE (shownMenus.isEmpty());
    EXPECT_TRUE (takeCommands().empty());
}

TEST_F (MidiSetupPageTest, AChosenPortIsShownAndReportedADismissedMenuReportsNothing)
{
    // Code and value are folded into one number for the recorder: code 300 with value 2 reads
    // 300002.
    ChangeRecorder recorder (page, [this] { return page.command * 1000 + page.commandValue; });

    SyntheticMouse::press (page, (float) (px + 100), (float) (py + 70));
    choose (0);
    EXPECT_TRUE (recorder.take().empty());
    EXPECT_EQ (page.inChoice, 0);

    SyntheticMouse::press (page, (float) (px + 100), (float) (py + 70));
    // Item 3 is place 2 in the list, "Keyboard", since the page takes one off the id. The reported
    // value is the place, not the id.
    choose (3);
    EXPECT_EQ (page.inChoice, 2);
    EXPECT_EQ (recorder.take(), std::vector<int> ({ 300002 }));

    SyntheticMouse::press (page, (float) (px + 100), (float) (py + 170));
    choose (2);
    EXPECT_EQ (page.controllerChoice, 1);

    SyntheticMouse::press (page, (float) (px + 100), (float) (py + 120));
    choose (1);
    EXPECT_EQ (page.outChoice, 0);

    // The queue holds the three real choices in the order they were made. The dismissed menu left
    // no entry, and choosing NONE is reported like any other choice, with value 0.
    EXPECT_EQ (takeCommands(), (Commands { { 300, 2 }, { 301, 1 }, { 302, 0 } }));
}

TEST_F (MidiSetupPageTest, TheClockModeMenuShowsTheSevenModesAndReportsTheChoice)
{
    auto& box = page.clockModeBox;
    SyntheticMouse::press (box, 20, 5);
    SyntheticMouse::release (box, 20, 5);
    // The box does not open the menu itself. It sends a change message, and the page asks for the
    // menu when that message is delivered, so without this line no menu would have been recorded.
    ChangeRecorder::deliver();

    ASSERT_EQ (shownMenus.size(), 1);
    // Seven entries although the box's own range ends at 3. The size is asserted before the
    // entries are indexed.
    ASSERT_EQ (shownMenus[0].size(), 7);
    EXPECT_EQ (shownMenus[0][0], "1=INTERNAL");
    EXPECT_EQ (shownMenus[0][6], "7=MIDI CLK IN - no Start/Stop");

    choose (0);
    EXPECT_TRUE (takeCommands().empty());

    SyntheticMouse::press (box, 20, 5);
    SyntheticMouse::release (box, 20, 5);
    ChangeRecorder::deliver();
    // Item 6 is mode 5. The full mode is reported although the box itself can only hold 3.
    choose (6);

    EXPECT_EQ (box.text, "MIDI NOTES ADV SEQ");
    EXPECT_EQ (page.command, 303);
    EXPECT_EQ (page.commandValue, 5);
    EXPECT_EQ (takeCommands(), (Commands { { 303, 5 } }));
}

TEST_F (MidiSetupPageTest, CheckBoxesAndButtonsReportTheirCommands)
{
    struct Row { Check_But& box; int command; };
    const Row rows[] = {
        { page.thruHostToOutCheck, 202 }, { page.clockCheck, 206 }, { page.thruHostMonitorCheck, 207 },
        { page.thruKbcToHostCheck, 209 }, { page.thruInToHostCheck, 210 }
    };

    for (const auto& row : rows)
    {
        SyntheticMouse::press (row.box, 5, 5);
        SyntheticMouse::release (row.box, 5, 5);
        ChangeRecorder::deliver();
        EXPECT_EQ (takeCommands(), (Commands { { row.command, 1 } }));

        // The box toggles on the press, so no release is needed for the second report. The value
        // is the new state: 1 for the first press, 0 for this one.
        SyntheticMouse::press (row.box, 5, 5);
        ChangeRecorder::deliver();
        EXPECT_EQ (takeCommands(), (Commands { { row.command, 0 } }));
    }

    // JUCE's triggerClick only posts the click, so the test pumps messages until the command has
    // arrived in the queue.
    page.okButton.innerButton->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! page.pendingCommands.isEmpty(); }));
    EXPECT_EQ (page.command, 203);

    page.scanButton.innerButton->triggerClick();
    // The OK command has not been taken yet, so the scan command has to show up as the second
    // entry.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return page.pendingCommands.size() == 2; }));
    EXPECT_EQ (page.command, 211);
    EXPECT_EQ (takeCommands(), (Commands { { 203, 0 }, { 211, 0 } }));
}

TEST_F (MidiSetupPageTest, CommandsReportedBeforeOneDeliveryAreAllKept)
{
    ChangeRecorder recorder (page);

    SyntheticMouse::press (page.clockCheck, 5, 5);
    SyntheticMouse::press (page.thruInToHostCheck, 5, 5);
    ChangeRecorder::deliver();

    // The change messages coalesce, the queue does not.
    EXPECT_EQ (recorder.deliveries, 1);
    // The command fields hold the last report only. Code 206 can be found nowhere but in the
    // queue, so an owner that read the fields alone would lose it.
    EXPECT_EQ (page.command, 210);
    EXPECT_EQ (takeCommands(), (Commands { { 206, 1 }, { 210, 1 } }));
}

TEST_F (MidiSetupPageTest, PaintsThePortNamesLampsAndCaptions)
{
    page.inChoice = 1;
    page.inOpen = true;
    page.outChoice = 5;   // beyond the list: no name

    const auto image = PictureProbe::render (page);
    // Samples the middle of a port's lamp. The three boxes start at py + 60, py + 110 and py +
    // 160, and the lamp's centre is 12 pixels below each top.
    const auto lampCentre = [&image] (int top) { return image.getPixelAt (px + 315, top + 12); };
    const juce::Colour boxFill (0xff282626);

    // Only the In port is marked open, so only its lamp is red. The Out port has a choice but is
    // not open, which shows that the lamp follows the open flag and not the choice.
    EXPECT_EQ (lampCentre (py + 60), juce::Colour (0xffff0000));
    EXPECT_EQ (lampCentre (py + 160), juce::Colour (0xff432d24));
    EXPECT_EQ (lampCentre (py + 110), juce::Colour (0xff432d24));

    // The In box shows its name; the Out box, beyond its list, nothing but its fill.
    int inkInName = 0;

    // Counts the pixels in the name area that differ from the box's fill. The limit of 20 out of
    // 96 by 16 is low, so the check does not hang on the exact shapes of a font.
    for (int x = px + 24; x < px + 120; ++x)
        for (int y = py + 64; y < py + 80; ++y)
            inkInName += image.getPixelAt (x, y) != boxFill ? 1 : 0;

    EXPECT_GT (inkInName, 20);

    // The area stays inside the frame, so each pixel has to be plain fill. ASSERT stops at the
    // first wrong one; EXPECT could report up to 278 * 20 = 5560 failures.
    for (int x = px + 22; x < px + 300; ++x)
        for (int y = py + 112; y < py + 132; ++y)
            ASSERT_EQ (image.getPixelAt (x, y), boxFill) << x << "," << y;
}

//==============================================================================
/** The page's commands carried out on a controller wired to the simulated synthesizer. */
class MidiSetupCommandsTest : public ::testing::Test
{
protected:
    // The order counts. The spare devices are added first so that the page lists them, layout
    // comes before showLatency because it creates the delay panel, and the synthesizer's log is
    // cleared last so that each test counts only its own messages.
    MidiSetupCommandsTest()
    {
        XErrorGuard::install();
        spareInput = rig.devices->addInput ("Spare In");
        spareOutput = rig.devices->addOutput ("Spare Out");
        MidiSetupCommands::showPorts (page, state());
        MidiSetupCommands::showSwitches (page, state());
        page.layout (editorWidth, editorHeight);
        MidiSetupCommands::showLatency (page, state());
        rig.synth.clearReceived();
    }

    MidiCntrState& state() { return rig.controller(); }

    SynthRig rig;
    MIDI_Setup page;
    int spareInput = 0;
    int spareOutput = 0;
};

TEST_F (MidiSetupCommandsTest, ThePageIsFilledFromTheSettingsAndTheController)
{
    // The stored port numbers are places in these lists, with NONE at 0. Choices used further down
    // follow from it: input 2 is the keyboard, input 3 and output 2 are the spare devices.
    EXPECT_EQ (page.inputNames, juce::StringArray ({ "NONE", "Mopho x4 Out", "Keyboard", "Spare In" }));
    EXPECT_EQ (page.outputNames, juce::StringArray ({ "NONE", "Mopho x4 In", "Spare Out" }));
    EXPECT_EQ (page.inChoice, 1);
    EXPECT_EQ (page.controllerChoice, 2);
    EXPECT_EQ (page.outChoice, 1);
    EXPECT_TRUE (page.inOpen && page.controllerOpen && page.outOpen);

    EXPECT_EQ (page.clockCheck.ticked, state().ports.clockSend.load());
    EXPECT_TRUE (page.thruHostToOutCheck.ticked);
    EXPECT_FALSE (page.thruHostMonitorCheck.ticked);

    state().hostRouting.thruHostMonitor = true;
    state().ports.clockSend = true;
    // The page keeps its own copy of the switches. Changing the controller's flags shows only
    // after this call.
    MidiSetupCommands::showSwitches (page, state());
    EXPECT_TRUE (page.thruHostMonitorCheck.ticked);
    EXPECT_TRUE (page.clockCheck.ticked);
}

TEST_F (MidiSetupCommandsTest, SwitchCommandsSetTheFlagWriteTheEntryProbeAndSave)
{
    using Flag = std::atomic<bool>;
    // The flags live in two different structures, so each row carries a small function that finds
    // its flag. The return type is spelled out because std::atomic cannot be copied and a plain
    // lambda would try to return a copy.
    struct Row { int command; Flag& (*flag) (MidiCntrState&); int entry; };
    const Row rows[] = {
        { 202, [] (MidiCntrState& s) -> Flag& { return s.hostRouting.thruHostToOut; }, 8 },
        { 206, [] (MidiCntrState& s) -> Flag& { return s.ports.clockSend; }, 44 },
        { 207, [] (MidiCntrState& s) -> Flag& { return s.hostRouting.thruHostMonitor; }, 45 },
        { 209, [] (MidiCntrState& s) -> Flag& { return s.hostRouting.thruKbcToHost; }, 46 },
        { 210, [] (MidiCntrState& s) -> Flag& { return s.hostRouting.thruInToHost; }, 47 }
    };

    for (const auto& row : rows)
    {
        // Setting 1 and then 0 guarantees at least one real change, whatever state the flag began
        // in.
        for (const int value : { 1, 0 })
        {
            SCOPED_TRACE (juce::String (row.command) + " " + juce::String (value));
            rig.synth.clearReceived();

            ASSERT_TRUE (MidiSetupCommands::apply (state(), page, row.command, value));

            EXPECT_EQ (row.flag (state()).load(), value == 1);
            EXPECT_EQ (state().controllerSettings.settings[row.entry], juce::String (value));
            EXPECT_EQ (settingsFileEntries()[row.entry], juce::String (value));
            EXPECT_EQ (probesReceived (rig.synth), 1);
            // Applying a command takes the link offline and sends a probe. Only the answer,
            // handled while draining below, brings it back online, so this has to be checked
            // before the drain.
            EXPECT_FALSE (state().link.online);

            rig.drain();
            EXPECT_TRUE (state().link.online);
        }
    }
}

TEST_F (MidiSetupCommandsTest, ChoosingTheKeyboardDeviceAsTheSynthInputClosesTheKeyboardPort)
{
    // Input 2 is the device the keyboard port has open at this point. The synth input takes it
    // over and the keyboard port falls back to NONE, in the settings, on the page and in the file.
    ASSERT_TRUE (MidiSetupCommands::apply (state(), page, 300, 2));

    EXPECT_EQ (state().controllerSettings.settings[3], "0");
    EXPECT_EQ (page.controllerChoice, 0);
    EXPECT_FALSE (page.controllerOpen);
    EXPECT_FALSE (state().ports.kbcIn->isOpen);

    EXPECT_EQ (state().controllerSettings.settings[1], "2");
    EXPECT_EQ (page.inChoice, 2);
    EXPECT_TRUE (page.inOpen);
    // One open handle means the two ports do not share the device. The former synth input has none
    // left, so it was closed on the change.
    EXPECT_EQ (rig.devices->openInputCount (SynthRig::keyboardInput), 1);
    EXPECT_EQ (rig.devices->openInputCount (SynthRig::synthInput), 0);

    const auto saved = settingsFileEntries();
    EXPECT_EQ (saved[1], "2");
    EXPECT_EQ (saved[3], "0");
    EXPECT_EQ (probesReceived (rig.synth), 1);
}

TEST_F (MidiSetupCommandsTest, TheSynthInputDeviceCannotBecomeTheKeyboardPort)
{
    // The command counts as handled, hence true, although the choice is turned down. The entry
    // becomes 0 and does not go back to the keyboard chosen before.
    ASSERT_TRUE (MidiSetupCommands::apply (state(), page, 301, 1));

    EXPECT_EQ (state().controllerSettings.settings[3], "0");
    EXPECT_EQ (page.controllerChoice, 0);
    EXPECT_FALSE (page.controllerOpen);
    // Still opened once, by the synth input alone; the refused choice neither closed it nor opened
    // it again.
    EXPECT_EQ (rig.devices->openInputCount (SynthRig::synthInput), 1);
    EXPECT_EQ (settingsFileEntries()[3], "0");

    ASSERT_TRUE (MidiSetupCommands::apply (state(), page, 301, 3));
    EXPECT_EQ (state().controllerSettings.settings[3], "3");
    EXPECT_TRUE (page.controllerOpen);
    EXPECT_EQ (rig.devices->openInputCount (spareInput), 1);
}

TEST_F (MidiSetupCommandsTest, ChoosingNoneClosesTheOutputAndTheSynthesizerGoesSilent)
{
    ASSERT_TRUE (MidiSetupCommands::apply (state(), page, 302, 0));

    EXPECT_EQ (state().controllerSettings.settings[2], "0");
    EXPECT_EQ (settingsFileEntries()[2], "0");
    EXPECT_EQ (page.outChoice, 0);
    EXPECT_FALSE (page.outOpen);
    EXPECT_EQ (rig.devices->openOutputCount (SynthRig::synthOutput), 0);
    // With the output closed the probe cannot reach the synthesizer, so draining brings no answer
    // and the link stays offline. Choosing the device again below restores both.
    rig.drain();
    EXPECT_FALSE (state().link.online);

    ASSERT_TRUE (MidiSetupCommands::apply (state(), page, 302, 1));
    EXPECT_TRUE (page.outOpen);
    rig.drain();
    EXPECT_TRUE (state().link.online);
}

TEST_F (MidiSetupCommandsTest, APortThatCannotOpenLeavesItsLampDarkButKeepsTheChoice)
{
    rig.devices->setOpenFails (false, spareOutput, true);

    ASSERT_TRUE (MidiSetupCommands::apply (state(), page, 302, 2));

    EXPECT_FALSE (page.outOpen);
    // The choice and the open state are kept apart: a device that fails to open remains chosen and
    // saved, and only the open flag tells of the failure.
    EXPECT_EQ (page.outChoice, 2);
    EXPECT_EQ (settingsFileEntries()[2], "2");
}

TEST_F (MidiSetupCommandsTest, TheClockModeGoesToTheSynthesizerAtOnceAndIsNotStored)
{
    const auto fileBefore = SettingsFileStore::readText (ControllerSettings::file());
    const auto settingsBefore = state().controllerSettings.settings;

    ASSERT_TRUE (MidiSetupCommands::apply (state(), page, 303, 5));
    ASSERT_TRUE (rig.settle());

    // The mode travels as a MIDI NRPN message: controllers 99 and 98 carry the parameter number, 3
    // * 128 + 4 = 388, and 6 and 38 carry the value, 0 * 128 + 5 = 5. The order is part of the
    // protocol, since the number has to be selected before the value arrives.
    EXPECT_EQ (rig.synth.receivedControllers(), (Controllers { { 99, 3 }, { 98, 4 }, { 6, 0 }, { 38, 5 } }));
    EXPECT_EQ (rig.synth.global (3), 5);
    EXPECT_EQ (probesReceived (rig.synth), 0);
    EXPECT_EQ (state().controllerSettings.settings, settingsBefore);
    EXPECT_EQ (SettingsFileStore::readText (ControllerSettings::file()), fileBefore);
}

TEST_F (MidiSetupCommandsTest, OkScanAndUnknownCodesAreLeftToTheOwner)
{
    // A result of false hands the code back to the caller. 203 and 211 are the page's OK and Scan
    // buttons, which therefore need handling by the owner; the other codes belong to no control
    // here.
    for (const int code : { 203, 211, 0, 204, 304 })
        EXPECT_FALSE (MidiSetupCommands::apply (state(), page, code, 1)) << code;

    EXPECT_TRUE (rig.synth.received().empty());

    MidiSetupCommands::probeAndSave (state());
    EXPECT_EQ (probesReceived (rig.synth), 1);
    EXPECT_EQ (settingsFileEntries().size(), state().controllerSettings.settings.size());
}

TEST_F (MidiSetupCommandsTest, TheStatusLineAndClockModeFollowTheSynthesizer)
{
    MidiSetupCommands::showOffline (page);
    EXPECT_EQ (page.statusLabel.text, "OFF-LINE");

    // Without any globals from the synthesizer the clock mode falls back to the first name,
    // INTERNAL.
    state().link.globals.clear();
    MidiSetupCommands::showOnline (page, state());
    EXPECT_EQ (page.statusLabel.text, "DSI:  MOPHO X4 ON-LINE");
    EXPECT_EQ (page.clockModeBox.text, "INTERNAL");

    rig.synth.setGlobal (3, 6);
    // The new global is known only to the simulated synthesizer until a probe is answered, so the
    // probe and the drain have to come before the page is filled again.
    state().probeConnection();
    rig.drain();
    MidiSetupCommands::showOnline (page, state());
    EXPECT_EQ (page.clockModeBox.text, "MIDI CLK IN - no Start/Stop");

    // During a scan the ports the scan found are shown.
    state().controllerSettings.settings.set (2, "2");
    MidiSetupCommands::showOnline (page, state());
    EXPECT_EQ (page.outChoice, 1);
    // Outside a scan showOnline leaves the port choices alone, so the changed entry was ignored
    // above. In scan mode the same call reads the entries again.
    state().editorPrefs.scanMode = true;
    MidiSetupCommands::showOnline (page, state());
    EXPECT_EQ (page.outChoice, 2);
}

//==============================================================================
TEST_F (MidiSetupCommandsTest, TheLatencyPanelEditsTheDelayOfTheCurrentRateOnly)
{
    // A rate of 96000 selects place 3 in the list of delays, so 1500 is the current delay and the
    // only one the slider may replace.
    state().ports.setSampleRateIndex (96000);
    state().setLatency (7, { 10, 20, 30, 1500, 50, 60, 70 });
    MidiSetupCommands::showLatency (page, state());

    auto& panel = *page.latencyPanel;
    EXPECT_EQ (panel.rateLabel.text, "96000 Hz");
    EXPECT_EQ (panel.bufferRange, 7);
    EXPECT_EQ ((int) panel.delaySlider.value, 1000);
    EXPECT_EQ (panel.delays[3], 1500);   // shown clamped, not rewritten

    // The owner hands every change to the controller, as the main component does.
    ChangeRecorder owner (panel, [this, &panel] { MidiSetupCommands::applyLatency (state(), panel); return 0; });

    // Unlike showValue, setValue reports the change. The message goes from the slider to the
    // panel, which stores 250 at place 3, and from there to the owner.
    panel.delaySlider.setValue (250);
    ChangeRecorder::deliver();
    EXPECT_EQ (owner.deliveries, 1);
    EXPECT_EQ (state().ports.latencies, juce::Array<int> ({ 10, 20, 30, 250, 50, 60, 70 }));
    EXPECT_EQ (state().ports.latencyMode, 7);
    EXPECT_EQ (state().ports.currentDelayMs(), 250);

    // Entries 10 to 18. The seven delays are not stored in one run: six fill entries 11 to 16, the
    // latency mode 7 comes at 17 and the last delay at 18.
    const juce::StringArray expected { "333", "10", "20", "30", "250", "50", "60", "7", "70" };

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (state().controllerSettings.settings[10 + i], expected[i]) << 10 + i;

    // The file takes them at the next save.
    ASSERT_TRUE (MidiSetupCommands::apply (state(), page, 206, 0));
    const auto saved = settingsFileEntries();

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (saved[10 + i], expected[i]) << 10 + i;
}

TEST (MIDI_Sync, SetLatencyShowsTheRateAndTheClampedDelayWithoutAChangeMessage)
{
    struct Row { int index; juce::Array<int> delays; const char* rate; int shown; };
    // Covers the cases around the ends: a negative delay shows as 0, index 6 has a delay but no
    // rate name, and indexes 9 and -1 lie outside the list and show an empty rate with 0.
    const Row rows[] = {
        { 0, { 25, 1, 2, 3, 4, 5, 6 }, "44100 Hz", 25 },
        { 1, { 0, 48, 2, 3, 4, 5, 6 }, "48000 Hz", 48 },
        { 5, { 0, 1, 2, 3, 4, -9, 6 }, "192000 Hz", 0 },
        { 6, { 0, 1, 2, 3, 4, 5, 66 }, "", 66 },
        { 9, { 0, 1, 2 }, "", 0 },
        { -1, { 0, 1, 2 }, "", 0 }
    };

    for (const auto& row : rows)
    {
        MIDI_Sync panel;
        ChangeRecorder recorder (panel);
        // The slider gets its own recorder, so a message that stopped at the panel would be
        // noticed too. Filling the panel must stay silent, or the owner would take it for an edit
        // by the user.
        ChangeRecorder sliderRecorder (panel.delaySlider);
        panel.setLatency (100, row.index, row.delays);

        EXPECT_EQ (panel.rateLabel.text, row.rate) << row.index;
        EXPECT_EQ ((int) panel.delaySlider.value, row.shown) << row.index;
        EXPECT_EQ (panel.delays, row.delays);
        EXPECT_EQ (recorder.take().size() + sliderRecorder.take().size(), 0u);
    }
}

TEST (MIDI_Sync, ASliderChangeAtARateBeyondTheDelaysLandsAtThatRatesIndex)
{
    MIDI_Sync panel;
    panel.setLatency (0, 4, { 1, 2 });
    panel.delaySlider.setValue (40);
    ChangeRecorder::deliver();

    // Place 4 lies beyond the two delays given, so the list is filled up with zeros before 40 is
    // stored there.
    EXPECT_EQ (panel.delays, juce::Array<int> ({ 1, 2, 0, 0, 40 }));
}

TEST (MIDI_Sync, BuildsItsLabelsAndSlider)
{
    MIDI_Sync panel;

    EXPECT_EQ (panel.getWidth(), 400);
    EXPECT_EQ (panel.getHeight(), 200);
    EXPECT_EQ (panel.rateLabel.getBounds(), juce::Rectangle<int> (76, 30, 60, 14));
    EXPECT_EQ (panel.rateLabel.frameMode, PuxLabel::filledAndFramed);
    EXPECT_EQ (panel.rateLabel.fillColour, 0xff282828u);
    EXPECT_EQ (panel.rateLabel.frameColour, 0xff575757u);
    EXPECT_EQ (panel.delayLabel.getText(), "Delay:");
    EXPECT_EQ (panel.delayLabel.getBounds(), juce::Rectangle<int> (26, 48, 150, 24));
    EXPECT_EQ (panel.delaySlider.getBounds(), juce::Rectangle<int> (76, 50, 200, 18));

    // A click on the rate label changes nothing.
    ChangeRecorder recorder (panel);
    SyntheticMouse::press (panel.rateLabel, 30, 7);
    EXPECT_TRUE (recorder.take().empty());
}

//==============================================================================
class RateSliderTest : public ::testing::Test
{
protected:
    std::vector<int> values()
    {
        auto seen = recorder.take();
        return seen;
    }

    RateSlider slider;
    // Declared after the slider it listens to, so it is built later and destroyed earlier.
    ChangeRecorder recorder { slider, [this] { return (int) slider.value; } };
};

TEST_F (RateSliderTest, HoldingAnEndStepsOncePerTickEvenAtTheLimit)
{
    slider.showValue (998);
    SyntheticMouse::press (slider, 190, 9);

    EXPECT_TRUE (slider.rightLit);
    EXPECT_TRUE (slider.isTimerRunning());

    // The ticks are driven by hand from here on; the first step comes with the first tick.
    slider.stopTimer();
    EXPECT_TRUE (values().empty());
    EXPECT_EQ ((int) slider.value, 998);

    for (int tick = 0; tick < 4; ++tick)
    {
        slider.timerCallback();
        // Each tick is delivered by itself. Four ticks before one delivery would merge into a
        // single message, and the steps could not be counted.
        ChangeRecorder::deliver();
    }

    // From 998 the value reaches 1000 on the second tick. The two ticks after that leave it there
    // and still report it.
    EXPECT_EQ (values(), std::vector<int> ({ 999, 1000, 1000, 1000 }));
    SyntheticMouse::release (slider, 190, 9);
    EXPECT_FALSE (slider.rightLit);

    slider.showValue (1);
    SyntheticMouse::press (slider, 5, 9);
    EXPECT_TRUE (slider.leftLit);
    slider.stopTimer();

    for (int tick = 0; tick < 2; ++tick)
    {
        slider.timerCallback();
        ChangeRecorder::deliver();
    }

    EXPECT_EQ (values(), std::vector<int> ({ 0, 0 }));
    SyntheticMouse::release (slider, 5, 9);
    EXPECT_FALSE (slider.leftLit);
}

TEST_F (RateSliderTest, AShortClickOnAnEndChangesNothing)
{
    // The first step comes with the first timer tick, so a release before it stops the timer with
    // the value still at 40.
    slider.showValue (40);
    SyntheticMouse::press (slider, 195, 9);
    SyntheticMouse::release (slider, 195, 9);

    EXPECT_FALSE (slider.isTimerRunning());
    EXPECT_EQ ((int) slider.value, 40);
    EXPECT_TRUE (values().empty());
}

TEST_F (RateSliderTest, DraggingOnTheTrackSetsTheValueFromThePointer)
{
    SyntheticMouse::press (slider, 60, 9);
    EXPECT_TRUE (slider.dragging);
    EXPECT_TRUE (values().empty());   // the press alone changes nothing

    // The track runs from x = 18 to x = 182, so 164 pixels span 0 to 1000. At 59 the value is 41 *
    // 1000 / 164 = 250, and one pixel in, at 19, it is 6. Positions beyond either end are held at
    // 0 or 1000.
    const std::pair<int, int> rows[] = {
        { 100, 500 }, { 18, 0 }, { 182, 1000 }, { 59, 250 }, { 260, 1000 }, { -40, 0 }, { 19, 6 }
    };

    for (const auto& [x, expected] : rows)
    {
        SyntheticMouse::drag (slider, (float) x, 9);
        EXPECT_EQ ((int) slider.value, expected) << x;
    }

    SyntheticMouse::release (slider, 20, 9);
    EXPECT_EQ (values().size(), 1u);   // coalesced: one delivery with the last value

    // A drag that began on an end does not move the value.
    SyntheticMouse::press (slider, 2, 9);
    SyntheticMouse::drag (slider, 100, 9);
    // Still the 6 left by the last row of the table. On the track, x = 100 would have given 500.
    EXPECT_EQ ((int) slider.value, 6);
    SyntheticMouse::release (slider, 100, 9);
}

TEST_F (RateSliderTest, SetValueClampsAndAlwaysReports)
{
    // The pairs 0 after -5 and the second 321 leave the stored value as it was, and each still has
    // to produce a message.
    const std::pair<int, int> rows[] = { { -5, 0 }, { 0, 0 }, { 1500, 1000 }, { 321, 321 }, { 321, 321 } };

    for (const auto& [given, stored] : rows)
    {
        slider.setValue (given);
        EXPECT_EQ (values(), std::vector<int> ({ stored })) << given;
    }
}

TEST_F (RateSliderTest, TheLitPartOfTheTrackShowsTheValue)
{
    slider.showValue (1000);
    const auto full = PictureProbe::render (slider);
    // If this pixel were black at the maximum as well, the check for black further down would
    // prove nothing.
    ASSERT_NE (full.getPixelAt (150, 2), juce::Colour (0xff000000));

    // Left of the value (18 + 82 pixels at 500) the track is drawn as at the maximum, right of it
    // it is covered black.
    slider.showValue (500);
    const auto half = PictureProbe::render (slider);
    EXPECT_EQ (half.getPixelAt (40, 2), full.getPixelAt (40, 2));
    EXPECT_EQ (half.getPixelAt (150, 2), juce::Colour (0xff000000));
    // x = 190 is on the right end piece, past the track's end at 182, so the black cover must not
    // reach it.
    EXPECT_EQ (half.getPixelAt (190, 2), full.getPixelAt (190, 2));
}
}
