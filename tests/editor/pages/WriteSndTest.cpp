/*
 * Checks the page that stores the edited sound in a bank slot, and the rename box it opens.
 * Presses, clicks and menu answers go in through a fixture; results are read from the page's
 * fields, the controller's banks and the messages a simulated synthesizer received. Reactions
 * travel as queued change messages, so the helpers deliver these before a test looks at anything.
 * Destination, name and category gather on the page first, and writeProgram then turns them into
 * one record for bank, edit buffer and synthesizer. Some tests take the SysEx dump or the rename
 * box alone, without the page.
 */
#include "core/controller/MidiCntrState.h"
#include "core/model/ParDes.h"
#include "core/protocol/SysExFrame.h"
#include "editor/pages/RenameCnt.h"
#include "editor/pages/WriteSnd.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/editor/SyntheticMouse.h"
#include "tests/support/synth/SynthRig.h"
#include "tests/support/xserver/XErrorGuard.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using Bytes = juce::Array<juce::uint8>;
using Controllers = std::vector<std::pair<int, int>>;

constexpr int categoryByte = 117;
// First of the sixteen name bytes, which fill 184 to 199 of a 256-byte program record.
constexpr int nameOffset = 184;

// Calls the button's own handler with its inner button instead of sending a mouse event. When the
// assertion fails it leaves this helper alone, so the calling test runs on.
void click (PuxBut& button)
{
    ASSERT_NE (button.innerButton, nullptr) << button.text;
    button.buttonClicked (button.innerButton.get());
    ChangeRecorder::deliver();
}

std::vector<juce::uint8> toVector (const Bytes& bytes)
{
    return std::vector<juce::uint8> (bytes.begin(), bytes.end());
}

/** The edit buffer as it should be stored: with that name, blank-padded, and that category. */
Bytes withNameAndCategory (Bytes record, const char* name, int category)
{
    // paddedRight adds blanks but does not cut. "Oud" becomes 3 letters and 13 blanks; of a longer
    // name the loop below takes the first 16 characters.
    const auto padded = juce::String (name).paddedRight (' ', 16);

    for (int i = 0; i < 16; ++i)
        record.set (nameOffset + i, (juce::uint8) padded[i]);

    record.set (categoryByte, (juce::uint8) category);
    return record;
}

// Builds a page on a simulated rig. The page opens on a factory slot, so a test that wants to
// write has to pick a user bank and a row first.
class WriteSndTest : public ::testing::Test
{
protected:
    /** Opened as the main component opens it, on F2:017 (bank 5, program 16). */
    WriteSndTest()
    {
        XErrorGuard::install();
        // Bank and program count from zero: bank 5 shows as F2 and program 16 as 017.
        state.link.midiBank = 5;
        state.link.midiProgram = 16;
        page = std::make_unique<WriteSnd> (state, 5, 16, "Glass Choir", 5);
        page->grid.fill (PuxGrid::bankMode, 5);
        page->grid.selectedRow = 16;
        page->grid.setFirstVisibleRow (16);
        page->layout (1191, 657);
        // Stands in for the popup menu and answers at once, within the press that opened it, so no
        // menu window has to be driven.
        page->categoryMenu = [this] (auto chosen)
        {
            ++menusShown;
            chosen (menuChoice);
        };
        rig.synth.clearReceived();
        rig.takeEvents();
    }

    ~WriteSndTest() override
    {
        // The page goes while the rig it works on still exists, and the messages it left queued
        // are delivered before the rig is torn down.
        page.reset();
        ChangeRecorder::deliver();
    }

    // Scrolls towards the row, then works out its place from the first row the grid really shows,
    // which need not be the wanted one near the end of the list. Rows are 26 high and 10 lands
    // inside one, so the second row from the top is pressed at y 36.
    void pressRow (int row, SyntheticMouse::Button button = SyntheticMouse::left, float x = 100)
    {
        page->grid.setFirstVisibleRow (row);
        const int y = (row - page->grid.firstVisibleRow) * 26 + 10;
        SyntheticMouse::press (page->grid, x, (float) y, button);
        ChangeRecorder::deliver();
    }

    // Takes coordinates of the display itself. The tests use three of its regions: (10, 30) is the
    // name, (120, 10) the category and (10, 10) the location.
    void pressDisplay (float x, float y)
    {
        SyntheticMouse::press (page->display, x, y);
        ChangeRecorder::deliver();
    }

    /** The rename box opened from the display's name, given `text`, closed with OK or Cancel. */
    void rename (const juce::String& text, bool confirm)
    {
        pressDisplay (10, 30);
        ASSERT_TRUE (page->renameOpen);
        ASSERT_NE (page->renameBox, nullptr);
        page->renameBox->editor.setText (text);
        click (confirm ? page->renameBox->okButton : page->renameBox->cancelButton);
    }

    SynthRig rig;
    // Bound to the controller inside the rig, so it has to stay declared after the rig: members
    // are initialised in this order.
    MidiCntrState& state = rig.controller();
    std::unique_ptr<WriteSnd> page;
    // What the next category menu answers; -1 stands for a menu closed without a choice.
    int menuChoice = -1;
    int menusShown = 0;
};

//==============================================================================
TEST_F (WriteSndTest, OpensOnTheCurrentLocationNameAndCategory)
{
    EXPECT_EQ (page->display.locationText, "F2:017");
    EXPECT_EQ (page->display.name, "Glass Choir");
    EXPECT_EQ (page->display.category, 5);
    EXPECT_EQ (page->display.categoryText, ParDes::categoryName (5));
    EXPECT_TRUE (page->name.isEmpty());
    EXPECT_FALSE (page->renameOpen);

    EXPECT_EQ (page->grid.value, 5);
    EXPECT_EQ (page->grid.rowLocationText (page->grid.selectedRow), "F2:017");
    EXPECT_EQ (page->grid.firstVisibleRow, 16);

    const char* texts[] = { "BANK U1", "BANK U2", "BANK U3", "BANK U4" };
    ASSERT_EQ (page->bankButtons.size(), 4);

    for (int n = 0; n < 4; ++n)
    {
        EXPECT_EQ (page->bankButtons[n]->text, texts[n]);
        EXPECT_EQ (page->bankButtons[n]->buttonId, n);
        EXPECT_EQ (page->bankButtons[n]->style, 135);
    }

    // WRITE and CANCEL share one id, so the id cannot tell them apart.
    for (auto* button : { &page->writeButton, &page->cancelButton })
    {
        EXPECT_EQ (button->buttonId, 999);
        EXPECT_EQ (button->style, 140);
    }

    EXPECT_EQ (page->writeButton.text, "WRITE");
    EXPECT_EQ (page->cancelButton.text, "CANCEL");
}

TEST_F (WriteSndTest, BankButtonListsTheUserBankAndLeavesTheDestination)
{
    click (*page->bankButtons[2]);

    EXPECT_EQ (page->grid.mode, PuxGrid::bankMode);
    EXPECT_EQ (page->grid.value, 2);
    EXPECT_EQ (page->grid.rowLocationText (0), "U3:001");
    EXPECT_EQ (page->display.locationText, "F2:017");
    EXPECT_TRUE (rig.synth.received().empty());
    EXPECT_EQ (state.link.midiBank, 5);
}

struct DestinationRow
{
    SyntheticMouse::Button button;
    float x;
    int row;
    const char* location;
};

std::ostream& operator<< (std::ostream& out, const DestinationRow& r)
{
    return out << (r.button == SyntheticMouse::right ? "right" : "left") << " press at x " << r.x << " on row " << r.row;
}

class WriteSndDestination : public WriteSndTest, public ::testing::WithParamInterface<DestinationRow> {};

TEST_P (WriteSndDestination, ThePressedRowBecomesTheDestinationWhateverThePress)
{
    const auto& r = GetParam();
    // The destination's bank is the one being listed, so this click must precede the press;
    // without it the page would still list bank 5.
    click (*page->bankButtons[1]);
    const auto before = state.bankSet.workingBank->getEditBuffer();

    pressRow (r.row, r.button, r.x);

    EXPECT_EQ (page->display.locationText, r.location);
    EXPECT_EQ (page->display.bank, 1);
    EXPECT_EQ (page->display.program, r.row);
    EXPECT_EQ (page->display.name, "Glass Choir");
    EXPECT_EQ (menusShown, 0);
    EXPECT_EQ (state.bankSet.workingBank->getEditBuffer(), before);
    EXPECT_EQ (state.link.midiBank, 5);
    EXPECT_TRUE (rig.synth.received().empty());
}

INSTANTIATE_TEST_SUITE_P (Presses, WriteSndDestination, ::testing::Values (
    DestinationRow { SyntheticMouse::left, 100, 4, "U2:005" },
    DestinationRow { SyntheticMouse::right, 45, 0, "U2:001" },
    DestinationRow { SyntheticMouse::right, 200, 127, "U2:128" }));

//==============================================================================
struct LayoutRow
{
    float scale;
    int width;
    int height;
    int panelX;
    // Left edge shared by the display, the grid and the rename box. At 420 the 350-wide grid
    // stands in the middle of 1191: 420 to its left, 421 to its right.
    int d;
    int gridHeight;
};

std::ostream& operator<< (std::ostream& out, const LayoutRow& r)
{
    return out << "scale " << r.scale;
}

class WriteSndLayout : public WriteSndTest, public ::testing::WithParamInterface<LayoutRow> {};

// Design units whatever the editor's scale: the owner draws the page at that scale.
TEST_P (WriteSndLayout, LaysOutInDesignUnitsWhateverTheEditorsScale)
{
    const auto& r = GetParam();
    state.editorPrefs.scale = r.scale;
    // Opened beforehand so that layout has a rename box to place as well.
    page->openRename ("Reed");
    page->layout (r.width, r.height);

    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 23, r.width, r.height));
    EXPECT_EQ (page->renameBox->getBounds(), juce::Rectangle<int> (r.d, 22, 180, 43));
    EXPECT_EQ (page->panelX, r.panelX);
    EXPECT_EQ (page->panelY, 2);
    EXPECT_EQ (page->panelWidth, r.width - 2 * r.panelX);
    EXPECT_EQ (page->panelHeight, r.height - 8);

    for (int n = 0; n < 4; ++n)
        EXPECT_EQ (page->bankButtons[n]->getBounds(), juce::Rectangle<int> (r.d - 100, 93 + 36 * n, 70, 18));

    EXPECT_EQ (page->display.getBounds(), juce::Rectangle<int> (r.d, 12, 180, 43));
    EXPECT_FLOAT_EQ (page->display.scale, 1.0f);
    EXPECT_EQ (page->grid.getBounds(), juce::Rectangle<int> (r.d, 87, 350, r.gridHeight));

    // The buttons line up with the grid's lower edge: 87 + 546 - 18 puts WRITE at 615, and CANCEL
    // lies 36 higher at 579.
    const int bottom = 87 + r.gridHeight - 18;
    EXPECT_EQ (page->writeButton.getBounds(), juce::Rectangle<int> (r.d + 380, bottom, 70, 18));
    EXPECT_EQ (page->cancelButton.getBounds(), juce::Rectangle<int> (r.d + 380, bottom - 36, 70, 18));

    for (juce::Component* child : { (juce::Component*) &page->grid, (juce::Component*) &page->display,
                                    (juce::Component*) &page->writeButton, (juce::Component*) &page->cancelButton })
        EXPECT_TRUE (child->isVisible());
}

INSTANTIATE_TEST_SUITE_P (Zooms, WriteSndLayout, ::testing::Values (
    LayoutRow { 1.0f, 1191, 657, 33, 420, 546 },
    LayoutRow { 1.5f, 1191, 657, 33, 420, 546 },
    LayoutRow { 0.38f, 1191, 657, 33, 420, 546 }));

//==============================================================================
TEST_F (WriteSndTest, ConfirmedNameGoesOnTheDisplayAndPaddedIntoTheName)
{
    pressDisplay (10, 30);

    ASSERT_TRUE (page->renameOpen);
    ASSERT_NE (page->renameBox, nullptr);
    EXPECT_EQ (page->renameBox->getBounds(), juce::Rectangle<int> (page->display.getX(), page->display.getY() + 10, 180, 43));
    EXPECT_EQ (page->renameBox->getParentComponent(), page.get());
    EXPECT_EQ (page->getIndexOfChildComponent (page->renameBox.get()), page->getNumChildComponents() - 1);
    EXPECT_EQ (page->renameBox->editor.getText(), "Glass Choir");

    page->renameBox->editor.setText ("Oud");
    click (page->renameBox->okButton);

    EXPECT_EQ (page->display.name, "Oud");
    EXPECT_EQ (page->name, "Oud             ");
    EXPECT_FALSE (page->renameOpen);
    EXPECT_EQ (page->renameBox, nullptr);

    // The box is gone from the page; a new one opens on the new name.
    ChangeRecorder::deliver();
    // Grid, display, four bank buttons, WRITE and CANCEL make 8; a ninth child would be a box left
    // behind.
    EXPECT_EQ (page->getNumChildComponents(), 8);
    pressDisplay (20, 35);
    ASSERT_NE (page->renameBox, nullptr);
    EXPECT_EQ (page->renameBox->editor.getText(), "Oud");
}

// The first rename is confirmed so that the name to be kept differs from the one the page opened
// with.
TEST_F (WriteSndTest, CancelKeepsThePreviousName)
{
    rename ("Oud", true);
    rename ("Something Else", false);

    EXPECT_EQ (page->display.name, "Oud");
    EXPECT_EQ (page->name.trimEnd(), "Oud");
    EXPECT_FALSE (page->renameOpen);
    EXPECT_EQ (page->renameBox, nullptr);
}

TEST_F (WriteSndTest, AnEmptyNameGivesSixteenBlanks)
{
    rename ("", true);

    EXPECT_TRUE (page->display.name.isEmpty());
    EXPECT_EQ (page->name, juce::String::repeatedString (" ", 16));
}

TEST_F (WriteSndTest, SetNameCutsAndPadsOnlyThePagesName)
{
    page->setName ("A name longer than sixteen");
    EXPECT_EQ (page->name, "A name longer th");
    EXPECT_EQ (page->display.name, "A name longer than sixteen");

    // openRename sets the page's name first and fills the box from the cut result without its
    // outer blanks: 23 characters become 16, of which the box shows 14.
    page->openRename ("  Spaced Out Name Here ");
    EXPECT_EQ (page->name, "  Spaced Out Nam");
    EXPECT_EQ (page->renameBox->editor.getText(), "Spaced Out Nam");
}

TEST_F (WriteSndTest, CategoryRegionChoosesTheCategoryAndCancellingKeepsIt)
{
    menuChoice = -1;
    pressDisplay (120, 10);
    EXPECT_EQ (menusShown, 1);
    EXPECT_EQ (page->display.category, 5);

    menuChoice = 18;
    pressDisplay (120, 10);
    EXPECT_EQ (page->display.category, 18);
    EXPECT_EQ (page->display.categoryText, ParDes::categoryName (18));

    // The location region opens nothing.
    pressDisplay (10, 10);
    EXPECT_EQ (menusShown, 2);
    EXPECT_FALSE (page->renameOpen);
}

//==============================================================================
TEST_F (WriteSndTest, WriteStoresTheEditBufferWithTheChosenNameAndCategoryAndSendsIt)
{
    const auto editBuffer = state.bankSet.workingBank->getEditBuffer();
    const auto bankBefore = state.bankSet.bankList[1]->getBankData();

    click (*page->bankButtons[1]);
    pressRow (4);
    rename ("Night Bells", true);
    menuChoice = 18;
    pressDisplay (120, 10);
    // Clears the events of the preparation, so those read later come from writeProgram.
    rig.takeEvents();

    ASSERT_TRUE (page->writeProgram());

    const auto expected = withNameAndCategory (editBuffer, "Night Bells", 18);
    EXPECT_EQ (state.bankSet.bankList[1]->getProgramData (4), expected);

    // Puts the old bytes back into slot 4, positions 1024 to 1279, so that the comparison covers
    // the rest of the bank: no neighbouring slot may change.
    auto bankAfter = state.bankSet.bankList[1]->getBankData();
    for (int i = 0; i < 256; ++i)
        bankAfter.set (4 * 256 + i, bankBefore[4 * 256 + i]);
    EXPECT_EQ (bankAfter, bankBefore);

    const auto events = rig.takeEvents();
    EXPECT_TRUE (events.contains (MidiCode::eventBankChanged));
    EXPECT_TRUE (events.contains (MidiCode::eventReloaded));

    // The synthesizer gets the program for that slot, then selects it.
    const auto sysEx = rig.synth.receivedSysEx();
    ASSERT_EQ (sysEx.size(), 1u);
    EXPECT_EQ (sysEx[0], SimulatedMophoX4::programDump (1, 4, toVector (expected)));
    // Controller 32 is MIDI's bank select LSB; it names the bank for the program change.
    EXPECT_EQ (rig.synth.receivedControllers(), (Controllers { { 32, 1 } }));
    const auto received = rig.synth.received();
    // Masking drops the channel and leaves 0xC0, a program change. It has to come last, so that
    // the slot it selects already holds the new sound.
    EXPECT_EQ (received.back()[0] & 0xF0, 0xC0);
    EXPECT_EQ (received.back()[1], 4);

    EXPECT_EQ (state.link.midiBank, 1);
    EXPECT_EQ (state.link.midiProgram, 4);
    EXPECT_EQ (state.bankSet.workingBank->getEditBuffer(), expected);
    EXPECT_EQ (state.bankSet.workingBank->getEditBufferName(), "Night Bells     ");
}

// With no rename and no category press, the record must carry the name and category the page was
// opened with. Row 127 of bank 3 is the last user slot.
TEST_F (WriteSndTest, WriteWithoutChangesKeepsTheEditBuffersNameAndCategory)
{
    const auto expected = withNameAndCategory (state.bankSet.workingBank->getEditBuffer(), "Glass Choir", 5);
    click (*page->bankButtons[3]);
    pressRow (127);

    ASSERT_TRUE (page->writeProgram());

    EXPECT_EQ (state.bankSet.bankList[3]->getProgramData (127), expected);
    EXPECT_EQ (state.bankSet.bankList[3]->getProgramName (127), "Glass Choir     ");
}

// The page opens on F2:017, so calling writeProgram straight away aims at factory bank 5. It must
// refuse with false and leave everything as it was.
TEST_F (WriteSndTest, AFactoryDestinationWritesNothing)
{
    const auto bankBefore = state.bankSet.bankList[5]->getBankData();
    const auto editBefore = state.bankSet.workingBank->getEditBuffer();

    EXPECT_FALSE (page->writeProgram());

    EXPECT_EQ (state.bankSet.bankList[5]->getBankData(), bankBefore);
    EXPECT_EQ (state.bankSet.workingBank->getEditBuffer(), editBefore);
    EXPECT_TRUE (rig.takeEvents().isEmpty());
    EXPECT_TRUE (rig.synth.received().empty());
    EXPECT_EQ (state.link.midiBank, 5);
}

TEST_F (WriteSndTest, TheNameIsWrittenThroughTheProgramsNameFilter)
{
    page->display.setLocation (0, 0);
    // The literal is split because a hex escape swallows all hex digits after it: without the
    // break, the c of "code" would join the preceding byte.
    page->setName (juce::String (juce::CharPointer_UTF8 ("\xc3\x9cn\xc3\xaf" "code\tpad")));

    const auto record = page->recordToWrite();
    // Both accented letters and the tab turn into one blank apiece: 11 characters in, 11 out, then
    // 5 blanks of padding.
    const char* expected = " n code pad     ";

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (record[nameOffset + i], (juce::uint8) expected[i]) << "character " << i;
}

TEST (WriteSndDump, IsTheSynthesizersProgramDumpForTheSlot)
{
    Bytes record;
    // 37 is odd, so i * 37 modulo 256 takes each byte value once, including those above 127 that
    // SysEx data cannot carry as they are.
    for (int i = 0; i < 256; ++i)
        record.add ((juce::uint8) ((i * 37) & 0xFF));

    const auto dump = SysExFrame::programDumpOf (2, 99, record);

    EXPECT_EQ (toVector (dump), SimulatedMophoX4::programDump (2, 99, toVector (record)));
    EXPECT_EQ (dump.size(), 300);
}

//==============================================================================
TEST (RenameCnt, HoldsAOneLineFieldOfSixteenCharactersOverItsButtons)
{
    XErrorGuard::install();
    // An origin other than zero shows that the children are placed relative to the box and not to
    // its parent.
    RenameCnt box (40, 50, "Pluck");

    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (40, 50, 180, 43));
    EXPECT_EQ (box.editor.getBounds(), juce::Rectangle<int> (0, 0, 180, 24));
    EXPECT_EQ (box.okButton.getBounds(), juce::Rectangle<int> (130, 26, 50, 18));
    EXPECT_EQ (box.cancelButton.getBounds(), juce::Rectangle<int> (0, 26, 50, 18));
    EXPECT_EQ (box.okButton.buttonId, 1111);
    EXPECT_EQ (box.cancelButton.buttonId, 1113);
    EXPECT_EQ (box.okButton.text, "OK");
    EXPECT_EQ (box.cancelButton.text, "Cancel");
    EXPECT_EQ (box.okButton.style, 140);
    EXPECT_FALSE (box.editor.isMultiLine());
    EXPECT_FALSE (box.editor.getReturnKeyStartsNewLine());
    EXPECT_FALSE (box.editor.isReadOnly());
    EXPECT_EQ (box.editor.getText(), "Pluck");
}

struct TypingRow
{
    const char* start;
    const char* typed;
    const char* result;
};

std::ostream& operator<< (std::ostream& out, const TypingRow& r)
{
    return out << "\"" << r.start << "\" + \"" << r.typed << "\"";
}

class RenameCntTyping : public ::testing::TestWithParam<TypingRow> {};

TEST_P (RenameCntTyping, TakesAnyCharacterUpToSixteen)
{
    const auto& r = GetParam();
    RenameCnt box (0, 0, juce::String (juce::CharPointer_UTF8 (r.start)));
    box.editor.moveCaretToEnd();

    // insertTextAtCaret runs through the editor's input filter as typing does, which setText does
    // not, so the length limit is put to work here.
    box.editor.insertTextAtCaret (juce::String (juce::CharPointer_UTF8 (r.typed)));

    EXPECT_EQ (box.editor.getText(), juce::String (juce::CharPointer_UTF8 (r.result)));
}

// "Brass" has 5 characters, so 11 more fit and " Section 1234567" stops after "12". The accented
// letter is two bytes in UTF-8 but counts as one character.
INSTANTIATE_TEST_SUITE_P (Names, RenameCntTyping, ::testing::Values (
    TypingRow { "ABCDEFGHIJKLMNOP", "Q", "ABCDEFGHIJKLMNOP" },
    TypingRow { "Brass", " Section 1234567", "Brass Section 12" },
    TypingRow { "", "#!~\xc3\xa9*", "#!~\xc3\xa9*" },
    TypingRow { "Lead", "", "Lead" }));

//==============================================================================
// The field has the keyboard while the box is open: Return there answers as OK, Escape as
// Cancel; typed into the field they are no characters.
struct RenameKeyRow
{
    const char* name;
    int keyCode;
    bool applied;
};

class WriteSndRenameKeys : public WriteSndTest, public ::testing::WithParamInterface<RenameKeyRow>
{
};

TEST_P (WriteSndRenameKeys, TheKeyAnswersAsItsButtonAndClosesTheBox)
{
    const auto nameBefore = page->display.name;
    pressDisplay (10, 30);
    ASSERT_TRUE (page->renameOpen);
    page->renameBox->editor.setText ("Oud");

    EXPECT_TRUE (page->renameBox->editor.keyPressed (juce::KeyPress (GetParam().keyCode)));
    // The box need not be gone when keyPressed returns, so the test runs the message loop until
    // the page reports it closed.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! page->renameOpen; })) << "the box stayed open";
    EXPECT_EQ (page->renameBox, nullptr);
    EXPECT_EQ (page->display.name, GetParam().applied ? juce::String ("Oud") : nameBefore);
}

INSTANTIATE_TEST_SUITE_P (Keys, WriteSndRenameKeys, ::testing::Values (
    RenameKeyRow { "ReturnActsAsOk", juce::KeyPress::returnKey, true },
    RenameKeyRow { "EscapeActsAsCancel", juce::KeyPress::escapeKey, false }),
    [] (const ::testing::TestParamInfo<RenameKeyRow>& row) { return std::string (row.param.name); });
}
