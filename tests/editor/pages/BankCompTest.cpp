/*
 * Drives the page that lists programs by bank or by category, with a simulated synthesizer behind
 * the controller state. Clicks and presses go in at the page's buttons and grid. The results are
 * read from four places: the grid's list, the controller state, the messages the synthesizer
 * received and the change kinds the recorder collected. The fixture empties the last two after
 * setting up, so a test sees just what its own actions caused. A second group of tests sends real
 * pointer events through a window at several scales.
 */
#include "core/controller/MidiCntrState.h"
#include "core/model/ParDes.h"
#include "editor/pages/BankComp.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/editor/PeerMouse.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"
#include "tests/support/synth/SynthRig.h"
#include "tests/support/xserver/XErrorGuard.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using Kinds = std::vector<int>;
using Controllers = std::vector<std::pair<int, int>>;

// Index of the category within one program's record.
constexpr int categoryByte = 117;

// The record is taken out, changed and written back whole. A grid that is already filled keeps its
// rows, so a test sets categories before it fills the list.
void setCategory (MidiCntrState& state, int bank, int program, int category)
{
    auto record = state.bankSet.bankList[bank]->getProgramData (program);
    record.set (categoryByte, (juce::uint8) category);
    state.bankSet.bankList[bank]->setProgramData (program, record);
}

/** A tool-bar or dialog button clicked, as its inner button reports a click. */
void click (PuxBut& button)
{
    // A failed assertion here leaves this helper, not the test that called it.
    ASSERT_NE (button.innerButton, nullptr) << button.text;
    button.buttonClicked (button.innerButton.get());
    ChangeRecorder::deliver();
}

/** The program change the synthesizer received last, or -1. */
int lastProgramChange (const SimulatedMophoX4& synth)
{
    const auto received = synth.received();

    // Searches from the newest message back. A program change has two bytes and 0xC in the upper
    // half of the first; the lower half is the channel, which is masked off. C3 09 would give 9.
    for (auto it = received.rbegin(); it != received.rend(); ++it)
        if (it->size() == 2 && ((*it)[0] & 0xF0) == 0xC0)
            return (*it)[1];

    return -1;
}

class BankCompTest : public ::testing::Test
{
protected:
    // The page is laid out before a test touches it, because presses are aimed at grid rows by
    // pixel. Clearing the synthesizer's log and the pending events comes last, so that nothing
    // from the setup is counted as a test's result.
    BankCompTest()
    {
        XErrorGuard::install();
        page = std::make_unique<BankComp> (state);
        page->layout (1191, 656);
        // Stands in for the popup menu and answers at once with menuChoice, so no test waits for a
        // user. The count shows whether the page asked for a menu.
        page->categoryMenu = [this] (auto chosen)
        {
            ++menusShown;
            chosen (menuChoice);
        };
        recorder = std::make_unique<ChangeRecorder> (*page, [this] { return page->changeKind; });
        rig.synth.clearReceived();
        rig.takeEvents();
    }

    ~BankCompTest() override
    {
        // The recorder goes first, since its callback reads the page, and the page goes before the
        // rig that owns the state it works on.
        recorder.reset();
        page.reset();
    }

    /** A press in the grid on row `row` of what it lists, at x (the name column by default). */
    void pressRow (int row, SyntheticMouse::Button button = SyntheticMouse::left, float x = 100)
    {
        // The grid does not scroll past its last page, so the wanted row may not end up at the
        // top. The y is therefore worked out from the row the grid really starts at. With 16 rows
        // showing, row 127 leaves the grid at 112 and is pressed at 15 * 26 + 10 = 400.
        page->grid.setFirstVisibleRow (row);
        const int y = (row - page->grid.firstVisibleRow) * 26 + 10;
        SyntheticMouse::press (page->grid, x, (float) y, button);
        ChangeRecorder::deliver();
    }

    Kinds kinds() { return recorder->take(); }

    // Must stay above the state reference, which is initialised from it; members are set up in the
    // order they are declared.
    SynthRig rig;
    MidiCntrState& state = rig.controller();
    std::unique_ptr<BankComp> page;
    std::unique_ptr<ChangeRecorder> recorder;
    // -1 is the answer of a cancelled menu, so a test that wants a choice made sets this before
    // pressing.
    int menuChoice = -1;
    int menusShown = 0;
};

//==============================================================================
TEST_F (BankCompTest, HasAButtonPerBankAndPerCategory)
{
    const char* bankTexts[] = { "BANK U1", "BANK U2", "BANK U3", "BANK U4", "BANK F1", "BANK F2", "BANK F3", "BANK F4" };
    ASSERT_EQ (page->bankButtons.size(), 8);

    for (int n = 0; n < 8; ++n)
    {
        EXPECT_EQ (page->bankButtons[n]->text, bankTexts[n]);
        EXPECT_EQ (page->bankButtons[n]->buttonId, n);
        EXPECT_EQ (page->bankButtons[n]->style, 130);
    }

    ASSERT_EQ (page->categoryButtons.size(), 28);
    EXPECT_EQ (page->categoryButtons[0]->text, "-----");
    EXPECT_EQ (page->categoryButtons[1]->text, "Keys");
    EXPECT_EQ (page->categoryButtons[25]->text, "Arpeggiator");

    // Of the 28 buttons the last two have no text and stay hidden.
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ (page->categoryButtons[i]->isVisible(), i < 26) << "category button " << i;

    EXPECT_TRUE (page->categoryButtons[26]->text.isEmpty());
    EXPECT_TRUE (page->categoryButtons[27]->text.isEmpty());

    EXPECT_EQ (page->okButton.text, "OK");
    EXPECT_EQ (page->okButton.buttonId, 0);
    EXPECT_EQ (page->okButton.style, 140);
    EXPECT_EQ (page->useLoadedDataSwitch.text, "Use Loaded Data");
    EXPECT_FLOAT_EQ (page->useLoadedDataSwitch.fontHeight, 10.0f);

    // A page that has had no layout starts hidden. The grid's own flag is already set, so showing
    // the page is enough to show the grid with it.
    BankComp fresh (state);
    EXPECT_FALSE (fresh.isVisible());
    EXPECT_TRUE (fresh.grid.isVisible());
    EXPECT_EQ (fresh.grid.stripWidth, 32);
    EXPECT_EQ (fresh.grid.columnCount, 2);
}

//==============================================================================
struct LayoutRow
{
    float scale;
    int width;
    int height;
    int panelX;
    int panelY;
    int e;          // the grid's left edge
    int y0;         // the grid's top edge
    int gridHeight;
};

std::ostream& operator<< (std::ostream& out, const LayoutRow& r)
{
    return out << "scale " << r.scale << ", " << r.width << " x " << r.height;
}

// Joins the page fixture with a table row, so each layout case starts from a fresh page and rig.
class BankCompLayout : public BankCompTest, public ::testing::WithParamInterface<LayoutRow> {};

// The page is laid out in the editor's design units whatever the editor's scale: its owner draws
// it at that scale, margins and controls alike.
TEST_P (BankCompLayout, LaysOutInDesignUnitsWhateverTheEditorsScale)
{
    const auto& r = GetParam();
    // Set before the layout so that a layout that wrongly used the scale would give other numbers
    // than the table's.
    state.editorPrefs.scale = r.scale;
    page->layout (r.width, r.height);

    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 23, r.width, r.height));
    EXPECT_EQ (page->panelX, r.panelX);
    EXPECT_EQ (page->panelY, r.panelY);
    EXPECT_EQ (page->panelWidth, r.width - 2 * r.panelX);
    EXPECT_EQ (page->panelHeight, r.height - r.panelY - 6);

    EXPECT_EQ (page->grid.getBounds(), juce::Rectangle<int> (r.e, r.y0, 350, r.gridHeight));
    // The height is a whole number of 26 pixel rows, so no row is cut off at the bottom.
    EXPECT_EQ (page->grid.getHeight() % 26, 0);

    for (int n = 0; n < 8; ++n)
    {
        EXPECT_EQ (page->bankButtons[n]->getBounds(), juce::Rectangle<int> (r.e - 100, r.y0 + 36 * n, 70, 18));
        EXPECT_TRUE (page->bankButtons[n]->isVisible());
    }

    EXPECT_EQ (page->fileButton.getBounds(), juce::Rectangle<int> (r.e, r.y0 - 30, 70, 18));
    EXPECT_EQ (page->midiButton.getPosition(), juce::Point<int> (r.e + 78, r.y0 - 30));
    EXPECT_EQ (page->presetsButton.getPosition(), juce::Point<int> (r.e + 156, r.y0 - 30));
    EXPECT_EQ (page->useLoadedDataSwitch.getPosition(), juce::Point<int> (r.e + 244, r.y0 - 24));

    EXPECT_EQ (page->categoryButtons[0]->getBounds(), juce::Rectangle<int> (r.e + 380, r.y0, 70, 18));
    EXPECT_EQ (page->categoryButtons[7]->getPosition(), juce::Point<int> (r.e + 380 + 3 * 78, r.y0 + 36));
    EXPECT_EQ (page->categoryButtons[25]->getPosition(), juce::Point<int> (r.e + 380 + 78, r.y0 + 6 * 36));

    EXPECT_EQ (page->okButton.getBounds(), juce::Rectangle<int> (r.e + 380 + 3 * 78, r.y0 + r.gridHeight - 18, 70, 18));
    EXPECT_EQ (page->okButton.getBottom(), page->grid.getBottom());
}

// The first three rows differ in scale alone and expect the same numbers. In the last the page is
// 56 shorter, but the grid loses 52, from 416 to 364, because it shrinks by two whole rows.
INSTANTIATE_TEST_SUITE_P (Zooms, BankCompLayout, ::testing::Values (
    LayoutRow { 1.0f, 1191, 656, 33, 165, 320, 205, 416 },
    LayoutRow { 1.5f, 1191, 656, 33, 165, 320, 205, 416 },
    LayoutRow { 0.38f, 1191, 656, 33, 165, 320, 205, 416 },
    LayoutRow { 1.0f, 1191, 600, 33, 165, 320, 205, 364 }));

TEST_F (BankCompTest, PaintsADimmingVeilAndTheRoundedPanel)
{
    const auto image = PictureProbe::render (*page);

    // This point lies outside the panel, so it has the veil alone: black or not, its alpha is
    // 0x66, or 40 percent. The second point is inside the panel, left of the bank buttons, and is
    // fully opaque.
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0x66);
    EXPECT_EQ (image.getPixelAt (page->panelX + 10, page->panelY + 200).getARGB(), 0xff212326u);
}

//==============================================================================
TEST_F (BankCompTest, BankButtonSelectsTheCurrentProgramOfThatBankEvenWithUseLoadedDataOn)
{
    // With this switch on, a row press would load without moving the synthesizer. A bank button
    // selects all the same.
    state.useLoadedData = true;
    state.link.midiProgram = 9;
    // The grid starts on another bank, scrolled and with a row selected, so that the reset checked
    // below can be seen.
    page->grid.fill (PuxGrid::bankMode, 0);
    page->grid.selectedRow = 30;
    page->grid.setFirstVisibleRow (30);

    click (*page->bankButtons[6]);

    // Controller 32 is the low byte of MIDI's bank select, and the program change after it picks
    // the program within that bank. The program number 9 is carried over from the link, not taken
    // from the grid's selection.
    EXPECT_EQ (rig.synth.receivedControllers(), (Controllers { { 32, 6 } }));
    EXPECT_EQ (lastProgramChange (rig.synth), 9);
    EXPECT_EQ (state.link.midiBank, 6);
    EXPECT_EQ (state.bankSet.workingBank->getEditBuffer(), state.bankSet.bankList[6]->getProgramData (9));

    EXPECT_EQ (page->grid.mode, PuxGrid::bankMode);
    EXPECT_EQ (page->grid.value, 6);
    EXPECT_EQ (page->grid.rowLocationText (0), "F3:001");
    EXPECT_EQ (page->grid.selectedRow, -1);
    EXPECT_EQ (page->grid.firstVisibleRow, 0);
    EXPECT_TRUE (kinds().empty());
}

TEST_F (BankCompTest, CategoryButtonListsThatCategoryOverAllBanks)
{
    for (int i : { 0, 13, 25 })
    {
        click (*page->categoryButtons[i]);

        EXPECT_EQ (page->grid.mode, PuxGrid::categoryMode);
        EXPECT_EQ (page->grid.value, i);

        // The rows are checked against the bank data itself, because the factory contents decide
        // how many programs a category has.
        for (int row = 0; row < page->grid.rowCount; ++row)
        {
            const int b = page->grid.rowBanks[row];
            const int p = page->grid.rowPrograms[row];
            EXPECT_EQ (state.bankSet.bankList[b]->getProgramData (p)[categoryByte], i) << "row " << row;
        }
    }

    // The last slot of the last bank must come out as the last row, as the list runs bank by bank
    // and by program within a bank.
    setCategory (state, 7, 127, 13);
    click (*page->categoryButtons[13]);
    EXPECT_EQ (page->grid.rowLocationText (page->grid.rowCount - 1), "F4:128");
    EXPECT_TRUE (rig.synth.received().empty());
}

//==============================================================================
TEST_F (BankCompTest, RowPressSelectsTheProgramWhenUseLoadedDataIsOff)
{
    // The list shows bank 1 while the link may stand elsewhere, so the press has to send the bank
    // as well as the program.
    page->grid.fill (PuxGrid::bankMode, 1);

    pressRow (4);

    EXPECT_EQ (state.link.midiBank, 1);
    EXPECT_EQ (state.link.midiProgram, 4);
    EXPECT_EQ (state.bankSet.workingBank->getEditBuffer(), state.bankSet.bankList[1]->getProgramData (4));
    EXPECT_EQ (rig.synth.receivedControllers(), (Controllers { { 32, 1 } }));
    EXPECT_EQ (lastProgramChange (rig.synth), 4);
    EXPECT_TRUE (kinds().empty());
}

TEST_F (BankCompTest, RowPressOnlyLoadsTheProgramWhenUseLoadedDataIsOn)
{
    state.useLoadedData = true;
    // The link points at a slot other than the one pressed, which makes an unwanted move visible.
    // The program reaches the edit buffer and the reload event is raised, but the link stays and
    // nothing is sent.
    state.link.midiBank = 3;
    state.link.midiProgram = 50;
    page->grid.fill (PuxGrid::bankMode, 1);

    pressRow (4);

    EXPECT_EQ (state.bankSet.workingBank->getEditBuffer(), state.bankSet.bankList[1]->getProgramData (4));
    EXPECT_TRUE (rig.takeEvents().contains (MidiCode::eventReloaded));
    EXPECT_EQ (state.link.midiBank, 3);
    EXPECT_EQ (state.link.midiProgram, 50);
    EXPECT_TRUE (rig.synth.received().empty());
}

TEST_F (BankCompTest, RightPressInTheCategoryColumnChangesThatProgramsCategoryOnly)
{
    // Three programs share the category, so a change that hit a neighbour would show up in the
    // comparison.
    for (int p : { 10, 20, 30 })
        setCategory (state, 2, p, 21);

    click (*page->categoryButtons[21]);
    const int rows = page->grid.rowCount;
    const auto before = state.bankSet.bankList[2]->getBankData();
    const auto editBefore = state.bankSet.workingBank->getEditBuffer();
    menuChoice = 6;

    // Other programs may have category 21 too, so the row is looked up. The search ends because
    // program 20 of bank 2 was put in that category before the list was filled.
    int row = 0;
    while (page->grid.rowBanks[row] != 2 || page->grid.rowPrograms[row] != 20)
        ++row;

    pressRow (row, SyntheticMouse::right, 200);

    EXPECT_EQ (menusShown, 1);
    auto after = state.bankSet.bankList[2]->getBankData();
    // A bank's data is a run of 256 byte records, so this byte is at 20 * 256 + 117 = 5237.
    // Putting the old value back into the copy and comparing it with the earlier data proves that
    // no other byte of the bank changed.
    EXPECT_EQ (after[20 * 256 + categoryByte], 6);
    after.set (20 * 256 + categoryByte, 21);
    EXPECT_EQ (after, before);

    // The row stays listed, now under its new category, until the list is refilled.
    EXPECT_EQ (page->grid.rowCount, rows);
    EXPECT_EQ (page->grid.rowPrograms[row], 20);
    EXPECT_EQ (state.bankSet.workingBank->getEditBuffer(), editBefore);
    EXPECT_TRUE (rig.takeEvents().isEmpty());
    EXPECT_TRUE (rig.synth.received().empty());
    EXPECT_TRUE (kinds().empty());
}

TEST_F (BankCompTest, CancellingTheCategoryMenuChangesNothing)
{
    page->grid.fill (PuxGrid::bankMode, 0);
    const auto before = state.bankSet.bankList[0]->getBankData();
    // The menu is still shown once; its answer of -1 must leave the bank untouched.
    menuChoice = -1;

    pressRow (7, SyntheticMouse::right, 250);

    EXPECT_EQ (menusShown, 1);
    EXPECT_EQ (state.bankSet.bankList[0]->getBankData(), before);
}

TEST_F (BankCompTest, RightPressOutsideTheCategoryColumnAsksForTheSlotMenu)
{
    page->grid.fill (PuxGrid::bankMode, 5);

    // x = 45 falls in the location column. The page passes kind 90 on to its owner, and the grid's
    // bank and program tell the owner which slot was meant.
    pressRow (33, SyntheticMouse::right, 45);

    EXPECT_EQ (kinds(), Kinds ({ 90 }));
    EXPECT_EQ (page->grid.bank, 5);
    EXPECT_EQ (page->grid.program, 33);
    EXPECT_EQ (menusShown, 0);
    EXPECT_TRUE (rig.synth.received().empty());
}

//==============================================================================
TEST_F (BankCompTest, MenuButtonsAndTheSwitchReportTheirCodesAndOkIsLeftToTheOwner)
{
    struct Case { PuxBut* button; int kind; };
    const Case cases[] = { { &page->fileButton, 890 }, { &page->midiButton, 891 }, { &page->presetsButton, 201 } };

    // The page does not open these menus itself. It reports a code for each button and leaves the
    // rest to whoever listens.
    for (const auto& c : cases)
    {
        click (*c.button);
        EXPECT_EQ (kinds(), Kinds ({ c.kind })) << c.button->text;
    }

    SyntheticMouse::press (page->useLoadedDataSwitch, 5, 8);
    EXPECT_EQ (kinds(), Kinds ({ 206 }));
    // The switch changes its own display at once, but the setting in the state stays as it was:
    // the page reports 206 and does not write the setting.
    EXPECT_TRUE (page->useLoadedDataSwitch.on);
    EXPECT_FALSE (state.useLoadedData);

    click (page->okButton);
    EXPECT_TRUE (kinds().empty());
    EXPECT_TRUE (rig.synth.received().empty());
}

//==============================================================================
// Through the framework's own dispatch: the pen finds the buttons and the rows where the page
// laid them out.

struct WindowRow
{
    float scale;
    int width;
};

std::ostream& operator<< (std::ostream& out, const WindowRow& r)
{
    return out << "scale " << r.scale;
}

// Joins the page fixture with a window size, so that each scale gets its own page.
class BankCompWindow : public BankCompTest, public ::testing::WithParamInterface<WindowRow> {};

TEST_P (BankCompWindow, PressingABankButtonThenARowLoadsThatProgram)
{
    // As the editor shows it: laid out at the design size, drawn at the editor's scale.
    const auto& r = GetParam();
    juce::Component window;
    window.setSize (r.width, (int) (700 * r.scale));
    window.addAndMakeVisible (*page);
    state.editorPrefs.scale = r.scale;
    // The layout stays in design units and the transform alone brings it to the window's size, so
    // pointer positions have to be converted on the way in.
    page->layout (1191, 656);
    page->setTransform (juce::AffineTransform::scale (r.scale));

    // Created after the window is sized and the page is in it. Without a display there are no
    // events to send, and the test is skipped.
    PeerMouse mouse (window);

    if (! mouse.isAvailable())
        GTEST_SKIP() << "no display";

    const auto inWindow = [&] (juce::Component& child, juce::Point<float> point)
    {
        // The conversion follows the page's position and transform. The centre of bank button 2 is
        // at (255, 309) in design units, which at a width of 452 is about (97, 117) in the window.
        return window.getLocalPoint (&child, point);
    };

    const auto button = inWindow (*page->bankButtons[2], page->bankButtons[2]->getLocalBounds().getCentre().toFloat());
    mouse.press (button.x, button.y);
    mouse.release (button.x, button.y);
    // The events are handled as messages, so the new list has to be in place before a row is
    // pressed. Otherwise the press could land on the old list.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return page->grid.value == 2; }));

    // 26 * 5 + 13 is the middle of row 5, which leaves half a row of room for rounding at the
    // small scale.
    const auto row = inWindow (page->grid, { 100.0f, 26.0f * 5 + 13.0f });
    mouse.press (row.x, row.y);
    mouse.release (row.x, row.y);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return state.link.midiProgram == 5; }));

    EXPECT_EQ (state.link.midiBank, 2);
    EXPECT_EQ (page->grid.selectedRow, 5);
    EXPECT_EQ (lastProgramChange (rig.synth), 5);

    // The page belongs to the fixture and outlives this window, so it is taken out before the
    // window goes.
    window.removeChildComponent (page.get());
}

INSTANTIATE_TEST_SUITE_P (Zooms, BankCompWindow, ::testing::Values (
    WindowRow { 1.0f, 1191 }, WindowRow { 1429.0f / 1191.0f, 1429 }, WindowRow { 452.0f / 1191.0f, 452 }));
}
