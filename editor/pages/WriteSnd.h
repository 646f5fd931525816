#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "ProgramPagePanel.h"
#include "PuxGrid.h"
#include "RenameCnt.h"
#include "core/model/Bank_Program.h"
#include "editor/controls/LCD_Comp.h"
#include "editor/controls/PuxBut.h"

class MidiCntrState;

/** The write page: where the program being edited is to be written, under which name and with
    which category. The program display holds the choice; a pressed grid row becomes the
    destination, a press on the display's name opens the rename box and one on its category the
    category menu. Nothing changes in the banks, the edit buffer or the synthesizer until the
    owner, told by the WRITE button, calls `writeProgram`.

    WRITE and CANCEL are the owner's to listen to; the page sends no change message of its own.
    Message thread only. */
class WriteSnd : public juce::Component,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster
{
public:
    static constexpr int userBankCount = Bank_Program::userBankCount;

    /** The page for the edit buffer, called `name` with category `category`, that came from
        program `program` of bank `bank`; the grid lists that bank. */
    WriteSnd (MidiCntrState& controller, int bank, int program, const juce::String& name, int category);
    ~WriteSnd() override;

    /** Places the children for an editor `width` wide and a page `height` high, in the editor's
        design units (its owner draws it at the editor's scale). */
    void layout (int width, int height);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void openRename (const juce::String& newName);
    void setName (const juce::String& newName) override;
    void paint (juce::Graphics& g) override;

    /** Writes the edit buffer, under the display's name and category, into the destination
        slot: the slot of the user bank takes it (the bank-changed and reload events follow),
        the synthesizer gets it as a program dump for the same slot, and the slot becomes the
        current program, selected on the synthesizer and loaded into the edit buffer.

        The factory banks are not the synthesizer's and are kept as shipped: a factory
        destination writes nothing and returns false. */
    bool writeProgram();

    /** The record that `writeProgram` stores: the edit buffer with the chosen name (cut and
        blank-padded to 16 characters, each character through the program's name filter) and
        category. */
    juce::Array<juce::uint8> recordToWrite() const;

    /** The command bar's status while a write to a factory bank is refused. */
    static juce::String readOnlyText() { return "FACTORY BANK READ-ONLY: USE U1-U4"; }

    MidiCntrState& state;

    juce::OwnedArray<PuxBut> bankButtons;
    PuxGrid grid;
    PuxBut writeButton { "WRITE", 999, PuxBut::dialogStyle };
    PuxBut cancelButton { "CANCEL", 999, PuxBut::dialogStyle };
    LCD_Comp display;
    bool renameOpen = false;
    std::unique_ptr<RenameCnt> renameBox;
    juce::String name;

    /** The dark panel the page's controls stand on, in design units. */
    int panelX = 0;
    int panelY = 0;
    int panelWidth = 0;
    int panelHeight = 0;
    juce::Rectangle<int> panelBounds() const { return { panelX, panelY, panelWidth, panelHeight }; }

    /** The category menu by default; tests stand in a choice of their own. */
    ProgramPagePanel::CategoryMenu categoryMenu;

private:
    void onDisplayClick();
    void onRenameButton (juce::ChangeBroadcaster* source);
    void closeRename();

    /** A closed rename box, kept until the message that closed it has been delivered: its
        button is still calling its listeners when the page hears of it. */
    std::unique_ptr<RenameCnt> closedRenameBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WriteSnd)
};
