#include "MidiCntrState.h"

#include "DSI_Program.h"
#include "MIDI_IN_Control.h"
#include "MIDI_KBC_Control.h"
#include "MIDI_OUT_Control.h"
#include "SafeFileWriter.h"

namespace
{
// The writers' messages the block takes over, and room for the host's own messages that
// monitoring sends back, SysEx included.
constexpr size_t blockForHostBytes = (size_t) HostMidiQueue::largestTakeBytes + 8192;

const char* const bankNames[] = { "Program Bank U1", "Program Bank U2", "Program Bank U3", "Program Bank U4",
                                  "Program Bank F1", "Program Bank F2", "Program Bank F3", "Program Bank F4" };

// Factory bank that fills each numbered bank when no user-bank file supplies it.
constexpr int factoryBankOf[] = { 0, 1, 2, 0, 0, 1, 2, 0 };

constexpr int latencyMarker = 333;
constexpr int userBankCount = UserBankFileStore::bankCount;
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
    // on top of what other instances wrote meanwhile.
    settingsStore.write (settings, EntryFileStore::Write::changesOrCreate);
    writeUserBankFile();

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

    const int wanted = settingAsInt (42);
    const bool channelValid = wanted >= 1 && wanted <= 16;
    channel = channelValid ? wanted : 1;

    if (! channelValid)
        settings.set (42, "1");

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
    // watches the queue for what they post.
    if (juce::MessageManager::existsAndIsCurrentThread())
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
    events.setRead (true);
}

void MidiCntrState::removeListener (MidiCntrStateListener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.removeAllInstancesOf (listener);
    events.setRead (! listeners.isEmpty());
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
    workingBank->loadProgramIntoEditBuffer (currentProgram);
    postEvent (eventReloaded);
}

void MidiCntrState::storeProgram (bool toBank, int bank, int program, const juce::Array<juce::uint8>& record)
{
    if (toBank)
    {
        if (! juce::isPositiveAndBelow (bank, numberedBanks))
            return;

        bankList[bank]->setProgramData (program, record);
        postEvent (eventBankChanged);
    }
    else
    {
        workingBank->setEditBuffer (record);
    }

    postEvent (eventReloaded);
}

//==================================================================================================
void MidiCntrState::initParameterTables()
{
    struct Range { int first, last, value; };

    static const Range maxima[] = {
        { 0, 0, 120 }, { 6, 6, 120 }, { 1, 1, 100 }, { 7, 7, 100 }, { 2, 2, 103 }, { 8, 8, 103 },
        { 4, 4, 1 }, { 10, 10, 1 }, { 12, 12, 1 }, { 24, 24, 1 }, { 70, 70, 1 }, { 95, 95, 1 },
        { 104, 104, 1 }, { 106, 106, 1 }, { 13, 13, 3 }, { 14, 14, 5 }, { 94, 94, 5 }, { 105, 105, 5 },
        { 15, 15, 12 }, { 102, 102, 12 }, { 20, 20, 164 }, { 25, 25, 254 }, { 63, 63, 254 },
        { 62, 62, 47 }, { 93, 93, 4 }, { 98, 98, 2 }, { 101, 101, 250 }, { 103, 103, 14 },
        { 107, 107, 47 }, { 109, 109, 47 }, { 108, 108, 48 }, { 110, 110, 48 }
    };

    for (const auto& r : maxima)
        for (int i = r.first; i <= r.last; ++i)
            maximum.set (i, (juce::int16) r.value);

    // The four LFOs (five bytes each from 42) and the four modulation slots (three from 71).
    for (int lfo = 0; lfo < 4; ++lfo)
    {
        const int base = 42 + 5 * lfo;
        maximum.set (base, 166);
        maximum.set (base + 1, 4);
        maximum.set (base + 3, 47);
        maximum.set (base + 4, 1);
    }

    for (int slot = 0; slot < 4; ++slot)
    {
        const int base = 71 + 3 * slot;
        maximum.set (base, 22);
        maximum.set (base + 1, 254);
        maximum.set (base + 2, 47);
    }

    for (int i = 83; i <= 92; ++i)
        maximum.set (i, (juce::int16) ((i - 83) % 2 == 0 ? 254 : 47));

    minimum.set (101, 30);

    static const Range nrpns[] = {
        { 0, 4, 0 }, { 5, 5, 114 }, { 6, 10, 5 }, { 11, 11, 115 }, { 12, 14, 10 }, { 15, 15, 93 },
        { 16, 17, 13 }, { 18, 18, 116 }, { 19, 19, 110 }, { 20, 32, 15 }, { 33, 39, 30 }, { 40, 41, 28 },
        { 42, 69, 37 }, { 70, 70, 98 }, { 71, 82, 65 }, { 83, 92, 81 }, { 93, 94, 95 }, { 95, 95, 99 },
        { 96, 98, 111 }, { 99, 99, 94 }, { 100, 100, 101 }, { 101, 102, 91 }, { 103, 103, 97 },
        { 104, 104, 100 }, { 105, 105, 94 }, { 106, 106, 101 }, { 107, 110, 77 }
    };

    for (const auto& r : nrpns)
        for (int i = r.first; i <= r.last; ++i)
            nrpnOfIndex.set (i, (juce::uint16) (r.value + i - r.first));
}

void MidiCntrState::initNrpnIndexMap()
{
    indexOfNrpn.clearQuick();

    for (int n = 0; n < 256; ++n)
        indexOfNrpn.add ((juce::uint8) n);

    // Slots in increasing order, so where two share a number the higher one wins.
    for (int slot = 0; slot <= 110; ++slot)
        indexOfNrpn.set (nrpnOfIndex[slot], (juce::uint8) slot);
}

int MidiCntrState::indexForNrpn (int nrpn) const
{
    if (nrpn < 200)
        return indexOfNrpn[nrpn];

    if (nrpn < 384)
        return indexOfNrpn[nrpn - 200] + 200;

    return nrpn - 200;
}

//==================================================================================================
void MidiCntrState::relayParameter (int index, int value)
{
    if (! juce::isPositiveAndBelow (index, parameterSlots))
        return;

    const int top = maximumOf (index);
    parameterRelay->values.add (top > 0 ? (float) value / (float) top : 0.0f);
    parameterRelay->indices.add (index);
    parameterRelay->sendChangeMessage();
}

void MidiCntrState::beginGesture (int index)
{
    gestureBeginRelay->gestureBegin.add (index);
    gestureBeginRelay->sendChangeMessage();
}

void MidiCntrState::endGesture (int index)
{
    gestureEndRelay->gestureEnd.add (index);
    gestureEndRelay->sendChangeMessage();
}

void MidiCntrState::beginSynthGesture (int index)
{
    synthGestures.valueArrived (index);
}

//==================================================================================================
void MidiCntrState::changeParameter (int index, int value, bool send, bool relayToHost, bool post)
{
    if (relayToHost)
        relayParameter (index, value);
    else if (juce::isPositiveAndBelow (index, 256))
        workingBank->setEditBufferByte (index, value);

    if (send && juce::isPositiveAndBelow (index, parameterSlots))
        sendNrpn (nrpnOfIndex[index], value, 0, 0.0);

    if (post)
        postEvent (eventParameter + (juce::uint32) (((index & 0xFF) << 8) + (value & 0xFF)));
}

void MidiCntrState::setParameterFromHost (int index, int value)
{
    if (juce::isPositiveAndBelow (index, 256))
        workingBank->setEditBufferByte (index, value);

    if (juce::isPositiveAndBelow (index, parameterSlots))
        sendNrpn (nrpnOfIndex[index], value, currentDelayMs(), sampleRate.load());

    postEvent (eventParameter + (juce::uint32) (((index & 0xFF) << 8) + (value & 0xFF)));
}

void MidiCntrState::sendNrpn (int nrpn, int value, int delayMs, double)
{
    if (midiOut == nullptr || ! midiOut->isOpen)
        return;

    // The output port trims the form against what went before it on the wire, and paces it
    // to what the cable carries.
    ParameterChange change;
    change.channel = juce::jlimit (1, 16, channel.load());
    change.nrpn = nrpn & 0x3FFF;
    change.value = value & 0x3FFF;
    change.dueMs = SharedMidiOutput::nowMs() + juce::jmax (0, delayMs);
    midiOut->sendParameter (change);
}

void MidiCntrState::selectProgram (int bank, int program, bool send)
{
    // A slot outside the banks selects nothing; a program number past the bank would otherwise
    // load an empty record and wipe the edit buffer.
    if (! juce::isPositiveAndBelow (bank, numberedBanks) || ! juce::isPositiveAndBelow (program, Bank_Program::programCount))
        return;

    midiBank = bank;
    midiProgram = program;
    workingBank->setEditBuffer (bankList[bank]->getProgramData (program));
    postEvent (eventReloaded);

    if (send)
    {
        midiOut->sendController (channel, 32, bank);
        midiOut->sendProgramChange (channel, program);
    }
}

void MidiCntrState::sendClockSelect (int mode)
{
    if (midiOut == nullptr || ! midiOut->isOpen)
        return;

    constexpr int clockNrpn = 388;
    ParameterChange change;
    change.channel = juce::jlimit (1, 16, channel.load());
    change.nrpn = clockNrpn;
    change.value = mode & 0x3FFF;
    change.dueMs = SharedMidiOutput::nowMs();
    change.fullForm = true;
    midiOut->sendParameter (change);
}

void MidiCntrState::playNoteOn (int channelNumber, int note, int noteVelocity)
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    addHostNoteOn (channelNumber, note, noteVelocity);

    if (midiOut->isOpen && channelNumber >= 1 && channelNumber <= 16)
        midiOut->sendShortNow (juce::MidiMessage::noteOn (channelNumber, note, (juce::uint8) juce::jlimit (0, 127, noteVelocity)));
}

void MidiCntrState::playNoteOff (int channelNumber, int note)
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    addHostNoteOff (channelNumber, note);

    if (midiOut->isOpen && channelNumber >= 1 && channelNumber <= 16)
        midiOut->sendShortNow (juce::MidiMessage::noteOff (channelNumber, note, (juce::uint8) 0));
}

void MidiCntrState::playPitchBend (int channelNumber, int value)
{
    addHostPitchBend (channelNumber, value);

    if (midiOut->isOpen && channelNumber >= 1 && channelNumber <= 16)
        midiOut->sendShortNow (juce::MidiMessage::pitchWheel (channelNumber, juce::jlimit (0, 16383, value)));
}

void MidiCntrState::handleSynthInput()
{
    for (auto message = midiIn->takeSysEx(); ! message.isEmpty(); message = midiIn->takeSysEx())
        handleSysEx (message);

    const auto codes = midiIn->takeQueue();
    const bool thru = thruInToHost;

    for (const auto code : codes)
    {
        if (thru)
            handleSynthInputThru (code);
        else
            handleSynthCode (code);
    }
}

void MidiCntrState::handleSynthCode (juce::uint32 code)
{
    const int data = packedData (code);

    switch (packedKind (code))
    {
        case 0x80:
        case 0x90:
        case 0xE0:
            postEvent (code);
            break;

        case 0xC0:
            midiProgram = data & 0x7F;
            selectProgram (midiBank, midiProgram, false);
            break;

        case 0xB0:
            handleSynthController (data >> 7, data & 0x7F, code);
            break;

        default:
            break;
    }
}

void MidiCntrState::handleSynthController (int number, int value, juce::uint32 code)
{
    switch (number)
    {
        case 0:  lastController = 0; break;
        case 1:  postEvent (code); break;
        case 99: rxNrpnMsb = (juce::uint8) value; break;
        case 98: rxNrpnLsb = (juce::uint8) value; break;
        case 6:  rxValueMsb = (juce::uint8) value; break;
        case 38: receiveNrpnValue (value); break;

        case 32:
            // A bank select counts only right after a controller 0, as the synthesizer sends it.
            if (lastController == 0 && value < numberedBanks)
            {
                midiBank = value;
                selectProgram (value, midiProgram, false);
            }

            lastController = 32;
            break;

        default:
            break;
    }
}

void MidiCntrState::receiveNrpnValue (int valueLsb)
{
    rxValueLsb = (juce::uint8) valueLsb;
    const int number = rxNrpnMsb * 128 + rxNrpnLsb;
    const int value = rxValueMsb * 128 + valueLsb;
    rxNrpn = (juce::uint8) number;
    rxValue = (juce::uint8) value;

    // Numbers and values beyond 8 bits are no program parameter (the synthesizer's global
    // settings, or the registers' "nothing selected" state of 255): reduced to 8 bits they would
    // change an unrelated parameter, so they are not taken.
    if (number > 255 || value > 255)
        return;

    const int index = indexForNrpn (rxNrpn);
    beginSynthGesture (index);
    changeParameter (index, rxValue, false, true, false);
}

void MidiCntrState::handleSynthInputThru (juce::uint32 code)
{
    const int channelNumber = packedChannel (code);
    const int data = packedData (code);
    const int first = data >> 7;
    const int second = data & 0x7F;

    switch (packedKind (code))
    {
        case 0x90: addHostNoteOn (channelNumber, first, second); postEvent (code); break;
        case 0x80: addHostNoteOff (channelNumber, data & 0x7F); postEvent (code); break;
        case 0xE0: addHostPitchBend (channelNumber, data); postEvent (code); break;
        case 0xA0: addHostAftertouch (channelNumber, first, second); break;
        case 0xD0: addHostChannelPressure (channelNumber, data & 0x7F); break;
        case 0xC0: handleSynthCode (code); break;

        case 0xB0:
            if (first == 1)
            {
                addHostController (channelNumber, 1, second);
                postEvent (code);
            }
            else if (isNrpnOrBankController (first))
            {
                handleSynthController (first, second, code);
            }
            else
            {
                lastController = (juce::uint8) first;
                addHostController (channelNumber, first, second);
            }
            break;

        default:
            break;
    }
}

bool MidiCntrState::isNrpnOrBankController (int number)
{
    return number == 0 || number == 6 || number == 32 || number == 38 || number == 98 || number == 99;
}

void MidiCntrState::handleKbcInput()
{
    const auto codes = kbcIn->takeQueue();

    for (const auto code : codes)
        handleKbcCode (code);
}

void MidiCntrState::handleKbcCode (juce::uint32 code)
{
    const bool thru = thruKbcToHost;
    const int channelNumber = packedChannel (code);
    const int data = packedData (code);
    const int first = data >> 7;
    const int second = data & 0x7F;

    switch (packedKind (code))
    {
        case 0x90:
            if (thru)
                addHostNoteOn (channelNumber, first, second);

            postEvent (code);
            break;

        case 0x80:
            if (thru)
                addHostNoteOff (channelNumber, data & 0x7F);

            postEvent (code);
            break;

        case 0xE0:
            if (thru)
                addHostPitchBend (channelNumber, data);

            postEvent (code);
            break;

        case 0xB0:
            if (isNrpnOrBankController (first))
                break;

            if (thru)
                addHostController (channelNumber, first, second);

            if (first == 1)
                postEvent (code);
            break;

        default:
            break;
    }
}

//==================================================================================================
juce::Array<juce::uint8> MidiCntrState::makeSysExHeader()
{
    return { 0xF0, 0x01, 0x29 };
}

void MidiCntrState::sendRequest (int type, int bank, int program)
{
    auto message = makeSysExHeader();

    switch (type)
    {
        case 5:  message.addArray ({ (juce::uint8) 0x05, (juce::uint8) (bank & 0x7F), (juce::uint8) (program & 0x7F), (juce::uint8) 0xF7 }); break;
        case 6:  message.addArray ({ (juce::uint8) 0x06, (juce::uint8) 0xF7 }); break;
        case 14: message.addArray ({ (juce::uint8) 0x0E, (juce::uint8) 0xF7 }); break;
        default: return;
    }

    midiOut->sendSysEx (message);
}

void MidiCntrState::probeConnection()
{
    online = false;
    postEvent (eventOffline);
    sendRequest (14, 0, 0);
}

void MidiCntrState::handleSysEx (const juce::Array<juce::uint8>& message)
{
    if (message[2] != 0x29)
        return;

    switch (message[3])
    {
        case 0x02:
        case 0x03: handleProgramDump (message); break;
        case 0x0F: handleGlobalDump (message); break;
        default:   break;
    }
}

void MidiCntrState::handleProgramDump (const juce::Array<juce::uint8>& message)
{
    const bool isProgramDump = message.size() == DSI_Program::programDumpSize;

    if (! isProgramDump && message.size() != DSI_Program::editBufferDumpSize)
        return;

    const int packedStart = isProgramDump ? 6 : 4;
    const auto record = DSI_Program::unpack (message.getRawDataPointer() + packedStart);

    if (! isProgramDump)
    {
        workingBank->setEditBuffer (record);
        postEvent (eventReloaded);
        return;
    }

    const int bank = message[4];
    const int program = message[5];

    // A slot that does not exist is no dump of ours; taking its program number would leave a
    // selection that later reads an empty program into the edit buffer.
    if (bank >= numberedBanks || program >= Bank_Program::programCount)
        return;

    if (bulkReceive)
    {
        storeBulkProgram (bank, program, record);
        return;
    }

    midiBank = bank;
    midiProgram = program;
    bankList[midiBank]->setProgramData (midiProgram, record);
    postEvent (eventBankChanged);
    workingBank->setEditBuffer (record);
    postEvent (eventReloaded);
}

void MidiCntrState::storeBulkProgram (int bank, int program, const juce::Array<juce::uint8>& record)
{
    bankList[bank]->setProgramData (program, record);

    if (! transferShown)
        return;

    postEvent (eventTransferProgress + (juce::uint32) ((bank << 8) + program));

    if (program < Bank_Program::programCount - 1)
    {
        sendRequest (5, bank, program + 1);
    }
    else if (transferKind == 7 && bank != 3)
    {
        sendRequest (5, bank + 1, 0);
    }
    else
    {
        postEvent (eventBankChanged);
        postEvent (eventTransferFinished);
    }
}

void MidiCntrState::handleGlobalDump (const juce::Array<juce::uint8>& message)
{
    int j = 0;

    for (int i = 4; i < message.size() - 1; i += 2, ++j)
    {
        const auto value = (juce::uint8) (message[i] + 16 * message[i + 1]);

        if (j < globals.size())
            globals.set (j, value);
        else
            globals.add (value);
    }

    online = true;

    if (scanMode)
    {
        settings.set (1, juce::String (scanInPort));
        settings.set (2, juce::String (scanOutPort));
        readWriteSettings (1);
    }

    postEvent (eventOnline);
}

//==================================================================================================
namespace
{
constexpr size_t thruBufferBytes = 512;
// A departure further behind than this is not the previous block's message but a stale one
// (the output was idle meanwhile); it is then not waited for.
constexpr double largestOrderGapMs = 5000.0;

bool isHeldBackController (int number)
{
    return number == 0 || number == 6 || number == 32 || number == 38 || number == 98 || number == 99;
}

/** A status byte, then exactly the data bytes its kind has (a SysEx: data bytes up to its F7).
    A byte of 0x80 or more in a data byte's place would be read on the wire as a new status
    (0xFF is a system reset); a SysEx without its end would run into whatever follows. */
bool isWholeMessage (const juce::uint8* data, int size)
{
    if (size < 1 || data[0] < 0x80)
        return false;

    const bool sysEx = data[0] == 0xF0;

    if (sysEx && (size < 2 || data[size - 1] != 0xF7))
        return false;

    if (! sysEx && size != juce::MidiMessage::getMessageLengthFromFirstByte (data[0]))
        return false;

    const int dataEnd = sysEx ? size - 1 : size;

    for (int i = 1; i < dataEnd; ++i)
        if (data[i] >= 0x80)
            return false;

    return true;
}

bool passesThruFilter (const juce::uint8* data, int size)
{
    // Bytes that do not open with a status byte are no message at all; on the wire they would
    // be read as running status of whatever went before.
    if (! isWholeMessage (data, size))
        return false;

    if (data[0] >= 0xF0)
        return true;

    const int kind = data[0] & 0xF0;

    // Bank and program belong to the editor's own selection, and the NRPN form must reach the
    // synthesizer whole, so the host's bank selects, program changes and NRPN parts stay here.
    if (kind == 0xB0)
        return size >= 2 && ! isHeldBackController (data[1]);

    return kind != 0xC0;
}

double roundToNearestEven (double value)
{
    const double lower = std::floor (value);
    const double fraction = value - lower;

    if (fraction != 0.5)
        return fraction < 0.5 ? lower : lower + 1.0;

    return std::fmod (lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

bool isMidiChannel (int channelNumber)
{
    return channelNumber >= 1 && channelNumber <= 16;
}

bool isMidiDataByte (int value)
{
    return value >= 0 && value < 128;
}
}

void MidiCntrState::processHostMidi (juce::MidiBuffer& hostBuffer, int numSamples, int rate)
{
    // No lock: the writers hand their messages over through hostMidi, the display events go
    // into the event queue and the switches are atomics, so the audio thread waits for nobody.
    thruBuffer.ensureSize (thruBufferBytes);   // allocates in the first block only
    const juce::uint32 now = millisecondCounter();
    // The output's times are on the clock its devices keep; the host stamps above are not.
    const double outputNow = juce::Time::getMillisecondCounterHiRes();
    const int delayMs = currentDelayMs();
    const bool toSynth = thruHostToOut;
    const bool monitor = thruHostMonitor;

    // Positions in blockForHost are milliseconds from now; the writers' messages lie before it.
    blockForHost.clear();
    hostMidi.takeInto (blockForHost, blockForHostBytes, now);

    for (const auto event : hostBuffer)
    {
        const bool passes = passesThruFilter (event.data, event.numBytes);

        if (toSynth && passes)
            passHostMessageToSynth (event.data, event.numBytes,
                                    juce::jlimit (0, juce::jmax (0, numSamples - 1), event.samplePosition),
                                    outputNow, delayMs, rate);

        if (monitor && passes)
            HostMidiQueue::addWithoutGrowing (blockForHost, blockForHostBytes, event.data, event.numBytes, 0);

        postHostMidiBytes (event.data, event.numBytes);
    }

    hostBuffer.clear();
    spreadHostMidiOver (hostBuffer, numSamples);
    blockForHost.clear();
}

void MidiCntrState::passHostMessageToSynth (const juce::uint8* data, int size, int position, double nowMs,
                                            int delayMs, int rate)
{
    auto* out = midiOut.get();

    if (out == nullptr || ! out->isOpen)
        return;

    // Without a sample rate a position means no time: such a message simply goes now.
    const int p = rate > 0 ? position : 0;
    const double positionsPerSecond = rate > 0 ? (double) rate : 1000.0;
    double startMs = p <= 0 ? nowMs : nowMs + delayMs;
    const double dueMs = startMs + p * 1000.0 / positionsPerSecond;

    // A message at position 0 goes without the delay; with a delay set it could otherwise
    // overtake the end of the block before (a note off ahead of its note on leaves the note
    // hanging), so it waits until what the host sent earlier has gone.
    const double behind = lastThruDueMs - dueMs;

    if (behind > 0.0 && behind < largestOrderGapMs)
        startMs += behind;

    lastThruDueMs = startMs + p * 1000.0 / positionsPerSecond;

    thruBuffer.clear();
    thruBuffer.addEvent (data, size, p);
    out->sendBlockAt (thruBuffer, startMs, positionsPerSecond);
}

void MidiCntrState::spreadHostMidiOver (juce::MidiBuffer& hostBuffer, int numSamples)
{
    if (blockForHost.isEmpty())
        return;

    const auto first = (juce::int64) blockForHost.getFirstEventTime();
    const auto last = (juce::int64) blockForHost.getLastEventTime();
    const double scale = numSamples / (double) juce::jmax ((juce::int64) 1, last - first + 1);
    const double lastPosition = juce::jmax (0, numSamples - 1);

    for (const auto event : blockForHost)
    {
        const double exact = roundToNearestEven ((double) (event.samplePosition - first) * scale);
        hostBuffer.addEvent (event.data, event.numBytes, (int) juce::jlimit (0.0, lastPosition, exact));
    }
}

bool MidiCntrState::thruFilter (const juce::MidiMessage& message)
{
    return passesThruFilter (message.getRawData(), message.getRawDataSize());
}

void MidiCntrState::postHostMidiEvent (const juce::MidiMessage& message)
{
    postHostMidiBytes (message.getRawData(), message.getRawDataSize());
}

void MidiCntrState::postHostMidiBytes (const juce::uint8* data, int size)
{
    if (size < 2 || data[0] < 0x80 || data[0] >= 0xF0)
        return;

    const int kind = data[0] & 0xF0;
    const int channelNumber = (data[0] & 0x0F) + 1;
    const int data1 = data[1];
    const int data2 = size > 2 ? (data[2] & 0x7F) : 0;

    if (kind == 0xE0)
        postEvent (packMidi (0xE0, channelNumber, data2 * 128 + (data1 & 0x7F)));
    else if (kind == 0x80 || (kind == 0x90 && data2 == 0))
        postNoteOff (channelNumber, data1);
    else if (data1 >= 128)
        return;
    else if (kind == 0x90)
        postEvent (packMidi (0x90, channelNumber, data1 * 128 + data2));
    else if (kind == 0xB0)
        postEvent (packMidi (0xB0, channelNumber, data1 * 128 + data2));
    else if (kind == 0xC0)
        postEvent (packMidi (0xC0, channelNumber, data1));
}

void MidiCntrState::queueForHost (const juce::MidiMessage& message)
{
    hostMidi.add (message, millisecondCounter());
}

void MidiCntrState::addHostController (int channelNumber, int controller, int value)
{
    if (isMidiChannel (channelNumber) && isMidiDataByte (controller))
        queueForHost (juce::MidiMessage::controllerEvent (channelNumber, controller, juce::jlimit (0, 127, value)));
}

void MidiCntrState::addHostNoteOn (int channelNumber, int note, int noteVelocity)
{
    if (isMidiChannel (channelNumber) && isMidiDataByte (note))
        queueForHost (juce::MidiMessage::noteOn (channelNumber, note, (juce::uint8) juce::jlimit (0, 127, noteVelocity)));
}

void MidiCntrState::addHostNoteOff (int channelNumber, int note)
{
    if (isMidiChannel (channelNumber) && isMidiDataByte (note))
        queueForHost (juce::MidiMessage::noteOff (channelNumber, note, (juce::uint8) 0));
}

void MidiCntrState::addHostProgramChange (int channelNumber, int program)
{
    if (isMidiChannel (channelNumber) && isMidiDataByte (program))
        queueForHost (juce::MidiMessage::programChange (channelNumber, program));
}

void MidiCntrState::addHostPitchBend (int channelNumber, int value)
{
    if (isMidiChannel (channelNumber))
        queueForHost (juce::MidiMessage::pitchWheel (channelNumber, juce::jlimit (0, 16383, value)));
}

void MidiCntrState::addHostChannelPressure (int channelNumber, int pressure)
{
    if (isMidiChannel (channelNumber))
        queueForHost (juce::MidiMessage::channelPressureChange (channelNumber, juce::jlimit (0, 127, pressure)));
}

void MidiCntrState::addHostAftertouch (int channelNumber, int note, int pressure)
{
    if (isMidiChannel (channelNumber) && isMidiDataByte (note))
        queueForHost (juce::MidiMessage::aftertouchChange (channelNumber, note, juce::jlimit (0, 127, pressure)));
}

//==================================================================================================
void MidiCntrState::openPorts()
{
    midiOut = std::make_unique<MIDI_OUT_Control>();
    midiIn = std::make_unique<MIDI_IN_Control>();

    const int synthInput = settingAsInt (1);
    const int synthOutput = settingAsInt (2);

    midiIn->openPort (synthInput);

    kbcIn = std::make_unique<MIDI_KBC_Control> (midiOut.get());
    const int keyboardInput = settingAsInt (3);

    // One device cannot be both: the synthesizer's own input wins.
    if (keyboardInput > 0 && keyboardInput == synthInput)
        settings.set (3, "0");
    else
        kbcIn->openPort (keyboardInput);

    midiOut->openPort (synthOutput);

    clockSend = settingAsInt (44) == 1;
    thruInToHost = settingAsInt (47) == 1;
    thruKbcToHost = settingAsInt (46) == 1;
    thruHostMonitor = false;
    thruHostToOut = true;

    midiIn->addChangeListener (this);
    kbcIn->addChangeListener (this);

    initLatency();
}

//==================================================================================================
juce::String MidiCntrState::versionText() { return "1.4.4"; }
juce::String MidiCntrState::settingsFileName() { return "mphcfgx4.dat"; }
juce::String MidiCntrState::bankFileName() { return "data_X4m.mph"; }

juce::File MidiCntrState::settingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getSiblingFile ("VornSettings");
}

juce::File MidiCntrState::settingsFile()
{
    return settingsFolder().getChildFile (settingsFileName());
}

void MidiCntrState::readWriteSettings (int mode)
{
    if (mode != 0)
    {
        settingsStore.write (settings, EntryFileStore::Write::always);
        return;
    }

    const auto loaded = settingsStore.load (versionText());
    settings = loaded.entries;

    if (loaded.invalid)
        settingsInvalid = true;
}

void MidiCntrState::setDefaultSettings()
{
    settings = SettingsFileStore::defaults (versionText());
}

juce::String MidiCntrState::formatSettings (const juce::StringArray& entries)
{
    return SettingsFileStore::format (entries);
}

juce::StringArray MidiCntrState::parseSettings (const juce::String& text)
{
    return SettingsFileStore::parse (text);
}

juce::String MidiCntrState::readSettingsText (const juce::File& file)
{
    return SettingsFileStore::readText (file);
}

bool MidiCntrState::writeTextFile (const juce::File& file, const juce::String& text)
{
    const auto bytes = SettingsFileStore::bytesOf (text);
    return SafeFileWriter::replaceContents (file, bytes.getData(), bytes.getSize());
}

void MidiCntrState::initLatency()
{
    if (settingAsInt (10) != latencyMarker)
    {
        settings.set (10, juce::String (latencyMarker));

        for (int i = 11; i <= 16; ++i)
            settings.set (i, "0");

        settings.set (17, "402");
        settings.set (18, "0");
    }

    juce::Array<int> delays;

    for (const int entry : { 11, 12, 13, 14, 15, 16, 18 })
        delays.add (settingAsInt (entry));

    replaceLatencies (0, delays);
}

void MidiCntrState::setLatency (int mode, const juce::Array<int>& delays)
{
    replaceLatencies (mode, delays);

    settings.set (10, juce::String (latencyMarker));

    for (int i = 0; i < 6; ++i)
        settings.set (11 + i, juce::String (delays[i]));

    settings.set (17, juce::String (mode));
    settings.set (18, juce::String (delays[6]));
}

void MidiCntrState::replaceLatencies (int mode, juce::Array<int> delays)
{
    // The copy is made before the lock and the old array is freed after it: readers on the
    // audio thread never wait for an allocation.
    {
        const juce::SpinLock::ScopedLockType sl (latencyLock);
        latencyMode = mode;
        latencies.swapWith (delays);
    }
}

int MidiCntrState::settingAsInt (int index) const
{
    const auto text = settings[index];
    const bool negative = text.startsWithChar ('-');
    const auto digits = text.substring (negative ? 1 : 0).initialSectionContainingOnly ("0123456789");

    if (digits.isEmpty())
        return 0;

    const int value = digits.substring (0, 9).getIntValue();   // nine digits cannot overflow
    return negative ? -value : value;
}

int MidiCntrState::currentDelayMs() const
{
    const juce::SpinLock::ScopedLockType sl (latencyLock);

    if (latencyMode >= 100)
        return 0;

    return latencies[rateIndex.load()];
}

//==================================================================================================
juce::File MidiCntrState::bankFile()
{
    return settingsFolder().getChildFile (bankFileName());
}

juce::Array<juce::uint8> MidiCntrState::readBankFile() const
{
    return userBankStore.read();
}

juce::Array<juce::uint8> MidiCntrState::buildBankFileImage() const
{
    std::array<juce::Array<juce::uint8>, userBankCount> userBanks;

    for (int b = 0; b < userBankCount; ++b)
        userBanks[(size_t) b] = banks[(size_t) b]->getBankData();

    return UserBankFileStore::imageOf (userBanks);
}

juce::MemoryBlock MidiCntrState::textToBlock (const juce::String& text)
{
    juce::MemoryOutputStream block;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        block.writeByte ((char) *p);

    return block.getMemoryBlock();
}

juce::MemoryBlock MidiCntrState::bytesToBlock (const juce::Array<juce::uint8>& bytes)
{
    return { bytes.getRawDataPointer(), (size_t) bytes.size() };
}

void MidiCntrState::loadUserBanks()
{
    const auto image = userBankStore.load();
    const bool fromFile = image.size() > 1000;

    for (int b = 0; b < userBankCount; ++b)
    {
        // A bank whose slot the file does not hold whole gets its factory bank: a newly made
        // bank has no programs at all.
        const bool slotComplete = image.size() >= UserBankFileStore::openingSize + Bank_Program::bankSize * (b + 1);

        if (fromFile && slotComplete)
            banks[(size_t) b]->loadBankFromFileImage (b, image);
        else
            banks[(size_t) b]->loadFactoryBank (factoryBankOf[b]);
    }

    userBankStore.track (buildBankFileImage());
}

bool MidiCntrState::writeUserBankFile()
{
    return userBankStore.write (buildBankFileImage(), EntryFileStore::Write::changesOrCreate);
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
