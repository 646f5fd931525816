/*
 * Runs the write page: change messages from the bank buttons, the grid and the display are told
 * apart by sender, and the choice of slot, name and category gathers in `display`. `recordToWrite`
 * merges that choice into a copy of the edit buffer, and `writeProgram` stores, dumps and selects
 * the result. The rename box exists from `openRename` to `closeRename`, and `renameOpen` lets its
 * buttons be heard only during that time. The constructor creates the children, but `layout` must
 * run before most of them show.
 */
#include "WriteSnd.h"

#include "ProgramPagePanel.h"
#include "core/controller/MidiCntrState.h"
#include "core/model/DSI_Program.h"
#include "core/model/ParDes.h"

namespace
{
constexpr int categoryByte = DSI_Program::categoryOffset;
constexpr int nameOffset = DSI_Program::nameOffset;
constexpr int nameLength = DSI_Program::nameLength;

constexpr int buttonWidth = ProgramPagePanel::buttonWidth;
constexpr int buttonHeight = ProgramPagePanel::buttonHeight;
constexpr int buttonPitch = ProgramPagePanel::buttonPitch;
constexpr int gridTop = 87;
constexpr int gridWidth = ProgramPagePanel::gridWidth;
constexpr int gridRowHeight = ProgramPagePanel::gridRowHeight;

constexpr juce::uint32 veilColour = 0x55221e1f;
constexpr juce::uint32 captionColour = 0xfff0e8e8;

const char* const bankButtonTexts[] = { "BANK U1", "BANK U2", "BANK U3", "BANK U4" };

// Returns exactly 16 characters: "Bass" gains twelve blanks, and a text of 20 loses its last four.
// `recordToWrite` relies on this to index the result without a length check.
juce::String cutAndPadded (const juce::String& text)
{
    return text.substring (0, nameLength).paddedRight (' ', nameLength);
}
}

WriteSnd::WriteSnd (MidiCntrState& controller, int bank, int program, const juce::String& programName, int category)
    : state (controller), grid (controller), categoryMenu (ProgramPagePanel::categoryMenuOf (*this))
{
    setBufferedToImage (true);

    // The position in `bankButtons` is also the bank number that `changeListenerCallback` hands to
    // the grid, so the texts must stay in bank order.
    for (int n = 0; n < userBankCount; ++n)
        addChildComponent (bankButtons.add (new PuxBut (bankButtonTexts[n], n, PuxBut::tabStyle)));

    addChildComponent (writeButton);
    addChildComponent (cancelButton);
    addChildComponent (grid);
    addChildComponent (display);

    for (auto* button : bankButtons)
        button->addChangeListener (this);

    grid.addChangeListener (this);
    display.addChangeListener (this);

    grid.setUpProgramList();
    grid.setVisible (true);
    grid.fill (PuxGrid::bankMode, bank);

    // The destination starts as the program's own location, so WRITE without a further choice goes
    // back to the slot it came from.
    display.setProgram (bank, program, category, programName, ParDes::categoryName (category));
}

WriteSnd::~WriteSnd()
{
    for (auto* button : bankButtons)
        button->removeChangeListener (this);

    grid.removeChangeListener (this);
    display.removeChangeListener (this);
}

//==============================================================================
void WriteSnd::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A bank button only changes what is listed; the destination in `display` stays as it was
    // until a row is pressed.
    for (int n = 0; n < bankButtons.size(); ++n)
        if (source == bankButtons[n])
            grid.fill (PuxGrid::bankMode, n);

    // Whatever the grid reports, a left or a right press, the pressed row is the destination.
    if (source == &grid)
        display.setLocation (grid.bank, grid.program);

    if (source == &display)
        onDisplayClick();
    else if (renameOpen)
        onRenameButton (source);
}

void WriteSnd::onDisplayClick()
{
    if (display.clickedRegion == LCD_Comp::nameRegion)
    {
        openRename (display.name);
        return;
    }

    if (display.clickedRegion == LCD_Comp::categoryRegion)
    {
        if (categoryMenu == nullptr)
            return;

        categoryMenu ([this] (int chosen)
        {
            // A value outside 0 to 25 leaves the category as it was.
            if (chosen >= 0 && chosen <= 25)
                display.setCategory (chosen, ParDes::categoryName (chosen));
        });
    }
}

void WriteSnd::onRenameButton (juce::ChangeBroadcaster* source)
{
    if (renameBox == nullptr)
        return;

    // `display` still holds the name from before the box opened, so cancelling has nothing to
    // restore.
    if (source == &renameBox->cancelButton)
    {
        closeRename();
    }
    else if (source == &renameBox->okButton)
    {
        // The text must be read before `closeRename`, which moves the box out of `renameBox` and
        // leaves that pointer null.
        setName (renameBox->editor.getText());
        closeRename();
    }
}

void WriteSnd::openRename (const juce::String& newName)
{
    // A second press on the name replaces the open box, dropping whatever was typed in it.
    if (renameBox != nullptr)
        closeRename();

    name = newName.substring (0, nameLength);

    // Trimming takes off the blanks that pad a stored name; left in, they would use up the field's
    // 16 characters and block typing.
    renameBox = std::make_unique<RenameCnt> (display.getX(), display.getY() + 10, name.trim());
    addAndMakeVisible (*renameBox);
    renameBox->toFront (false);

    renameBox->okButton.addChangeListener (this);
    renameBox->cancelButton.addChangeListener (this);
    renameOpen = true;

    // The user types at once, without clicking into the field first.
    renameBox->takeKeyboard();
}

// Needs an open box: `renameBox` is used unchecked, so callers test it first.
void WriteSnd::closeRename()
{
    renameBox->okButton.removeChangeListener (this);
    renameBox->cancelButton.removeChangeListener (this);
    renameBox->returnKeyboard();
    renameBox->setVisible (false);
    removeChildComponent (renameBox.get());
    renameOpen = false;

    // The button that closed the box is still calling its listeners; the box goes once that
    // call is over.
    closedRenameBox = std::move (renameBox);
    // The page may be deleted before the posted call runs; the safe pointer then reads null and
    // nothing is touched.
    juce::Component::SafePointer<WriteSnd> page (this);

    juce::MessageManager::callAsync ([page]
    {
        if (page != nullptr)
            page->closedRenameBox.reset();
    });
}

// `name` gets the padded form while the display keeps the text as typed; `recordToWrite` cuts and
// pads the display's name itself.
void WriteSnd::setName (const juce::String& newName)
{
    name = cutAndPadded (newName);
    display.name = newName;
    display.repaint();
}

//==============================================================================
juce::Array<juce::uint8> WriteSnd::recordToWrite() const
{
    // `auto` takes a copy, so the name and category set below do not reach the working edit
    // buffer.
    auto record = state.bankSet.workingBank->getEditBuffer();
    // The record needs its full size first, because `juce::Array::set` appends when the index lies
    // past the end instead of writing at that offset.
    record.resize (Bank_Program::recordSize);

    const auto padded = cutAndPadded (display.name);

    for (int i = 0; i < nameLength; ++i)
        record.set (nameOffset + i, (juce::uint8) DSI_Program::toProgramChar (padded[i]));

    record.set (categoryByte, (juce::uint8) display.category);
    return record;
}

bool WriteSnd::writeProgram()
{
    const int b = display.bank;
    const int p = display.program;

    // This test comes before any change, so a refused destination leaves bank, synthesizer and
    // selection alone.
    if (! juce::isPositiveAndBelow (b, userBankCount) || ! juce::isPositiveAndBelow (p, Bank_Program::programCount))
        return false;

    // The record is built before `selectProgram`, which loads the slot into the edit buffer it is
    // made from.
    const auto record = recordToWrite();
    state.storeProgram (true, b, p, record);

    state.sendProgramDump (b, p, record);

    state.selectProgram (b, p, true);
    grid.repaint();
    return true;
}

//==============================================================================
void WriteSnd::layout (int width, int height)
{
    // Design units: the owner draws the page at the editor's scale. The margin clears the edge
    // strips.
    panelX = 33;
    panelY = 2;
    panelWidth = width - 2 * panelX;
    panelHeight = height - 8;

    // Left edge of the display and grid column, from which the buttons are placed too: a width of
    // 1000 gives 325, bank buttons at 225 and WRITE at 705.
    const int d = (width - 350) / 2;

    for (int n = 0; n < bankButtons.size(); ++n)
    {
        bankButtons[n]->setStyleAndBounds (d - 100, 93 + buttonPitch * n, buttonWidth, buttonHeight, true);
        bankButtons[n]->setVisible (true);
    }

    display.setBounds (d, panelY + 10, 180, 43);
    display.scale = 1.0f;
    display.repaint();
    display.setVisible (true);

    // An open rename box stays over the display's name line.
    if (renameBox != nullptr)
        renameBox->setTopLeftPosition (display.getX(), display.getY() + 10);

    // Rounds the height down to whole rows so that no row is cut. With a page height of 600 and
    // rows of 26, 594 - 103 = 491 holds 18 rows, giving 468; a page too low for one row gives 0.
    const int gh = juce::jmax (0, (((panelY + panelHeight) - 103) / gridRowHeight) * gridRowHeight);
    grid.setBounds (d, gridTop, gridWidth, gh);
    grid.setVisible (true);

    // WRITE starts 18 units above the grid's bottom edge and CANCEL 36 above WRITE, so both move
    // with the rounded grid height.
    const int b = gridTop + gh - 18;
    cancelButton.setStyleAndBounds (d + 380, b - 36, buttonWidth, buttonHeight, true);
    writeButton.setStyleAndBounds (d + 380, b, buttonWidth, buttonHeight, true);
    cancelButton.setVisible (true);
    writeButton.setVisible (true);

    setBounds (0, 23, width, height);
}

void WriteSnd::paint (juce::Graphics& g)
{
    ProgramPagePanel::paint (g, juce::Colour (veilColour), panelBounds());

    g.setColour (juce::Colour (captionColour));
    g.setFont (juce::Font ("Arial", 13.0f, juce::Font::bold));
    g.drawText ("Destination:", panelX + 105, panelY + 15, 100, 20, juce::Justification::topLeft, true);
}
