#include "MidiCntrState.h"

#include "FileStoreLock.h"
#include "MIDI_IN_Control.h"
#include "MIDI_KBC_Control.h"

MidiCntrState::MidiCntrState()
{
    init();
}

MidiCntrState::~MidiCntrState()
{
    relays.stop();
    autosave.stop();

    // Written here, on whatever thread destroys the instance: only what this instance changed,
    // on top of what other instances wrote meanwhile. Both files share one bounded wait for the
    // folder's lock; what still cannot be written then waits beside them for the next instance.
    const auto giveUpAt = FileStoreLock::giveUpIn (FileStoreLock::closingWaitMs);
    settings.writeAtClose (giveUpAt);
    banks.writeAtClose (giveUpAt);

    ports.close();
}

//==================================================================================================
void MidiCntrState::init()
{
    settings.load();

    minimum.insertMultiple (0, 0, parameterSlots);
    maximum.insertMultiple (0, 127, parameterSlots);
    displayCode.insertMultiple (0, 0, parameterSlots);

    for (int i = 0; i < parameterSlots; ++i)
        nrpnOfIndex.add ((juce::uint16) i);

    for (int i = 120; i <= 184; ++i)
    {
        maximum.set (i, (juce::int16) (i <= 135 ? 127 : 126));
        displayCode.set (i, 567);
    }

    initParameterTables();
    initNrpnIndexMap();

    banks.create();

    ports.open (this);
    hostRouting.resetSwitches (settings.asInt (47) == 1, settings.asInt (46) == 1);

    // Start-up's own corrections (the appended entries, the channel, the ports, the latencies)
    // are no changes of this instance's: they never overrule what another instance stored.
    settings.rebase();
    autosave.start (autosaveIntervalMs);
}

void MidiCntrState::saveSettledChanges()
{
    const auto now = juce::Time::getMillisecondCounter();
    banks.writeWhenSettled (now);
    settings.writeWhenSettled (now);
}

void MidiCntrState::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (ports.midiIn != nullptr && source == ports.midiIn.get())
        handleSynthInput();
    else if (ports.kbcIn != nullptr && source == ports.kbcIn.get())
        handleKbcInput();
}

//==================================================================================================
void MidiCntrState::postEvent (juce::uint32 code)
{
    events.post (code);

    // The audio thread and the host's threads only queue the code: calling into the editor, or
    // waiting for the listener list, could hold them up behind the message thread. The editor
    // watches the queue for what they post. The framework's own test for the message thread
    // takes a mutex, so only the thread the listeners registered on (the message thread, unless
    // the host has moved it since) is asked.
    if (listenerThread.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId()
        && juce::MessageManager::existsAndIsCurrentThread())
        notifyListeners();
}

void MidiCntrState::notifyListeners()
{
    const juce::ScopedLock sl (lock);

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->midiCntrStateChanged (this);
}

juce::Array<juce::uint32> MidiCntrState::takeEvents()
{
    return events.take();
}

void MidiCntrState::postNoteOff (int channelNumber, int note)
{
    if (note < 128)
        postEvent (packMidi (0x80, channelNumber, note));
}

void MidiCntrState::addListener (MidiCntrStateListener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.addIfNotAlreadyThere (listener);
    listenerThread = juce::Thread::getCurrentThreadId();
    events.setRead (true);
}

void MidiCntrState::removeListener (MidiCntrStateListener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.removeAllInstancesOf (listener);
    events.setRead (! listeners.isEmpty());

    if (listeners.isEmpty())
        listenerThread = nullptr;
}

juce::uint32 MidiCntrState::packMidi (int kind, int channelNumber, int data)
{
    const auto channelField = (juce::uint32) (channelNumber & 0x0F);
    return (((juce::uint32) kind + channelField) << 20) + (juce::uint32) (data & 0x3FFF);
}

juce::uint32 MidiCntrState::packMidiMessage (const juce::MidiMessage& message)
{
    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();

    if (size < 2 || raw[0] < 0x80 || raw[0] >= 0xF0)
        return 0;

    const int kind = raw[0] & 0xF0;
    const int channelNumber = (raw[0] & 0x0F) + 1;
    const int data1 = raw[1] & 0x7F;
    const int data2 = size > 2 ? (raw[2] & 0x7F) : 0;

    switch (kind)
    {
        case 0x90: return data2 == 0 ? packMidi (0x80, channelNumber, data1)
                                     : packMidi (0x90, channelNumber, data1 * 128 + data2);
        case 0x80: return packMidi (0x80, channelNumber, data1);
        case 0xA0:
        case 0xB0: return packMidi (kind, channelNumber, data1 * 128 + data2);
        case 0xE0: return packMidi (0xE0, channelNumber, data2 * 128 + data1);
        case 0xC0:
        case 0xD0: return packMidi (kind, channelNumber, data1);
        default:   return 0;
    }
}

int MidiCntrState::packedKind (juce::uint32 code)
{
    return (int) ((code >> 20) & 0xF0);
}

int MidiCntrState::packedChannel (juce::uint32 code)
{
    const int field = (int) ((code >> 20) & 0x0F);
    return field == 0 ? 16 : field;
}

int MidiCntrState::packedData (juce::uint32 code)
{
    return (int) (code & 0x3FFF);
}

//==================================================================================================
void MidiCntrState::loadHostProgram()
{
    banks.workingBank->loadProgramIntoEditBuffer (banks.currentProgram);
    postEvent (eventReloaded);
}

void MidiCntrState::storeProgram (bool toBank, int bank, int program, const juce::Array<juce::uint8>& record)
{
    if (toBank)
    {
        if (! juce::isPositiveAndBelow (bank, numberedBanks))
            return;

        banks.bankList[bank]->setProgramData (program, record);
        postEvent (eventBankChanged);
    }
    else
    {
        banks.workingBank->setEditBuffer (record);
    }

    postEvent (eventReloaded);
}
