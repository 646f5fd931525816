/*
 * Builds, lays out and paints a setup page whose port boxes, tick boxes, clock-mode box and
 * buttons all end in report, which queues a command code with a value and sends a change message.
 * Two small tables drive the repeated parts: one gives each port box its command, position and
 * caption, the other ties each tick box to its label, command and position. Port boxes are painted
 * rather than being child components, so mouseDown hit-tests them and opens a menu whose answer
 * reaches menuChosen. Menu item numbers are list indices plus one throughout, which keeps 0 free
 * for a dismissed menu. layout must run before the page is useful, since it places the controls
 * and creates the latency panel.
 */
#include "MIDI_Setup.h"

#include "editor/controls/GuardedMenu.h"

namespace
{
constexpr int panelWidth = 400;
constexpr int panelTop = 120;
constexpr int panelHeight = 380;
constexpr int commandBarHeight = 23;

// Clear of the left edge strip (28 wide), which the editor draws over every page.
constexpr int helpLeft = 40;

// PuxCont places its top edge this far above the y it is given.
constexpr int parameterControlTopOffset = 16;

constexpr int portBoxLeft = 20;
constexpr int portBoxWidth = 290;
constexpr int portBoxHeight = 24;
// Sizes the name table and bounds both the clock menu and clockModeName, so it has to change
// together with the list of names.
constexpr int clockModeCount = 7;

// Colours are ARGB with alpha first: 0x66 is 102 of 255, so this black covers about 40 percent.
constexpr juce::uint32 dimColour = 0x66000000;
constexpr juce::uint32 panelColour = 0xdd15222a;
constexpr juce::uint32 panelOutlineColour = 0xdd457089;
constexpr juce::uint32 captionColour = 0xfff3f3f3;
constexpr juce::uint32 portBoxColour = 0xff282626;
constexpr juce::uint32 portBoxOutlineColour = 0xfffbffff;
constexpr juce::uint32 lampOnColour = 0xffff0000;
constexpr juce::uint32 lampOffColour = 0xff432d24;
constexpr juce::uint32 helpTextColour = 0xff1de4ed;

// Indexed by mode number, so the order is part of the meaning: the menu offers entry k as item k +
// 1 and menuChosen reports k.
const char* const clockModeNames[clockModeCount] = {
    "INTERNAL", "INTERNAL w/SEND", "EXTERNAL", "EXTERNAL w/SEND",
    "EXTERNAL - SEQENCER", "MIDI NOTES ADV SEQ", "MIDI CLK IN - no Start/Stop"
};

const char* const helpText =
    "Mopho global settings should be set manually as follows:\n"
    "\n"
    "MIDI Channel = All channels\n"
    "MIDI sysex send/receive = ON\n"
    "MIDI Controller Send = ON\n"
    "MIDI Controller Receive = ON\n"
    "Parameter send = NRPN\n"
    "Parameter Receive = ALL\n"
    "MIDI Out select = OUT\n";

// One painted port box; the same row serves painting, hit-testing and the check that a command
// belongs to a port.
struct PortBoxRow
{
    int command;
    int top;            // below the panel's top
    const char* caption;
};

const PortBoxRow portBoxRows[] = {
    { MIDI_Setup::inPortCommand,         60,  "MIDI In Port" },
    { MIDI_Setup::outPortCommand,        110, "MIDI Out Port" },
    { MIDI_Setup::controllerPortCommand, 160, "MIDI In Controller Port (Optional)" }
};

// Returns null for every command without a port box, clockModeCommand included, which is why
// showPortMenu tests for that command separately.
const PortBoxRow* portBoxRow (int command)
{
    for (const auto& row : portBoxRows)
        if (row.command == command)
            return &row;

    return nullptr;
}
}

// Each row holds a pointer to member, so one static table serves any page through
// this->*(row.box). The last two numbers are x and y from the panel's top left corner. The
// constructor, layout, the change callback, paint and the destructor all walk this table, so a row
// added here, with the array size raised to match, is wired up everywhere.
const MIDI_Setup::CheckRow MIDI_Setup::checkRows[5] = {
    { &MIDI_Setup::clockCheck,           "Clock ON/OFF",                         14.0f, clockSendCommand,       20, 200 },
    { &MIDI_Setup::thruInToHostCheck,    "THRU: MIDI In Port -> Host",           13.0f, thruInToHostCommand,    28, 236 },
    { &MIDI_Setup::thruHostToOutCheck,   "THRU: Host -> MIDI Out Port",          13.0f, thruHostToOutCommand,   28, 253 },
    { &MIDI_Setup::thruKbcToHostCheck,   "THRU: MIDI Kbd Cntr Port -> Host",     13.0f, thruKbcToHostCommand,   28, 270 },
    { &MIDI_Setup::thruHostMonitorCheck, "THRU: Host -> Host Quorix Monitoring", 13.0f, thruHostMonitorCommand, 28, 287 }
};

MIDI_Setup::MIDI_Setup()
{
    // The default presenter is stored as a replaceable function; showPortMenu calls only this
    // member, never presentMenuAsync directly.
    menuPresenter = [this] (const juce::PopupMenu& menu, std::function<void (int)> chosen)
    {
        presentMenuAsync (menu, std::move (chosen));
    };

    statusLabel.setup ("------", "Arial", 13.0f);
    addAndMakeVisible (statusLabel);

    for (const auto& row : checkRows)
    {
        auto& box = this->*(row.box);
        box.setLabel (row.label, 0, 300, row.fontHeight);
        box.addChangeListener (this);
        addAndMakeVisible (box);
    }

    clockModeBox.setup (-1, "MIDI Clock Select", 0, parameterControlTopOffset, 150, 32, 0, 3, PuxCont::valueMenuStyle, 0);
    clockModeBox.addChangeListener (this);
    addAndMakeVisible (clockModeBox);

    // Position 0, 0 is a placeholder; layout gives both buttons their real place.
    for (auto* button : { &okButton, &scanButton })
    {
        button->setStyleAndBounds (0, 0, 50, 18, true);
        button->addChangeListener (this);
        addAndMakeVisible (*button);
    }

    helpLabel.setText (helpText, juce::dontSendNotification);
    helpLabel.setFont (juce::Font ("Arial", 13.0f, juce::Font::plain));
    helpLabel.setJustificationType (juce::Justification::centredLeft);
    helpLabel.setEditable (false, false, false);
    helpLabel.setColour (juce::Label::textColourId, juce::Colour (helpTextColour));
    addAndMakeVisible (helpLabel);

    setSize (400, 200);
}

MIDI_Setup::~MIDI_Setup()
{
    // Undoes the constructor's registrations one for one, so a control that gains a listener there
    // needs its removal here.
    for (const auto& row : checkRows)
        (this->*(row.box)).removeChangeListener (this);

    clockModeBox.removeChangeListener (this);
    okButton.removeChangeListener (this);
    scanButton.removeChangeListener (this);
}

//==============================================================================
void MIDI_Setup::layout (int width, int height)
{
    // Centres the panel horizontally in page coordinates: a width of 1000 gives x = (1000 - 400) /
    // 2 = 300. Everything below except the help text is placed from this corner, and so are the
    // painted boxes, so it must be set first.
    panelBounds = { (width - panelWidth) / 2, panelTop, panelWidth, panelHeight };
    const int px = panelBounds.getX();
    const int py = panelBounds.getY();

    helpLabel.setBounds (helpLeft, panelTop, 328, 152);

    for (const auto& row : checkRows)
        (this->*(row.box)).setBounds (px + row.x, py + row.y, 300, 18);

    statusLabel.setBounds (px, py + 10, panelWidth, 14);
    // Adding the offset cancels the control's own upward shift, so its top edge lands 198 below
    // the panel's top.
    clockModeBox.setPosition (px + 150, py + 198 + parameterControlTopOffset);
    okButton.setStyleAndBounds (px + 326, py + 350, 50, 18, true);
    scanButton.setStyleAndBounds (px + 326, py + 320, 50, 18, true);

    // Made once: the owner listens to the panel it finds here.
    if (latencyPanel == nullptr)
        latencyPanel = std::make_unique<MIDI_Sync>();

    // layout may run again for a new size; adding a component that is already a child leaves it
    // where it is.
    addAndMakeVisible (*latencyPanel);
    latencyPanel->setBounds (px, py + 300, 320, 80);
    latencyPanel->setVisible (true);

    setBounds (0, commandBarHeight, width, height);
    setVisible (true);
}

void MIDI_Setup::setPortNames (const juce::StringArray& inputs, const juce::StringArray& outputs)
{
    // "NONE" takes index 0, so a choice of 0 means no device and the first device is 1. The stored
    // choices are not touched: after a list changes, an index shows whatever name now sits there,
    // or nothing if it is past the end.
    inputNames = juce::StringArray ("NONE");
    inputNames.addArray (inputs);
    outputNames = juce::StringArray ("NONE");
    outputNames.addArray (outputs);
    repaint();
}

juce::String MIDI_Setup::clockModeName (int mode)
{
    // A mode outside 0 to 6 is shown as its plain number instead of reading past the table.
    if (juce::isPositiveAndBelow (mode, clockModeCount))
        return clockModeNames[mode];

    return juce::String (mode);
}

void MIDI_Setup::showClockMode (int mode)
{
    // The box's range stops at 3 while the synthesizer has seven modes: forgetting the shown
    // value makes the box take every mode's name, even when its clamped number stays the same.
    clockModeBox.value = -1;
    clockModeBox.setValue (mode, clockModeName (mode));
}

//==============================================================================
juce::PopupMenu MIDI_Setup::buildMenu (int which) const
{
    juce::PopupMenu menu;

    if (which == clockModeCommand)
    {
        for (int mode = 0; mode < clockModeCount; ++mode)
            menu.addItem (mode + 1, clockModeName (mode));

        return menu;
    }

    // The controller port is an input too, so it shares the input list with the In port; only the
    // Out port uses the other one.
    const auto& names = which == outPortCommand ? outputNames : inputNames;

    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i]);

    return menu;
}

void MIDI_Setup::showPortMenu (int which)
{
    // Unknown commands stop here, as buildMenu would otherwise offer them the input devices.
    if (which != clockModeCommand && portBoxRow (which) == nullptr)
        return;

    const auto& names = which == outPortCommand ? outputNames : inputNames;

    // "NONE" alone: there is no device to choose.
    if (which != clockModeCommand && names.size() < 2)
        return;

    // The menu answers later, when this page may already be deleted; the safe pointer turns null
    // then and the choice is dropped.
    juce::Component::SafePointer<MIDI_Setup> page (this);
    menuPresenter (buildMenu (which), [page, which] (int result)
    {
        if (page != nullptr)
            page->menuChosen (which, result);
    });
}

void MIDI_Setup::presentMenuAsync (const juce::PopupMenu& menu, std::function<void (int)> chosen)
{
    // The menu's colours live as long as the menu, not as long as this page.
    GuardedMenu::show (menu, *this, nullptr, std::move (chosen));
}

void MIDI_Setup::menuChosen (int which, int result)
{
    // Zero means dismissed: nothing changes and nothing is reported.
    if (result <= 0)
        return;

    // Back from item number to list index: picking item 3 in the In port menu gives index 2,
    // stores inChoice = 2 and reports command 300 with value 2.
    const int index = result - 1;

    switch (which)
    {
        case clockModeCommand:
            showClockMode (index);
            break;
        case inPortCommand:         inChoice = index; break;
        case controllerPortCommand: controllerChoice = index; break;
        case outPortCommand:        outChoice = index; break;
        // Leaves before the repaint and report, so an unknown code has no effect.
        default:                    return;
    }

    repaint();
    report (which, index);
}

//==============================================================================
void MIDI_Setup::report (int newCommand, int value)
{
    // These two fields hold only the latest command, while the queue keeps each one. Two reports
    // before the message is delivered may reach the owner as a single callback, with both pairs
    // still waiting in order.
    command = newCommand;
    commandValue = value;
    pendingCommands.add ({ newCommand, value });
    sendChangeMessage();
}

juce::Array<MIDI_Setup::ReportedCommand> MIDI_Setup::takeCommands()
{
    juce::Array<ReportedCommand> taken;
    // Swapping with an empty array hands over the queue and clears it in one step, so no command
    // is delivered twice and a second call returns an empty array.
    taken.swapWith (pendingCommands);
    return taken;
}

void MIDI_Setup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &okButton)
    {
        // A button has no value of its own, so commandValue is passed on as the previous report
        // left it, 0 at first.
        report (okCommand, commandValue);
        return;
    }

    if (source == &scanButton)
    {
        report (scanCommand, commandValue);
        return;
    }

    for (const auto& row : checkRows)
    {
        if (source == &(this->*(row.box)))
        {
            // The tick is read when the callback runs, so the value reported is the box's state at
            // that moment.
            report (row.command, (this->*(row.box)).ticked ? 1 : 0);
            return;
        }
    }

    // The box can announce other kinds of change; only a request for its value menu is acted on
    // here.
    if (source == &clockModeBox && clockModeBox.changeKind == PuxCont::valueMenuWanted)
        showPortMenu (clockModeCommand);
}

//==============================================================================
juce::Rectangle<int> MIDI_Setup::portBoxBounds (int which) const
{
    const auto* row = portBoxRow (which);

    // An empty rectangle for a command without a box.
    if (row == nullptr)
        return {};

    return { panelBounds.getX() + portBoxLeft, panelBounds.getY() + row->top, portBoxWidth, portBoxHeight };
}

int MIDI_Setup::portCommandAt (juce::Point<int> position) const
{
    for (const auto& row : portBoxRows)
    {
        // With the panel at 300, 120 the In port box is at 320, 180 and measures 290 by 24, so
        // hits run from x 321 to 609 and y 181 to 203.
        const auto box = portBoxBounds (row.command);

        // The edges and the lamp right of the box do not count.
        if (position.x > box.getX() && position.x < box.getRight()
            && position.y > box.getY() && position.y < box.getBottom())
            return row.command;
    }

    // Zero can stand for no hit because no command has that code.
    return 0;
}

void MIDI_Setup::mouseDown (const juce::MouseEvent& event)
{
    if (const int which = portCommandAt (event.getPosition()); which != 0)
        showPortMenu (which);
}

//==============================================================================
juce::String MIDI_Setup::nameAt (const juce::StringArray& names, int index)
{
    // An index beyond the list gives an empty string, so a choice left over from a longer device
    // list paints a blank box.
    return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
}

void MIDI_Setup::paintPortBox (juce::Graphics& g, int which, const juce::String& name, bool open) const
{
    const auto box = portBoxBounds (which);

    g.setColour (juce::Colour (portBoxColour));
    g.fillRect (box);
    g.setColour (juce::Colour (portBoxOutlineColour));
    g.drawRect (box, 1);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Arial", 14.0f, juce::Font::plain));
    g.drawSingleLineText (name, box.getX() + 4, box.getY() + 16);

    // The lamp starts at the box's right edge; 8 down centres its height of 8 in the 24 of the
    // box.
    const juce::Rectangle<float> lamp ((float) box.getRight(), (float) (box.getY() + 8), 10.0f, 8.0f);
    g.setColour (juce::Colour (open ? lampOnColour : lampOffColour));
    g.fillRect (lamp);
    g.setColour (open ? juce::Colour (lampOffColour) : juce::Colours::black);
    g.drawRoundedRectangle (lamp, 2.0f, 1.0f);
}

void MIDI_Setup::paint (juce::Graphics& g)
{
    // The fill is translucent, so the editor behind the page stays visible but dimmed.
    g.fillAll (juce::Colour (dimColour));

    // Children are drawn after their parent's paint, so this background ends up behind the help
    // text, and it goes away when the label is hidden.
    if (helpLabel.isVisible())
    {
        g.setColour (juce::Colour (panelColour));
        g.fillRoundedRectangle (helpLabel.getBounds().toFloat(), 10.0f);
    }

    const auto panel = panelBounds.toFloat();
    g.setColour (juce::Colour (panelColour));
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (juce::Colour (panelOutlineColour));
    g.drawRoundedRectangle (panel, 10.0f, 3.0f);

    g.setColour (juce::Colour (captionColour));
    g.setFont (juce::Font ("Arial", 14.0f, juce::Font::plain));

    // The y given is the text's baseline, 6 above the box, so the caption sits just over its top
    // edge.
    for (const auto& row : portBoxRows)
        g.drawSingleLineText (row.caption, panelBounds.getX() + portBoxLeft, panelBounds.getY() + row.top - 6);

    // The page draws the tick boxes' labels itself, so a hidden box must be skipped or its label
    // would remain.
    for (const auto& row : checkRows)
        if ((this->*(row.box)).isVisible())
            (this->*(row.box)).paintLabel (g);

    paintPortBox (g, inPortCommand, nameAt (inputNames, inChoice), inOpen);
    paintPortBox (g, controllerPortCommand, nameAt (inputNames, controllerChoice), controllerOpen);
    paintPortBox (g, outPortCommand, nameAt (outputNames, outChoice), outOpen);
}
