#include "MidiCntrState.h"

#include "core/files/ClosingDeadline.h"
#include "core/files/SettingsEntry.h"
#include "core/ports/MIDI_IN_Control.h"
#include "core/ports/MIDI_KBC_Control.h"

MidiCntrState::MidiCntrState()
{
    init();
}

MidiCntrState::~MidiCntrState()
{
    // Before any part goes: the gesture timer's callback reaches into the relays.
    stopTimer();
    autosave.stop();

    // Written here, on whatever thread destroys the instance: only what this instance changed,
    // on top of what other instances wrote meanwhile. Both files, and every instance of this
    // process closing with them, share one bounded wait for the folder's lock; what still cannot
    // be written then waits beside them for the next instance.
    auto& closing = ClosingDeadline::shared();
    const auto giveUpAt = closing.giveUpAt (juce::Time::getMillisecondCounterHiRes());
    controllerSettings.writeAtClose (giveUpAt);
    bankSet.writeAtClose (giveUpAt);
    closing.closed (juce::Time::getMillisecondCounterHiRes());

    ports.close();
}

//==================================================================================================
void MidiCntrState::init()
{
    controllerSettings.load();

    bankSet.create (readBankFile());

    openPorts();

    // Start-up's own corrections (the appended entries, the channel, the ports, the latencies)
    // are no changes of this instance's: they never overrule what another instance stored.
    controllerSettings.rebase();
    autosave.start (autosaveIntervalMs);
}

void MidiCntrState::openPorts()
{
    ports.open (this);
    hostRouting.resetSwitches (controllerSettings.asInt (SettingsEntry::thruInToHost) == 1,
                               controllerSettings.asInt (SettingsEntry::thruKbcToHost) == 1);
}

void MidiCntrState::saveSettledChanges()
{
    const auto now = juce::Time::getMillisecondCounter();
    bankSet.writeWhenSettled (now);
    controllerSettings.writeWhenSettled (now);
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
        postEvent (MidiCode::packMidi (0x80, channelNumber, note));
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

//==================================================================================================
void MidiCntrState::loadHostProgram()
{
    bankSet.workingBank->loadProgramIntoEditBuffer (bankSet.currentProgram);
    postEvent (MidiCode::eventReloaded);
}

void MidiCntrState::storeProgram (bool toBank, int bank, int program, const juce::Array<juce::uint8>& record)
{
    if (toBank)
    {
        if (! juce::isPositiveAndBelow (bank, numberedBanks))
            return;

        bankSet.bankList[bank]->setProgramData (program, record);
        postEvent (MidiCode::eventBankChanged);
    }
    else
    {
        bankSet.workingBank->setEditBuffer (record);
    }

    postEvent (MidiCode::eventReloaded);
}
