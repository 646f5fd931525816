#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ProgramPagePanel.h"
#include "PuxGrid.h"
#include "editor/controls/PuxBut.h"
#include "editor/controls/SwitchLED.h"

class MidiCntrState;

/** The bank page: the eight banks through a program grid, with a button per bank, a button per
    sound category, the "Use Loaded Data" switch and the buttons that lead to the bank menus.

    It switches the grid between banks and categories, loads a pressed program, changes a
    program's category and lays itself out; everything else it reports through its change
    message with a code in `changeKind` (890 FILE, 891 MIDI, 201 PRESETS, 206 the switch toggled,
    90 a row right-pressed outside the category column). Its OK button is the owner's to listen
    to; the page ignores it. Message thread only. */
class BankComp : public juce::Component,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster
{
public:
    enum ChangeKind
    {
        slotMenuWanted = 90,
        presetsPressed = 201,
        useLoadedDataToggled = 206,
        filePressed = 890,
        midiPressed = 891
    };

    static constexpr int categoryButtonCount = 28;
    static constexpr int shownCategoryCount = 26;

    explicit BankComp (MidiCntrState& controller);
    ~BankComp() override;

    /** Places everything for an editor `width` wide and a page `height` high, below the
        command bar, in the editor's design units (its owner draws it at the editor's scale). */
    void layout (int width, int height);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void onGridClick();
    void paint (juce::Graphics& g) override;

    /** The caption of category button `index`. */
    static juce::String categoryButtonText (int index);

    MidiCntrState& state;

    PuxBut okButton { "OK", 0, PuxBut::dialogStyle };
    juce::OwnedArray<PuxBut> bankButtons;
    PuxBut fileButton { "FILE", 6, PuxBut::toolBarStyle };
    PuxBut midiButton { "MIDI", 6, PuxBut::toolBarStyle };
    PuxBut presetsButton { "PRESETS", 6, PuxBut::toolBarStyle };
    SwitchLED useLoadedDataSwitch { "Use Loaded Data", 10.0f };
    PuxGrid grid;
    int changeKind = 0;
    juce::OwnedArray<PuxBut> categoryButtons;

    /** The dark panel the page's controls stand on, in design units. */
    int panelX = 0;
    int panelY = 0;
    int panelWidth = 0;
    int panelHeight = 0;
    juce::Rectangle<int> panelBounds() const { return { panelX, panelY, panelWidth, panelHeight }; }

    /** The category menu by default; tests stand in a choice of their own. */
    ProgramPagePanel::CategoryMenu categoryMenu;

private:
    void report (int kind);
    void changeCategory (int bankNumber, int programNumber);
    void setCategory (int bankNumber, int programNumber, int category);
    void loadProgram (int bankNumber, int programNumber);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankComp)
};
