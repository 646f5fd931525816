#include "MidiCntrState.h"

#include "FileStoreLock.h"
#include "MIDI_IN_Control.h"
#include "MIDI_KBC_Control.h"
#include "MIDI_OUT_Control.h"
#include "SettingsEntry.h"

namespace
{
const char* const bankNames[] = { "Program Bank U1", "Program Bank U2", "Program Bank U3", "Program Bank U4",
                                  "Program Bank F1", "Program Bank F2", "Program Bank F3", "Program Bank F4" };
}

MidiCntrState::MidiCntrState()
{
    init();
}

MidiCntrState::~MidiCntrState()
{
    synthGestures.stop();
    autosave.stop();

    // Written here, on whatever thread destroys the instance: only what this instance changed,
    // on top of what other instances wrote meanwhile. Both files share one bounded wait for the
    // folder's lock; what still cannot be written then waits beside them for the next instance.
    const auto giveUpAt = FileStoreLock::giveUpIn (FileStoreLock::closingWaitMs);
    settingsStore.writeAtClose (settings, EntryFileStore::Write::changesOrCreate, giveUpAt);
    userBankStore.writeAtClose (buildBankFileImage(), EntryFileStore::Write::changesOrCreate, giveUpAt);

    midiIn.reset();
    kbcIn.reset();
    midiOut.reset();

    for (int b = numberedBanks - 1; b >= 0; --b)
        banks[(size_t) b].reset();

    bankList.clear();
    workingBank.reset();
    parameterRelay.reset();
    gestureEndRelay.reset();
    gestureBeginRelay.reset();
}

//==================================================================================================
void MidiCntrState::init()
{
    readWriteSettings (0);

    for (int i = 0; i < 32; ++i)
        settings.add ("0");

    const int wanted = settingAsInt (SettingsEntry::channel);
    const bool channelValid = wanted >= 1 && wanted <= 16;
    channel = channelValid ? wanted : 1;

    if (! channelValid)
        settings.set (SettingsEntry::channel, "1");

    createBanks();

    workingBank = std::make_unique<Bank_Program>();
    workingBank->bankName = "Program Bank";
    workingBank->initBank();

    parameterRelay = std::make_unique<HandlerComp>();
    gestureEndRelay = std::make_unique<HandlerComp>();
    gestureBeginRelay = std::make_unique<HandlerComp>();

    blockForHost.ensureSize (blockForHostBytes);

    openPorts();

    // Start-up's own corrections (the appended entries, the channel, the ports, the latencies)
    // are no changes of this instance's: they never overrule what another instance stored.
    settingsStore.rebase (settings);
    autosave.start (autosaveIntervalMs);
}

void MidiCntrState::saveSettledChanges()
{
    const auto now = juce::Time::getMillisecondCounter();
    userBankStore.writeWhenSettled (buildBankFileImage(), now);
    settingsStore.writeWhenSettled (settings, now);
}

void MidiCntrState::createBanks()
{
    for (int b = 0; b < numberedBanks; ++b)
    {
        banks[(size_t) b] = std::make_unique<Bank_Program>();
        banks[(size_t) b]->bankName = bankNames[b];
    }

    loadUserBanks();

    for (int b = 4; b < numberedBanks; ++b)
        banks[(size_t) b]->loadFactoryBank (factoryBankOf[b]);

    for (auto& bank : banks)
        bankList.add (bank.get());
}

void MidiCntrState::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (midiIn != nullptr && source == midiIn.get())
        handleSynthInput();
    else if (kbcIn != nullptr && source == kbcIn.get())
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
    workingBank->loadProgramIntoEditBuffer (currentProgram);
    postEvent (MidiCode::eventReloaded);
}

void MidiCntrState::storeProgram (bool toBank, int bank, int program, const juce::Array<juce::uint8>& record)
{
    if (toBank)
    {
        if (! juce::isPositiveAndBelow (bank, numberedBanks))
            return;

        bankList[bank]->setProgramData (program, record);
        postEvent (MidiCode::eventBankChanged);
    }
    else
    {
        workingBank->setEditBuffer (record);
    }

    postEvent (MidiCode::eventReloaded);
}

//==================================================================================================
int MidiCntrState::rateIndexFor (int rate)
{
    switch (rate)
    {
        case 44100:  return 0;
        case 48000:  return 1;
        case 88200:  return 2;
        case 96000:  return 3;
        case 176400: return 4;
        case 192000: return 5;
        default:     return 0;
    }
}

void MidiCntrState::setSampleRateIndex (int rate)
{
    sampleRate = (double) rate;
    rateIndex = rateIndexFor (rate);
}
