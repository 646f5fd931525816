#include "MidiCntrState.h"

#include "MIDI_IN_Control.h"
#include "MIDI_KBC_Control.h"
#include "MIDI_OUT_Control.h"

void MidiCntrState::changeParameter (int index, int value, bool send, bool relayToHost, bool post)
{
    if (relayToHost)
        relays.relayParameter (index, value);
    else if (juce::isPositiveAndBelow (index, 256))
        banks.workingBank->setEditBufferByte (index, value);

    if (send && juce::isPositiveAndBelow (index, parameterSlots))
    {
        // A relayed value is not in the edit buffer yet: nothing to read back.
        if (relayToHost)
            sendNrpn (nrpnOfIndex[index], value, 0, 0.0);
        else
            sendParameterByte (index, value, 0);
    }

    if (post)
        postEvent (eventParameter + (juce::uint32) (((index & 0xFF) << 8) + (value & 0xFF)));
}

void MidiCntrState::setParameterFromHost (int index, int value)
{
    if (juce::isPositiveAndBelow (index, 256))
        banks.workingBank->setEditBufferByte (index, value);

    if (juce::isPositiveAndBelow (index, parameterSlots))
        sendParameterByte (index, value, ports.currentDelayMs());

    postEvent (eventParameter + (juce::uint32) (((index & 0xFF) << 8) + (value & 0xFF)));
}

void MidiCntrState::sendNrpn (int nrpn, int value, int delayMs, double)
{
    if (ports.midiOut == nullptr || ! ports.midiOut->isOpen)
        return;

    // The output's wire trims the form against what went before it on the wire, and paces it
    // to what the cable carries.
    ParameterChange change;
    change.channel = juce::jlimit (1, 16, ports.channel.load());
    change.nrpn = nrpn & 0x3FFF;
    change.value = value & 0x3FFF;
    change.dueMs = SharedMidiOutput::nowMs() + juce::jmax (0, delayMs);
    ports.midiOut->sendParameter (change);
}

void MidiCntrState::sendParameterByte (int index, int value, int delayMs)
{
    sendNrpn (nrpnOfIndex[index], value, delayMs, ports.sampleRate.load());

    // Written, offered, read back: of two threads setting this byte at once, the one whose
    // offer came last sees the other's byte if that one was written last (all of it in one
    // order), and offers it.
    if (const int now = banks.workingBank->getEditBufferByte (index); now != (value & 0xFF))
        sendNrpn (nrpnOfIndex[index], now, delayMs, ports.sampleRate.load());
}

void MidiCntrState::selectProgram (int bank, int program, bool send)
{
    // A slot outside the banks selects nothing; a program number past the bank would otherwise
    // load an empty record and wipe the edit buffer.
    if (! juce::isPositiveAndBelow (bank, numberedBanks) || ! juce::isPositiveAndBelow (program, Bank_Program::programCount))
        return;

    midiBank = bank;
    midiProgram = program;
    banks.workingBank->setEditBuffer (banks.bankList[bank]->getProgramData (program));
    postEvent (eventReloaded);

    if (send)
        ports.midiOut->sendProgramSelection (ports.channel, bank, program);
}

void MidiCntrState::sendClockSelect (int mode)
{
    if (ports.midiOut == nullptr || ! ports.midiOut->isOpen)
        return;

    // A global parameter: its form is always whole (the output's table knows the number).
    ParameterChange change;
    change.channel = juce::jlimit (1, 16, ports.channel.load());
    change.nrpn = ParameterTable::clockModeNrpn;
    change.value = mode & 0x3FFF;
    change.dueMs = SharedMidiOutput::nowMs();
    ports.midiOut->sendParameter (change);
}

void MidiCntrState::playNoteOn (int channelNumber, int note, int noteVelocity)
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    hostRouting.addNoteOn (channelNumber, note, noteVelocity);

    if (ports.midiOut->isOpen && channelNumber >= 1 && channelNumber <= 16)
        ports.midiOut->sendShortNow (juce::MidiMessage::noteOn (channelNumber, note, (juce::uint8) juce::jlimit (0, 127, noteVelocity)));
}

void MidiCntrState::playNoteOff (int channelNumber, int note)
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    hostRouting.addNoteOff (channelNumber, note);

    if (ports.midiOut->isOpen && channelNumber >= 1 && channelNumber <= 16)
        ports.midiOut->sendShortNow (juce::MidiMessage::noteOff (channelNumber, note, (juce::uint8) 0));
}

void MidiCntrState::playPitchBend (int channelNumber, int value)
{
    hostRouting.addPitchBend (channelNumber, value);

    if (ports.midiOut->isOpen && channelNumber >= 1 && channelNumber <= 16)
        ports.midiOut->sendShortNow (juce::MidiMessage::pitchWheel (channelNumber, juce::jlimit (0, 16383, value)));
}

void MidiCntrState::handleSynthInput()
{
    for (auto message = ports.midiIn->takeSysEx(); ! message.isEmpty(); message = ports.midiIn->takeSysEx())
        handleSysEx (message);

    const auto codes = ports.midiIn->takeQueue();
    const bool thru = hostRouting.thruInToHost;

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
    relays.beginSynthGesture (index);

    // The host sees at most 1, so a value above the slot's maximum cannot make the round trip
    // through it: the byte keeps the value now, and the host's answer of 1 changes nothing and
    // sends nothing back.
    if (juce::isPositiveAndBelow (index, parameterSlots) && rxValue > maximumOf (index))
    {
        banks.workingBank->setEditBufferByte (index, rxValue);
        postEvent (eventParameter + (juce::uint32) (((index & 0xFF) << 8) + rxValue));
    }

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
        case 0x90: hostRouting.addNoteOn (channelNumber, first, second); postEvent (code); break;
        case 0x80: hostRouting.addNoteOff (channelNumber, data & 0x7F); postEvent (code); break;
        case 0xE0: hostRouting.addPitchBend (channelNumber, data); postEvent (code); break;
        case 0xA0: hostRouting.addAftertouch (channelNumber, first, second); break;
        case 0xD0: hostRouting.addChannelPressure (channelNumber, data & 0x7F); break;
        case 0xC0: handleSynthCode (code); break;

        case 0xB0:
            if (first == 1)
            {
                hostRouting.addController (channelNumber, 1, second);
                postEvent (code);
            }
            else if (isNrpnOrBankController (first))
            {
                handleSynthController (first, second, code);
            }
            else
            {
                lastController = (juce::uint8) first;
                hostRouting.addController (channelNumber, first, second);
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
    const auto codes = ports.kbcIn->takeQueue();

    for (const auto code : codes)
        handleKbcCode (code);
}

void MidiCntrState::handleKbcCode (juce::uint32 code)
{
    const bool thru = hostRouting.thruKbcToHost;
    const int channelNumber = packedChannel (code);
    const int data = packedData (code);
    const int first = data >> 7;
    const int second = data & 0x7F;

    switch (packedKind (code))
    {
        case 0x90:
            if (thru)
                hostRouting.addNoteOn (channelNumber, first, second);

            postEvent (code);
            break;

        case 0x80:
            if (thru)
                hostRouting.addNoteOff (channelNumber, data & 0x7F);

            postEvent (code);
            break;

        case 0xE0:
            if (thru)
                hostRouting.addPitchBend (channelNumber, data);

            postEvent (code);
            break;

        case 0xB0:
            if (isNrpnOrBankController (first))
                break;

            if (thru)
                hostRouting.addController (channelNumber, first, second);

            if (first == 1)
                postEvent (code);
            break;

        default:
            break;
    }
}
