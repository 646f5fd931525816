/*
 * Turns presses on the bank page into changes of the grid, of the edit buffer or of a program's
 * category, and passes the rest to the owner. Child controls report to changeListenerCallback(),
 * which finds the sender by its address; a button's index there doubles as its bank or category
 * number. Grid presses go on to onGridClick(), which reads the kind, bank and program the grid has
 * left in its fields. The constructor makes the controls, but layout() must run before they have a
 * place and before most of the buttons are visible.
 */
#include "BankComp.h"

#include "ProgramPagePanel.h"
#include "core/controller/MidiCntrState.h"
#include "core/model/DSI_Program.h"
#include "core/model/ParDes.h"

namespace
{
constexpr int categoryByte = DSI_Program::categoryOffset;
constexpr int buttonWidth = ProgramPagePanel::buttonWidth;
constexpr int buttonHeight = ProgramPagePanel::buttonHeight;
constexpr int buttonPitch = ProgramPagePanel::buttonPitch;
constexpr int categoryColumnPitch = 78;
constexpr int categoryColumns = 4;
constexpr int gridWidth = ProgramPagePanel::gridWidth;
// Must stay equal to the row height PuxGrid::setUpProgramList() sets, 26, or the grid's height no
// longer comes out in whole rows.
constexpr int gridRowHeight = ProgramPagePanel::gridRowHeight;

constexpr juce::uint32 veilColour = 0x66000000;

// The order is the bank order: a button's index goes to showBank() as the bank number, so the
// fifth caption, BANK F1, opens bank 4.
const char* const bankButtonTexts[] = {
    "BANK U1", "BANK U2", "BANK U3", "BANK U4", "BANK F1", "BANK F2", "BANK F3", "BANK F4"
};
}

BankComp::BankComp (MidiCntrState& controller)
    : state (controller), grid (controller), categoryMenu (ProgramPagePanel::categoryMenuOf (*this))
{
    setBufferedToImage (true);

    for (int n = 0; n < (int) std::size (bankButtonTexts); ++n)
        addChildComponent (bankButtons.add (new PuxBut (bankButtonTexts[n], n, PuxBut::toolBarStyle)));

    addChildComponent (fileButton);
    addChildComponent (midiButton);
    addChildComponent (presetsButton);
    addChildComponent (okButton);
    addAndMakeVisible (useLoadedDataSwitch);
    addChildComponent (grid);

    for (int i = 0; i < categoryButtonCount; ++i)
        addChildComponent (categoryButtons.add (new PuxBut (categoryButtonText (i), 0, PuxBut::toolBarStyle)));

    for (auto* button : bankButtons)
        button->addChangeListener (this);

    for (auto* broadcaster : std::initializer_list<juce::ChangeBroadcaster*> {
             &fileButton, &midiButton, &presetsButton, &okButton, &useLoadedDataSwitch, &grid })
        broadcaster->addChangeListener (this);

    for (auto* button : categoryButtons)
        button->addChangeListener (this);

    // Gives the grid its columns and row height; no rows are listed until a bank or category
    // button calls fill() or showBank().
    grid.setUpProgramList();
    grid.setVisible (true);

    // Buttons 26 and 27 are made and placed like the others but stay hidden; setCategory() refuses
    // those two numbers as well.
    for (int i = 0; i < shownCategoryCount; ++i)
        categoryButtons[i]->setVisible (true);
}

BankComp::~BankComp()
{
    for (auto* button : bankButtons)
        button->removeChangeListener (this);

    for (auto* broadcaster : std::initializer_list<juce::ChangeBroadcaster*> {
             &fileButton, &midiButton, &presetsButton, &okButton, &useLoadedDataSwitch, &grid })
        broadcaster->removeChangeListener (this);

    for (auto* button : categoryButtons)
        button->removeChangeListener (this);
}

juce::String BankComp::categoryButtonText (int index)
{
    // Category 0's own name is too long for a button.
    if (index == 0)
        return "-----";

    return ParDes::categoryName (index);
}

//==============================================================================
void BankComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &grid)
    {
        onGridClick();
        return;
    }

    for (int i = 0; i < categoryButtons.size(); ++i)
    {
        if (source == categoryButtons[i])
        {
            grid.fill (PuxGrid::categoryMode, i);
            return;
        }
    }

    for (int n = 0; n < bankButtons.size(); ++n)
    {
        if (source == bankButtons[n])
        {
            grid.showBank (n);
            return;
        }
    }

    if (source == &fileButton)
        report (filePressed);
    else if (source == &midiButton)
        report (midiPressed);
    else if (source == &presetsButton)
        report (presetsPressed);
    else if (source == &useLoadedDataSwitch)
        report (useLoadedDataToggled);
}

// The message is delivered later, not inside this call, so listeners find whatever kind was
// reported last.
void BankComp::report (int kind)
{
    changeKind = kind;
    sendChangeMessage();
}

void BankComp::onGridClick()
{
    const int b = grid.bank;
    const int p = grid.program;

    switch (grid.changeKind)
    {
        case PuxGrid::categoryColumnRightPressed: changeCategory (b, p); break;
        case PuxGrid::rowPressed:                 loadProgram (b, p); break;
        case PuxGrid::otherRightPressed:          report (slotMenuWanted); break;
        default: break;
    }
}

void BankComp::changeCategory (int bankNumber, int programNumber)
{
    // The menu answers later, when another row may have been pressed, so the bank and program are
    // captured as they are now.
    if (categoryMenu != nullptr)
        categoryMenu ([this, bankNumber, programNumber] (int chosen) { setCategory (bankNumber, programNumber, chosen); });
}

void BankComp::setCategory (int bankNumber, int programNumber, int chosen)
{
    // This also drops the -1 of a dismissed menu.
    if (chosen < 0 || chosen >= shownCategoryCount)
        return;

    auto* bankData = state.bankSet.bankList[bankNumber];

    if (bankData == nullptr)
        return;

    auto record = bankData->getProgramData (programNumber);

    // On an index past the end, set() would append the byte instead of replacing one, so a record
    // too short for a category is left alone.
    if (record.size() <= categoryByte)
        return;

    record.set (categoryByte, (juce::uint8) chosen);
    // The record is a local copy; without this call the bank would keep the old category.
    bankData->setProgramData (programNumber, record);
    // The rows are redrawn but not gathered again: in a category list, a program given another
    // category keeps its row until the next fill().
    grid.repaint();
}

void BankComp::loadProgram (int bankNumber, int programNumber)
{
    // With loaded data in use, the record held in the bank goes straight into the edit buffer;
    // otherwise the controller is asked to select the program.
    if (! state.useLoadedData)
    {
        state.selectProgram (bankNumber, programNumber, true);
        return;
    }

    auto* bankData = state.bankSet.bankList[bankNumber];

    if (bankData != nullptr)
        state.storeProgram (false, bankNumber, programNumber, bankData->getProgramData (programNumber));
}

//==============================================================================
void BankComp::layout (int width, int height)
{
    // Design units: the owner draws the page at the editor's scale. The margins clear the edge
    // strips and the synthesizer panel's top strip, which stays in sight above the panel.
    panelX = 33;
    panelY = 165;
    panelWidth = width - 2 * panelX;
    panelHeight = height - panelY - 6;

    // The controls start 40 below the panel's top edge. At 1000 by 600 the panel is 934 by 429 at
    // (33, 165), y0 is 205 and e, the grid's left edge, is 225.
    const int y0 = panelY + 40;
    const int e = (width - 550) / 2;
    // Only whole rows fit: at height 600, 375 units remain, which is 14 rows of 26, so the grid is
    // 364 high. A page too low for any row gives 0, not a negative height.
    const int gh = juce::jmax (0, ((height - y0 - 20) / gridRowHeight) * gridRowHeight);

    for (int n = 0; n < bankButtons.size(); ++n)
    {
        bankButtons[n]->setStyleAndBounds (e - 100, y0 + buttonPitch * n, buttonWidth, buttonHeight, true);
        bankButtons[n]->setVisible (true);
    }

    int x = e;

    for (auto* button : { &fileButton, &midiButton, &presetsButton })
    {
        button->setStyleAndBounds (x, y0 - 30, buttonWidth, buttonHeight, true);
        button->setVisible (true);
        x += categoryColumnPitch;
    }

    useLoadedDataSwitch.setTopLeftPosition (e + 244, y0 - 24);

    // Fills row by row, four to a row: button 25 lands in row 6, column 1.
    for (int i = 0; i < categoryButtons.size(); ++i)
    {
        const int r = i / categoryColumns;
        const int c = i % categoryColumns;
        categoryButtons[i]->setStyleAndBounds (e + 380 + categoryColumnPitch * c, y0 + buttonPitch * r,
                                               buttonWidth, buttonHeight, true);
    }

    // Takes its x from button 3, the last in the first row, so the category buttons must be placed
    // before it. Its lower edge meets the grid's: both end at y0 + gh.
    okButton.setStyleAndBounds (categoryButtons[3]->getX(), y0 + gh - 18, buttonWidth, buttonHeight, true);
    okButton.setVisible (true);

    grid.setBounds (e, y0, gridWidth, gh);
    setBounds (0, 23, width, height);
    repaint();
}

void BankComp::paint (juce::Graphics& g)
{
    ProgramPagePanel::paint (g, juce::Colour (veilColour), panelBounds());
}
