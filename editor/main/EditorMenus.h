#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EditorDialogs;
class EditorPages;
class MidiCntrState;
class ProgramClipboard;
class ProgramFiles;
class SynthTransfers;

/** The editor's nine menus (the command bar's FILE, EDIT and Send, the channel menu, the program
    display's program menu, the bank page's slot, FILE, MIDI and PRESETS menus) and the program
    display's category menu (the parameter descriptions' own): what each offers and what a
    choice does.

    Menus are built by functions of their own (build...Menu) and their choices carried out by
    others (...MenuChosen), so that what a menu offers and what a choice does can be checked
    without showing anything; showing goes through `menuPresenter`. It does not wait: the
    choice arrives later, and only while `owner` (the main component) still exists, since a host
    may close the editor while a menu is open. The parts a choice hands its work to are given at
    construction; loading a bank file goes through `loadBankFile`, the main component's own
    operation, since it also refreshes the bank page. Holds no state of its own; message thread
    only. */
class EditorMenus
{
public:
    using MenuChoice = std::function<void (int itemId)>;

    /** Shows a menu at `target`, or at the mouse when it is null, and returns at once; the chosen
        item's id goes to `chosen` (0 when the menu was dismissed). */
    using MenuPresenter = std::function<void (const juce::PopupMenu& menu, juce::Component* target, MenuChoice chosen)>;

    /** Shows the program-category menu and returns at once; the chosen category (0 to 25) goes
        to `chosen`, nothing when the menu is dismissed. */
    using CategoryMenu = std::function<void (std::function<void (int category)> chosen)>;

    /** Asks for a bank file for user bank `bank` and returns at once. */
    using BankFileLoader = std::function<void (int bank)>;

    EditorMenus (juce::Component& owner, MidiCntrState& state, EditorPages& pages, EditorDialogs& dialogs,
                 SynthTransfers& transfers, ProgramClipboard& programClipboard, ProgramFiles& files,
                 BankFileLoader loadBankFile);

    juce::PopupMenu buildFileMenu() const;
    void fileMenuChosen (int itemId);
    juce::PopupMenu buildEditMenu() const;
    void editMenuChosen (int itemId);
    juce::PopupMenu buildSendMenu() const;
    void sendMenuChosen (int itemId);
    juce::PopupMenu buildChannelMenu() const;
    void channelMenuChosen (int itemId);
    juce::PopupMenu buildProgramMenu() const;
    void programMenuChosen (int itemId);
    juce::PopupMenu buildSlotMenu (int bank, int program) const;
    void slotMenuChosen (int itemId, int bank, int program);
    juce::PopupMenu buildBankFileMenu() const;
    void bankFileMenuChosen (int itemId);
    juce::PopupMenu buildBankTransferMenu() const;
    void bankTransferMenuChosen (int itemId);
    juce::PopupMenu buildPresetsMenu() const;
    void presetsMenuChosen (int itemId);
    /** Category-menu choice (1 to 26, as ParameterMenu's category menu numbers them) on the program display. */
    void categoryMenuChosen (int itemId);

    void showFileMenu();
    void showEditMenu();
    void showSendMenu();
    void showChannelMenu();
    void showProgramMenu();
    void showSlotMenu (int bank, int program);
    void showBankTransferMenu();
    void showBankFileMenu();
    void showPresetsMenu();
    /** The program display's category menu, through `categoryMenu`. */
    void showCategoryMenu();
    /** A press on the program display: its location opens the program menu, its category the
        category menu. */
    void lcdClicked (int clickedRegion);

    /** Shows a menu through the presenter; the choice is dropped once the main component is gone. */
    void presentMenu (const juce::PopupMenu& menu, juce::Component* target, MenuChoice chosen);

    /** The framework's menu by default; tests stand in a presenter of their own. */
    MenuPresenter menuPresenter;
    /** The parameter descriptions' category menu (ParDes::showCategoryMenu) by default; tests
        stand in one of their own. */
    CategoryMenu categoryMenu;

private:
    juce::Component& owner;
    MidiCntrState& state;
    EditorPages& pages;
    EditorDialogs& dialogs;
    SynthTransfers& transfers;
    ProgramClipboard& programClipboard;
    ProgramFiles& files;
    BankFileLoader loadBankFile;

    JUCE_DECLARE_NON_COPYABLE (EditorMenus)
};
