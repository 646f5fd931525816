/*
 * Tests the program list on its own, without the page around it. The grid is filled with a bank or
 * a category and then pressed, scrolled, dragged and painted, and the tests read its public
 * fields, the recorded change kinds and rendered pictures. Most positions follow from the
 * fixture's size: 13 rows of 26 pixels, with the scroll strip in the last 32 pixels. A filled bank
 * has 128 rows, so its last page starts at row 115. The closing test adds a simulated synthesizer
 * to see what switching banks sends.
 */
#include "core/controller/MidiCntrState.h"
#include "core/model/ParDes.h"
#include "editor/look/QuorixLookAndFeel.h"
#include "editor/pages/PuxGrid.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"
#include "tests/support/synth/SynthRig.h"
#include "tests/support/xserver/XErrorGuard.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using Kinds = std::vector<int>;

constexpr int categoryByte = 117;
constexpr int visible = 13;                 // rows in the fixture's grid
constexpr int gridHeight = visible * 26;    // 338
constexpr int listRight = 350 - 32;         // the scroll strip starts here

// Changes one byte in a copy of the record and writes the whole record back. The grid builds its
// rows when it is filled, so this has to come before the fill.
void setCategory (MidiCntrState& state, int bank, int program, int category)
{
    auto record = state.bankSet.bankList[bank]->getProgramData (program);
    record.set (categoryByte, (juce::uint8) category);
    state.bankSet.bankList[bank]->setProgramData (program, record);
}

/** Moves every program of `category` to `elsewhere`, so a test decides who has it. */
void clearCategory (MidiCntrState& state, int category, int elsewhere)
{
    // Looks at the 8 * 128 = 1024 slots one by one. The two categories must differ, or the
    // programs would stay where they are.
    for (int b = 0; b < 8; ++b)
        for (int p = 0; p < 128; ++p)
            if (state.bankSet.bankList[b]->getProgramData (p)[categoryByte] == category)
                setCategory (state, b, p, elsewhere);
}

class PuxGridTest : public ::testing::Test
{
protected:
    // The temporary home is set before the state is created, so that the state is built with it in
    // place. The grid then needs its columns and size before the fill, and the recorder is
    // attached last, so it starts with a filled grid and nothing a test did not cause.
    PuxGridTest()
    {
        XErrorGuard::install();
        useTemporaryHome();
        state = std::make_unique<MidiCntrState>();
        grid = std::make_unique<PuxGrid> (*state);
        grid->setUpProgramList();
        grid->setSize (350, gridHeight);
        grid->fill (PuxGrid::bankMode, 0);
        recorder = std::make_unique<ChangeRecorder> (*grid, [this] { return grid->changeKind; });
    }

    ~PuxGridTest() override
    {
        // The recorder's callback reads the grid and the grid works on the state, so they are
        // taken down in that order.
        recorder.reset();
        grid.reset();
    }

    /** Lists the programs of a category that only the given slots have. */
    void listOwnCategory (std::initializer_list<std::pair<int, int>> slots)
    {
        // Category 25 is emptied into 24 first; without this, programs that already had it would
        // appear among the test's own slots.
        clearCategory (*state, 25, 24);

        for (const auto& slot : slots)
            setCategory (*state, slot.first, slot.second, 25);

        grid->fill (PuxGrid::categoryMode, 25);
    }

    Kinds kinds() { return recorder->take(); }

    std::unique_ptr<MidiCntrState> state;
    std::unique_ptr<PuxGrid> grid;
    std::unique_ptr<ChangeRecorder> recorder;
};

//==============================================================================
TEST_F (PuxGridTest, OwnersSetUpGivesThreeColumnsOfTwentySixPixelRows)
{
    // A grid straight from its constructor has a narrower strip and no list. The owner's setup
    // call is what gives it the columns and the 32 pixel strip the other tests count on.
    PuxGrid fresh (*state);
    EXPECT_EQ (fresh.stripWidth, 18);
    EXPECT_EQ (fresh.thumbHeight, 31);
    EXPECT_EQ (fresh.mode, 0);
    EXPECT_EQ (fresh.value, 0);
    EXPECT_EQ (fresh.backgroundImage.getWidth(), 246);
    EXPECT_EQ (fresh.thumbImage.getHeight(), 43);

    fresh.setUpProgramList();
    // The columns start at 0, 50 and 190, and those edges decide which column a press belongs to.
    EXPECT_EQ (fresh.columnWidths, juce::Array<int> ({ 50, 140, 100, 0 }));
    EXPECT_EQ (fresh.columnCount, 2);
    EXPECT_EQ (fresh.rowCount, 128);
    EXPECT_EQ (fresh.rowHeight, 26);
    EXPECT_EQ (fresh.fontHeight, 15);
    EXPECT_EQ (fresh.stripWidth, 32);
    // The alpha of 0x22 makes the selection a light tint, and a colour of 0 leaves the other rows
    // without any fill.
    EXPECT_EQ (fresh.selectedRowFillColour, 0x22038fbeu);
    EXPECT_EQ (fresh.rowFillColour, 0u);
}

struct LocationRow
{
    int bank;
    int row;
    const char* text;
};

std::ostream& operator<< (std::ostream& out, const LocationRow& r)
{
    return out << "bank " << r.bank << " row " << r.row;
}

// Gives each table row a fresh grid, which the test then refills with the bank it names.
class PuxGridLocation : public PuxGridTest, public ::testing::WithParamInterface<LocationRow> {};

TEST_P (PuxGridLocation, BankModeListsTheBankInProgramOrder)
{
    const auto& r = GetParam();
    grid->fill (PuxGrid::bankMode, r.bank);

    ASSERT_EQ (grid->rowCount, 128);
    EXPECT_EQ (grid->rowPrograms[r.row], r.row);
    EXPECT_EQ (grid->rowBanks[r.row], r.bank);
    EXPECT_EQ (grid->rowLocationText (r.row), r.text);
}

// Banks 0 to 3 are written U1 to U4 and banks 4 to 7 F1 to F4. The program number counts from one
// and is padded to three digits, so bank 2 row 99 reads U3:100.
INSTANTIATE_TEST_SUITE_P (Rows, PuxGridLocation, ::testing::Values (
    LocationRow { 5, 0, "F2:001" }, LocationRow { 5, 127, "F2:128" }, LocationRow { 2, 99, "U3:100" },
    LocationRow { 0, 8, "U1:009" }, LocationRow { 0, 9, "U1:010" }, LocationRow { 3, 127, "U4:128" },
    LocationRow { 4, 0, "F1:001" }, LocationRow { 7, 127, "F4:128" }));

TEST_F (PuxGridTest, CategoryModeListsTheCategoryOverAllBanksUserBanksFirst)
{
    // The slots are given out of order on purpose. The list must come out sorted by bank and then
    // by program, so { 0, 5 } leads as U1:006.
    listOwnCategory ({ { 6, 3 }, { 0, 5 }, { 2, 0 }, { 0, 77 }, { 4, 127 }, { 7, 2 } });

    EXPECT_EQ (grid->mode, PuxGrid::categoryMode);
    EXPECT_EQ (grid->value, 25);
    ASSERT_EQ (grid->rowCount, 6);

    const char* expected[] = { "U1:006", "U1:078", "U3:001", "F1:128", "F3:004", "F4:003" };

    for (int row = 0; row < 6; ++row)
        EXPECT_EQ (grid->rowLocationText (row), expected[row]) << "row " << row;
}

TEST_F (PuxGridTest, ACategoryNoProgramHasGivesAnEmptyListThatReportsNothing)
{
    listOwnCategory ({});
    EXPECT_EQ (grid->rowCount, 0);

    // The press is where row 0 would be. With no rows there is nothing to select, for the left
    // button or the right.
    SyntheticMouse::press (*grid, 100, 10);
    SyntheticMouse::press (*grid, 200, 10, SyntheticMouse::right);

    EXPECT_TRUE (kinds().empty());
    EXPECT_EQ (grid->selectedRow, -1);
}

TEST_F (PuxGridTest, OtherModesListNothing)
{
    // The fixture had listed 128 rows, so this also shows that an unknown mode empties the list
    // and does not keep the old one.
    grid->fill (2, 0);
    EXPECT_EQ (grid->rowCount, 0);
    EXPECT_TRUE (grid->rowPrograms.isEmpty());
}

TEST_F (PuxGridTest, FillClearsTheSelectionAndShowsTheTop)
{
    // Scrolled and selected beforehand, so the fill has something to reset.
    grid->selectedRow = 40;
    grid->setFirstVisibleRow (40);

    grid->fill (PuxGrid::bankMode, 3);

    EXPECT_EQ (grid->selectedRow, -1);
    EXPECT_EQ (grid->firstVisibleRow, 0);
    EXPECT_EQ (grid->scrollPosition, 0);
}

//==============================================================================
struct PressRow
{
    float x;
    float y;
    int firstRow;
    SyntheticMouse::Button button;
    int row;        // -1: nothing selected or reported
    Kinds kinds;
};

std::ostream& operator<< (std::ostream& out, const PressRow& r)
{
    return out << (r.button == SyntheticMouse::right ? "right" : "left") << " press at (" << r.x << ", " << r.y
               << ") from row " << r.firstRow;
}

// Joins the grid fixture with one press from the table below.
class PuxGridPress : public PuxGridTest, public ::testing::WithParamInterface<PressRow> {};

TEST_P (PuxGridPress, ReportsTheRowUnderThePressAndTheColumnOfARightPress)
{
    const auto& r = GetParam();
    grid->fill (PuxGrid::bankMode, 1);
    grid->setFirstVisibleRow (r.firstRow);
    // No press can produce this number, so finding it afterwards proves that a press that missed
    // did not touch the program.
    grid->program = -7;

    SyntheticMouse::press (*grid, r.x, r.y, r.button);

    EXPECT_EQ (kinds(), r.kinds);
    EXPECT_EQ (grid->selectedRow, r.row);

    if (r.row >= 0)
    {
        EXPECT_EQ (grid->program, r.row);
        EXPECT_EQ (grid->bank, 1);
        EXPECT_TRUE (grid->listPressed);
    }
    else
    {
        EXPECT_EQ (grid->program, -7);
    }
}

// The row is y / 26 plus the first row shown: y = 52 from row 60 gives 62, and y = 337 from 115
// gives 12 + 115 = 127. A right press reports 88 from x = 190 on, where the category column
// begins, and 90 left of it. x = 0 and the strip's first pixel at 318 belong to no row.
INSTANTIATE_TEST_SUITE_P (Presses, PuxGridPress, ::testing::Values (
    PressRow { 1, 0, 0, SyntheticMouse::left, 0, { 91 } },
    PressRow { 100, 25, 0, SyntheticMouse::left, 0, { 91 } },
    PressRow { 100, 26, 0, SyntheticMouse::left, 1, { 91 } },
    PressRow { 317, 337, 0, SyntheticMouse::left, 12, { 91 } },
    PressRow { 100, 52, 60, SyntheticMouse::left, 62, { 91 } },
    PressRow { 100, 337, 115, SyntheticMouse::left, 127, { 91 } },
    PressRow { 45, 30, 0, SyntheticMouse::right, 1, { 90 } },
    PressRow { 170, 30, 0, SyntheticMouse::right, 1, { 90 } },
    PressRow { 189, 30, 0, SyntheticMouse::right, 1, { 90 } },
    PressRow { 190, 30, 0, SyntheticMouse::right, 1, { 88 } },
    PressRow { 200, 30, 10, SyntheticMouse::right, 11, { 88 } },
    PressRow { 0, 30, 0, SyntheticMouse::left, -1, {} },
    PressRow { (float) listRight, 30, 0, SyntheticMouse::left, -1, {} }));

TEST_F (PuxGridTest, APressInTheStripStartsAThumbDragAndReportsNothing)
{
    // A press just inside the strip takes hold of the thumb, so the drags that follow scroll the
    // list and select nothing.
    SyntheticMouse::press (*grid, listRight + 1, 100);

    EXPECT_TRUE (grid->thumbDragging);
    EXPECT_FALSE (grid->listPressed);
    EXPECT_TRUE (kinds().empty());
}

TEST_F (PuxGridTest, APressBelowTheLastRowOfAShortListSelectsTheLastRow)
{
    listOwnCategory ({ { 0, 1 }, { 1, 2 }, { 5, 3 } });

    // 300 / 26 is 11, but the list ends at row 2, so the press is moved up to the last row. It
    // reports that row's own slot, which is bank 5 and program 3.
    SyntheticMouse::press (*grid, 100, 300);

    EXPECT_EQ (kinds(), Kinds ({ 91 }));
    EXPECT_EQ (grid->selectedRow, 2);
    EXPECT_EQ (grid->bank, 5);
    EXPECT_EQ (grid->program, 3);
}

//==============================================================================
TEST_F (PuxGridTest, WheelScrollsOneRowPerEventAndStopsAtBothEnds)
{
    SyntheticMouse::press (*grid, listRight + 1, 10);

    // Just the direction counts: -0.1 and -5 both move one row, and an event whose first value is
    // zero moves none.
    SyntheticMouse::wheel (*grid, -0.1f);
    EXPECT_EQ (grid->firstVisibleRow, 1);
    SyntheticMouse::wheel (*grid, -5.0f);
    EXPECT_EQ (grid->firstVisibleRow, 2);
    SyntheticMouse::wheel (*grid, 0.0f, 1.0f);
    EXPECT_EQ (grid->firstVisibleRow, 2);

    for (int i = 0; i < 4; ++i)
        SyntheticMouse::wheel (*grid, 1.0f);

    EXPECT_EQ (grid->firstVisibleRow, 0);
    EXPECT_EQ (grid->scrollPosition, 0);

    // 200 events are more than the 115 rows there are to scroll.
    for (int i = 0; i < 200; ++i)
        SyntheticMouse::wheel (*grid, -1.0f);

    EXPECT_EQ (grid->firstVisibleRow, 128 - visible);
    EXPECT_EQ (grid->scrollPosition, 128 - visible);

    // One step back moves the list at once, from 115 to 114, so the surplus events at the end were
    // not stored up.
    SyntheticMouse::wheel (*grid, 1.0f);
    EXPECT_EQ (grid->firstVisibleRow, 127 - visible);
}

TEST_F (PuxGridTest, DraggingTheThumbFollowsThePointerLessTheThumbHeight)
{
    SyntheticMouse::press (*grid, listRight + 5, 10);

    // The pointer's travel is the grid's height less the thumb's 31 pixels, and it covers 115
    // rows: 115 / 307 = 0.375 rows per pixel. At y = 184 the thumb height is taken off first,
    // leaving 153, and 153 * 0.375 gives row 57.
    const float ratio = 115.0f / (float) (gridHeight - 31);
    SyntheticMouse::drag (*grid, listRight + 5, 31 + 153);
    EXPECT_EQ (grid->firstVisibleRow, (int) (153 * ratio));
    EXPECT_FLOAT_EQ (grid->scrollRatio, ratio);

    // Beyond the bottom the result is held at the last page. A y of 20 is less than the thumb
    // height and would come out negative, so it is held at row 0.
    SyntheticMouse::drag (*grid, listRight + 5, (float) gridHeight + 40);
    EXPECT_EQ (grid->firstVisibleRow, 115);

    SyntheticMouse::drag (*grid, listRight + 5, 20);
    EXPECT_EQ (grid->firstVisibleRow, 0);
}

TEST_F (PuxGridTest, DraggingPastTheListScrollsOneRowPerEvent)
{
    // The press begins in the list and not in the strip, so the drags scroll by single rows: down
    // while the pointer is below the grid, up while it is above, and not at all while it is
    // inside.
    SyntheticMouse::press (*grid, 100, 100);

    for (int i = 0; i < 3; ++i)
        SyntheticMouse::drag (*grid, 100, (float) gridHeight + 30);

    EXPECT_EQ (grid->firstVisibleRow, 3);

    SyntheticMouse::drag (*grid, 100, 100);
    EXPECT_EQ (grid->firstVisibleRow, 3);

    SyntheticMouse::drag (*grid, 100, -4);
    EXPECT_EQ (grid->firstVisibleRow, 2);
    EXPECT_EQ (grid->scrollPosition, 2);
}

TEST_F (PuxGridTest, AListThatFitsNeverScrolls)
{
    // Ten rows fit into the 13 on show, so there is no second page. Wheel, thumb, list drag and a
    // direct call must each leave the top row at 0, and the strip stays empty.
    listOwnCategory ({ { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 0, 5 }, { 0, 6 }, { 0, 7 }, { 0, 8 }, { 0, 9 } });
    ASSERT_EQ (grid->rowCount, 10);

    SyntheticMouse::wheel (*grid, -1.0f);
    SyntheticMouse::press (*grid, listRight + 5, 10);
    SyntheticMouse::drag (*grid, listRight + 5, 300);
    SyntheticMouse::press (*grid, 100, 100);
    SyntheticMouse::drag (*grid, 100, 400);
    grid->setFirstVisibleRow (5);

    EXPECT_EQ (grid->firstVisibleRow, 0);

    const auto image = PictureProbe::render (*grid);
    EXPECT_FALSE (PictureProbe::hasInk (image, { listRight, 0, 32, gridHeight }));
}

TEST_F (PuxGridTest, SetFirstVisibleRowIsClampedToTheLastPage)
{
    grid->setFirstVisibleRow (127);
    EXPECT_EQ (grid->firstVisibleRow, 115);

    // A negative row is ignored, not taken as 0, so the grid stays at 115 where the call before
    // left it.
    grid->setFirstVisibleRow (-3);
    EXPECT_EQ (grid->firstVisibleRow, 115);

    grid->setFirstVisibleRow (20);
    EXPECT_EQ (grid->firstVisibleRow, 20);
}

// The owners bring the current program into view when the list opens; the wheel, the thumb and
// a refill must carry on from the rows on screen, not from where the thumb was before.
TEST_F (PuxGridTest, ScrollingContinuesFromTheRowBroughtIntoView)
{
    grid->selectedRow = 60;
    grid->setFirstVisibleRow (60);
    // Taking hold of the thumb at the top must not pull the list back there: the next wheel event
    // goes from 60 to 61.
    SyntheticMouse::press (*grid, listRight + 5, 10);

    SyntheticMouse::wheel (*grid, -1.0f);
    EXPECT_EQ (grid->firstVisibleRow, 61);

    SyntheticMouse::wheel (*grid, 1.0f);
    SyntheticMouse::wheel (*grid, 1.0f);
    EXPECT_EQ (grid->firstVisibleRow, 59);
}

TEST_F (PuxGridTest, TheSameThumbPositionScrollsAgainAfterARefill)
{
    SyntheticMouse::press (*grid, listRight + 5, 10);
    SyntheticMouse::drag (*grid, listRight + 5, 400);
    ASSERT_EQ (grid->firstVisibleRow, 115);

    // The refill returns the list to the top while the pointer position stays the same as before.
    // The second drag must count as a new movement even though it ends at the same y.
    grid->fill (PuxGrid::bankMode, 4);
    ASSERT_EQ (grid->firstVisibleRow, 0);

    SyntheticMouse::press (*grid, listRight + 5, 10);
    SyntheticMouse::drag (*grid, listRight + 5, 400);
    EXPECT_EQ (grid->firstVisibleRow, 115);
    EXPECT_EQ (grid->scrollPosition, 115);
}

TEST_F (PuxGridTest, AGridOfAnotherHeightScrollsToItsOwnLastPage)
{
    grid->setSize (350, 20 * 26);
    SyntheticMouse::press (*grid, listRight + 5, 10);

    for (int i = 0; i < 200; ++i)
        SyntheticMouse::wheel (*grid, -1.0f);

    EXPECT_EQ (grid->firstVisibleRow, 108);

    SyntheticMouse::press (*grid, 100, 20 * 26 - 1);
    EXPECT_EQ (grid->selectedRow, 127);
}

TEST_F (PuxGridTest, WithoutARowHeightNothingHappens)
{
    // Turning a y into a row divides by this height. At zero the press, the wheel and the painting
    // each have to stop before that and leave the grid as it is.
    grid->rowHeight = 0;

    SyntheticMouse::press (*grid, 100, 100);
    SyntheticMouse::wheel (*grid, -1.0f);
    const auto image = PictureProbe::render (*grid);

    EXPECT_TRUE (kinds().empty());
    EXPECT_EQ (grid->firstVisibleRow, 0);
    EXPECT_TRUE (image.isValid());
}

//==============================================================================
TEST_F (PuxGridTest, DrawsTheThumbOnlyWhenTheListIsLongerThanTheGrid)
{
    const auto longList = PictureProbe::render (*grid);
    EXPECT_TRUE (PictureProbe::hasInk (longList, { listRight, 0, 32, gridHeight }));

    // A single row needs no thumb, but the row itself must still be drawn, which the last check
    // confirms.
    listOwnCategory ({ { 1, 1 } });
    const auto shortList = PictureProbe::render (*grid);
    EXPECT_FALSE (PictureProbe::hasInk (shortList, { listRight, 0, 32, gridHeight }));
    EXPECT_TRUE (PictureProbe::hasInk (shortList, { 0, 0, listRight, 26 }));
}

TEST_F (PuxGridTest, TheSelectedRowHasAFillThreePixelsTallerThanTheRow)
{
    const auto plain = PictureProbe::render (*grid);
    grid->selectedRow = 2;
    const auto selected = PictureProbe::render (*grid);

    // Right of the texts, inside the rows' width of 294 pixels.
    for (int y : { 53, 60, 77, 79 })
        EXPECT_NE (plain.getPixelAt (290, y), selected.getPixelAt (290, y)) << "y " << y;

    for (int y : { 30, 81, 100 })
        EXPECT_EQ (plain.getPixelAt (290, y), selected.getPixelAt (290, y)) << "y " << y;
}

TEST_F (PuxGridTest, EachTextIsCutOffBeforeTheNextColumnsText)
{
    // Each text may run two pixels past the start of the next column, at 50 and 190. The next text
    // begins six pixels in, so the two do not meet. The last column ends at the strip.
    EXPECT_EQ (grid->columnTextRight (0), 52);
    EXPECT_EQ (grid->columnTextRight (1), 192);
    EXPECT_EQ (grid->columnTextRight (2), listRight);

    // No location is cut: the widest, in the editor's face, bold as in a selected row.
    {
        // Made the default so that the font is looked up as in the editor. The location begins 7
        // pixels in and has to end by 52, which leaves it 45 pixels.
        QuorixLookAndFeel lookAndFeel;
        lookAndFeel.makeDefault();

        for (const auto* location : { "U4:128", "F4:128", "U1:100" })
            for (const bool bold : { false, true })
                EXPECT_LE (7.0f + juce::Font ("Arial", 15.0f, bold ? juce::Font::bold : juce::Font::plain).getStringWidthFloat (location),
                           (float) grid->columnTextRight (0)) << location;
    }

    // The category text begins at 50 + 140 + 6; the widest name there is would reach past 250.
    for (const int selected : { -1, 1 })
    {
        grid->selectedRow = selected;
        // Two pictures that differ in the name alone are compared, so any pixel that changes was
        // drawn by the name. Sixteen of the widest letters would run far into the category column
        // if they were not cut.
        state->bankSet.bankList[0]->setProgramName (1, "                ");
        const auto blank = PictureProbe::render (*grid);
        state->bankSet.bankList[0]->setProgramName (1, "WWWWWWWWWWWWWWWW");
        const auto widest = PictureProbe::render (*grid);
        // The space the name may use in row 1: from 56, six pixels into its column, up to 192.
        const juce::Rectangle<int> nameRow (56, 26, 192 - 56, 26);

        bool nameDrawn = false;

        for (int y = 26; y < 52; ++y)
        {
            for (int x = 0; x < 350; ++x)
            {
                const bool differs = blank.getPixelAt (x, y) != widest.getPixelAt (x, y);
                nameDrawn = nameDrawn || differs;

                if (differs && ! nameRow.contains (x, y))
                    ADD_FAILURE() << "the name shows at " << x << ", " << y << (selected < 0 ? "" : " (selected)");
            }
        }

        // Without this the test would also pass if the name were not drawn at all.
        EXPECT_TRUE (nameDrawn);
    }
}

//==============================================================================
TEST (PuxGridShowBank, SelectsTheCurrentProgramOfTheBankOnTheSynthesizerAndListsIt)
{
    XErrorGuard::install();
    SynthRig rig;
    auto& state = rig.controller();
    state.link.midiProgram = 17;

    PuxGrid grid (state);
    grid.setUpProgramList();
    grid.setSize (350, gridHeight);
    grid.fill (PuxGrid::categoryMode, 3);
    grid.selectedRow = 1;
    // Drops what building the rig and filling the grid left behind, so the checks see the messages
    // and events of the bank change alone.
    rig.synth.clearReceived();
    rig.takeEvents();

    grid.showBank (6);

    EXPECT_EQ (rig.synth.receivedControllers(), (std::vector<std::pair<int, int>> { { 32, 6 } }));
    const auto received = rig.synth.received();
    ASSERT_FALSE (received.empty());
    // The program change must come last, after the bank select, because the synthesizer applies it
    // to the bank chosen before it. Program 17 comes from the link, not from the selected row.
    ASSERT_EQ (received.back().size(), 2u);
    EXPECT_EQ (received.back()[0] & 0xF0, 0xC0);
    EXPECT_EQ (received.back()[1], 17);
    EXPECT_EQ (state.link.midiBank, 6);
    // The edit buffer now holds program 17 of bank 6, so the state and the synthesizer stand on
    // the same program.
    EXPECT_EQ (state.bankSet.workingBank->getEditBuffer(), state.bankSet.bankList[6]->getProgramData (17));
    EXPECT_TRUE (rig.takeEvents().contains (MidiCode::eventReloaded));

    EXPECT_EQ (grid.mode, PuxGrid::bankMode);
    EXPECT_EQ (grid.value, 6);
    EXPECT_EQ (grid.rowCount, 128);
    EXPECT_EQ (grid.rowLocationText (0), "F3:001");
    EXPECT_EQ (grid.selectedRow, -1);
    EXPECT_EQ (grid.firstVisibleRow, 0);
}
}
