/*
 * Carries parameter values, program selections, notes and dumps between the synthesizer, the host,
 * the banks and the editor. Outgoing values become timed NRPN changes on the output; incoming
 * SysEx and short codes are drained from the port queues and dispatched by kind. What arrives
 * updates the selection, the banks or the edit buffer, or goes to the host, and the editor learns
 * of it through posted events. Paths that take a value from the synthesizer do not send it back,
 * which keeps the two sides from echoing each other.
 */
#include "SynthLink.h"

#include "core/files/SettingsEntry.h"
#include "core/ports/MIDI_IN_Control.h"
#include "core/ports/MIDI_KBC_Control.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "core/protocol/MidiCode.h"
#include "core/protocol/SysExFrame.h"

namespace
{
constexpr int modulationController = 1;
}

// Everything but the poster is held by reference, so those parts must outlive this object.
SynthLink::SynthLink (ControllerSettings& settingsPart, SynthPorts& portsPart, BankSet& banks,
                      HostMidiRouter& routing, HostRelays& hostRelays, const EditorPreferences& prefs,
                      const ParameterTables& parameterTables, EventPoster poster)
    : controllerSettings (settingsPart),
      ports (portsPart),
      bankSet (banks),
      hostRouting (routing),
      relays (hostRelays),
      editorPrefs (prefs),
      tables (parameterTables),
      postEvent (std::move (poster))
{
}

//==================================================================================================
void SynthLink::changeParameter (int index, int value, bool send, bool relayToHost, bool post)
{
    // A value takes one of two ways: relayed to the host, or written straight into the edit
    // buffer. The byte index may run to 255, while the sending below has its own bound because it
    // looks the index up in the parameter tables.
    if (relayToHost)
        relays.relayParameter (index, value);
    else if (juce::isPositiveAndBelow (index, 256))
        bankSet.workingBank->setEditBufferByte (index, value);

    if (send && juce::isPositiveAndBelow (index, ParameterTables::slots))
    {
        // A relayed value is not in the edit buffer yet: nothing to read back.
        if (relayToHost)
            sendNrpn (tables.nrpnOfIndex[index], value, 0);
        else
            sendParameterByte (index, value, 0);
    }

    if (post)
        postParameter (index, value);
}

void SynthLink::setParameterFromHost (int index, int value)
{
    // The byte must be written before sendParameterByte() runs. That method reads it back, and
    // would otherwise find the old byte and send it after the new value, undoing the change on the
    // synthesizer.
    if (juce::isPositiveAndBelow (index, 256))
        bankSet.workingBank->setEditBufferByte (index, value);

    // Host changes carry the ports' current delay, whereas changes made through changeParameter()
    // are due at once.
    if (juce::isPositiveAndBelow (index, ParameterTables::slots))
        sendParameterByte (index, value, ports.currentDelayMs());

    postParameter (index, value);
}

void SynthLink::postParameter (int index, int value)
{
    postEvent (MidiCode::event (MidiCode::eventParameter, index, value));
}

void SynthLink::sendNrpn (int nrpn, int value, int delayMs)
{
    auto* out = ports.midiOut.get();

    // Without an open output the value is dropped, not kept for later; the edit buffer still holds
    // whatever the caller wrote there.
    if (out == nullptr || ! out->isOpen)
        return;

    // The output's wire trims the form against what went before it on the wire, and paces it
    // to what the cable carries.
    ParameterChange change;
    // The stored channel is forced into 1 to 16, so a 0 goes out on channel 1. Number and value
    // are cut to the 14 bits an NRPN form can carry, 0 to 16383.
    change.channel = juce::jlimit (1, 16, ports.channel.load());
    change.nrpn = nrpn & 0x3FFF;
    change.value = value & 0x3FFF;
    change.dueMs = SharedMidiOutput::nowMs() + juce::jmax (0, delayMs);
    out->sendParameter (change);
}

void SynthLink::sendParameterByte (int index, int value, int delayMs)
{
    // The comparison after the first send looks at the low 8 bits only, because the buffer holds
    // bytes: a value of 300 counts as unchanged if the byte reads 44.
    const int nrpn = tables.nrpnOfIndex[index];
    sendNrpn (nrpn, value, delayMs);

    // Written, offered, read back: of two threads setting this byte at once, the one whose
    // offer came last sees the other's byte if that one was written last (all of it in one
    // order), and offers it.
    if (const int now = bankSet.workingBank->getEditBufferByte (index); now != (value & 0xFF))
        sendNrpn (nrpn, now, delayMs);
}

void SynthLink::selectProgram (int bank, int program, bool send)
{
    // A slot outside the banks selects nothing; a program number past the bank would otherwise
    // load an empty record and wipe the edit buffer.
    if (! juce::isPositiveAndBelow (bank, BankSet::numberedBanks) || ! juce::isPositiveAndBelow (program, Bank_Program::programCount))
        return;

    // The stored program replaces the whole edit buffer, including edits not yet stored. Selection
    // and buffer are both in place before the reload event is posted, so whoever handles it reads
    // the new program.
    midiBank = bank;
    midiProgram = program;
    bankSet.workingBank->setEditBuffer (bankSet.bankList[bank]->getProgramData (program));
    postEvent (MidiCode::eventReloaded);

    // Callers reacting to the synthesizer pass false here, since it has already made the selection
    // itself.
    if (send)
        ports.midiOut->sendProgramSelection (ports.channel, bank, program);
}

void SynthLink::sendClockSelect (int mode)
{
    auto* out = ports.midiOut.get();

    if (out == nullptr || ! out->isOpen)
        return;

    // A global parameter: its form is always whole (the output's table knows the number).
    ParameterChange change;
    change.channel = juce::jlimit (1, 16, ports.channel.load());
    change.nrpn = NrpnForm::clockModeNrpn;
    // Only the wire sees this mode: neither the edit buffer nor the `globals` array is changed by
    // sending it.
    change.value = mode & 0x3FFF;
    change.dueMs = SharedMidiOutput::nowMs();
    out->sendParameter (change);
}

void SynthLink::playNoteOn (int channelNumber, int note, int noteVelocity)
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    // The host is served before the output is looked at, so it gets the note even when the port is
    // closed. A channel outside 1 to 16 only keeps the note off the wire, where a velocity of 200
    // would go out as 127.
    hostRouting.addNoteOn (channelNumber, note, noteVelocity);

    if (ports.midiOut->isOpen && channelNumber >= 1 && channelNumber <= 16)
        ports.midiOut->sendShortNow (juce::MidiMessage::noteOn (channelNumber, note, (juce::uint8) juce::jlimit (0, 127, noteVelocity)));
}

void SynthLink::playNoteOff (int channelNumber, int note)
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    hostRouting.addNoteOff (channelNumber, note);

    if (ports.midiOut->isOpen && channelNumber >= 1 && channelNumber <= 16)
        ports.midiOut->sendShortNow (juce::MidiMessage::noteOff (channelNumber, note, (juce::uint8) 0));
}

void SynthLink::playPitchBend (int channelNumber, int value)
{
    hostRouting.addPitchBend (channelNumber, value);

    // A bend is one 14-bit value with its centre at 8192, so it is limited to 0 to 16383 before
    // the message is built.
    if (ports.midiOut->isOpen && channelNumber >= 1 && channelNumber <= 16)
        ports.midiOut->sendShortNow (juce::MidiMessage::pitchWheel (channelNumber, juce::jlimit (0, 16383, value)));
}

void SynthLink::sendModulation (int channelNumber, int value)
{
    if (ports.midiOut != nullptr)
        ports.midiOut->sendController (channelNumber, modulationController, value);
}

//==================================================================================================
void SynthLink::handleSynthInput()
{
    auto& in = *ports.midiIn;

    // SysEx is emptied completely before the short codes are looked at. A dump waiting here is
    // therefore applied first, even if a program change in the other queue arrived before it.
    for (auto message = in.takeSysEx(); ! message.isEmpty(); message = in.takeSysEx())
        handleSysEx (message);

    const auto codes = in.takeQueue();
    // Read once for the whole batch, so its codes all take the same route even if the setting
    // changes meanwhile.
    const bool thru = hostRouting.thruInToHost;

    for (const auto code : codes)
    {
        if (thru)
            handleSynthInputThru (code);
        else
            handleSynthCode (code);
    }
}

void SynthLink::handleSynthCode (juce::uint32 code)
{
    // The data is one 14-bit number. For controllers the upper seven bits are the number and the
    // lower seven the value: controller 98 with value 5 is 98 * 128 + 5 = 12549, and 12549 >> 7
    // gives 98 again. A pitch bend uses all 14 bits, a program change the lower seven.
    const int data = MidiCode::packedData (code);

    switch (MidiCode::packedKind (code))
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

void SynthLink::handleSynthController (int number, int value, juce::uint32 code)
{
    // The NRPN reader is offered every controller that gets here, before the switch, because it
    // collects a form over several messages. It reports true only when a value is complete.
    if (nrpnIn.take (number, value))
        receiveNrpnValue();

    switch (number)
    {
        case NrpnForm::bankMsbController:
            lastController = NrpnForm::bankMsbController;
            break;

        case 1:
            postEvent (code);
            break;

        case NrpnForm::bankLsbController:
            // A bank select counts only right after a controller 0, as the synthesizer sends it.
            if (lastController == NrpnForm::bankMsbController && value < BankSet::numberedBanks)
            {
                // The current program number is kept, so bank 2 arriving while program 5 is
                // selected loads program 5 of bank 2 at once. A program change that follows loads
                // again from the new bank.
                midiBank = value;
                selectProgram (value, midiProgram, false);
            }

            // Uses up the preceding controller 0: a second bank number without a new 0 before it
            // is ignored.
            lastController = NrpnForm::bankLsbController;
            break;

        default:
            break;
    }
}

void SynthLink::receiveNrpnValue()
{
    const int number = nrpnIn.rxNrpn;
    const int value = nrpnIn.rxValue;

    // Numbers and values beyond 8 bits are no program parameter (the synthesizer's global
    // settings, or the registers' "nothing selected" state of 255): reduced to 8 bits they would
    // change an unrelated parameter, so they are not taken.
    if (number > 255 || value > 255)
        return;

    const int index = tables.indexForNrpn (number);
    // Opened before the value is relayed, so that the host receives the change inside a gesture.
    relays.beginSynthGesture (index);

    // The host sees at most 1, so a value above the slot's maximum cannot make the round trip
    // through it: the byte keeps the value now, and the host's answer of 1 changes nothing and
    // sends nothing back.
    if (juce::isPositiveAndBelow (index, ParameterTables::slots) && value > tables.maximum[index])
    {
        bankSet.workingBank->setEditBufferByte (index, value);
        postParameter (index, value);
    }

    // Relayed to the host only: the synthesizer already has the value, so it is not sent, and no
    // parameter event is posted from this call.
    changeParameter (index, value, false, true, false);
}

void SynthLink::handleSynthInputThru (juce::uint32 code)
{
    const int channelNumber = MidiCode::packedChannel (code);
    const int data = MidiCode::packedData (code);
    const int first = data >> 7;
    const int second = data & 0x7F;

    switch (MidiCode::packedKind (code))
    {
        case 0x90: hostRouting.addNoteOn (channelNumber, first, second); postEvent (code); break;
        case 0x80: hostRouting.addNoteOff (channelNumber, data & 0x7F); postEvent (code); break;
        case 0xE0: hostRouting.addPitchBend (channelNumber, data); postEvent (code); break;
        case 0xA0: hostRouting.addAftertouch (channelNumber, first, second); break;
        case 0xD0: hostRouting.addChannelPressure (channelNumber, data & 0x7F); break;
        // A program change is not passed to the host even with pass-through on; it moves the
        // plug-in's own selection.
        case 0xC0: handleSynthCode (code); break;

        case 0xB0:
            if (first == 1)
            {
                hostRouting.addController (channelNumber, 1, second);
                postEvent (code);
            }
            else if (NrpnForm::isHeldBack (first))
            {
                // Controllers that build NRPN forms and bank selects are consumed here. The host
                // gets the resulting parameter value through the relays instead of the raw pieces.
                handleSynthController (first, second, code);
            }
            else
            {
                // Remembering the number breaks a pending bank select: once another controller has
                // been passed on after controller 0, the bank number that follows selects nothing.
                lastController = first;
                hostRouting.addController (channelNumber, first, second);
            }
            break;

        default:
            break;
    }
}

void SynthLink::handleKbcInput()
{
    const auto codes = ports.kbcIn->takeQueue();

    for (const auto code : codes)
        handleKbcCode (code);
}

void SynthLink::handleKbcCode (juce::uint32 code)
{
    const bool thru = hostRouting.thruKbcToHost;
    const int channelNumber = MidiCode::packedChannel (code);
    const int data = MidiCode::packedData (code);
    const int first = data >> 7;
    const int second = data & 0x7F;

    switch (MidiCode::packedKind (code))
    {
        case 0x90:
            // The two steps are independent. Pass-through decides only whether the host hears the
            // key; the event is posted either way, so the editor follows the keyboard regardless
            // of that setting.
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
            // Dropped with or without pass-through: the keyboard's own parameter and bank messages
            // reach neither the host nor the NRPN reader, which follows the synthesizer alone.
            if (NrpnForm::isHeldBack (first))
                break;

            if (thru)
                hostRouting.addController (channelNumber, first, second);

            if (first == 1)
                postEvent (code);
            break;

        // Other kinds, such as program changes and aftertouch from the keyboard, end here.
        default:
            break;
    }
}

//==================================================================================================
void SynthLink::sendRequest (int command, int bank, int program)
{
    if (const auto message = SysExFrame::request (command, bank, program); ! message.isEmpty())
        ports.midiOut->sendSysEx (message);
}

void SynthLink::sendProgramDump (int bank, int program, const juce::Array<juce::uint8>& record)
{
    if (ports.midiOut != nullptr)
        ports.midiOut->sendSysEx (SysExFrame::programDumpOf (bank, program, record));
}

void SynthLink::sendEditBufferDump()
{
    if (ports.midiOut != nullptr)
        ports.midiOut->sendSysEx (SysExFrame::editBufferDumpOf (bankSet.workingBank->getEditBuffer()));
}

void SynthLink::probeConnection()
{
    // No timeout runs here. A synthesizer that does not answer simply stays off line, as only
    // handleGlobalDump() sets the flag again.
    online = false;
    postEvent (MidiCode::eventOffline);
    sendRequest (SysExFrame::requestGlobals, 0, 0);
}

void SynthLink::handleSysEx (const juce::Array<juce::uint8>& message)
{
    switch (SysExFrame::commandOf (message))
    {
        case SysExFrame::programDump:
        case SysExFrame::editBufferDump: handleProgramDump (message); break;
        case SysExFrame::globalDump:     handleGlobalDump (message); break;
        default:                         break;
    }
}

void SynthLink::handleProgramDump (const juce::Array<juce::uint8>& message)
{
    const auto dump = SysExFrame::readDump (message);

    if (! dump.has_value())
        return;

    // Tested before the bulk receive, so an edit-buffer dump arriving in the middle of a transfer
    // still loads the edit buffer and does not count as one of its programs.
    if (! dump->toSlot)
    {
        bankSet.workingBank->setEditBuffer (dump->record);
        postEvent (MidiCode::eventReloaded);
        return;
    }

    // A slot that does not exist is no dump of ours; taking its program number would leave a
    // selection that later reads an empty program into the edit buffer.
    if (dump->bank >= BankSet::numberedBanks || dump->program >= Bank_Program::programCount)
        return;

    // During a transfer only the slot is filled; the selection and the edit buffer stay as they
    // are, or they would jump with every program received.
    if (bulkReceive)
    {
        storeBulkProgram (dump->bank, dump->program, dump->record);
        return;
    }

    // A single program dump also moves the selection to its slot. Slot and edit buffer receive the
    // same record, so the program starts out unedited.
    midiBank = dump->bank;
    midiProgram = dump->program;
    bankSet.bankList[midiBank]->setProgramData (midiProgram, dump->record);
    postEvent (MidiCode::eventBankChanged);
    bankSet.workingBank->setEditBuffer (dump->record);
    postEvent (MidiCode::eventReloaded);
}

void SynthLink::storeBulkProgram (int bank, int program, const juce::Array<juce::uint8>& record)
{
    bankSet.bankList[bank]->setProgramData (program, record);

    // The record is kept in any case, but without a shown transfer the chain stops: nothing more
    // is requested and no end is announced.
    if (! transferShown)
        return;

    postEvent (MidiCode::event (MidiCode::eventTransferProgress, bank, program));

    // Each stored program triggers the request for the next, so one dump paces the other. With
    // kind 7, the last program of bank 0 leads to program 0 of bank 1, and so on until the last
    // program of bank 3 ends the transfer. Any other kind ends after its own bank.
    if (program < Bank_Program::programCount - 1)
    {
        sendRequest (SysExFrame::requestProgram, bank, program + 1);
    }
    else if (transferKind == 7 && bank != 3)
    {
        sendRequest (SysExFrame::requestProgram, bank + 1, 0);
    }
    else
    {
        // The bank change is announced once, after the last program, and ahead of the finish
        // event.
        postEvent (MidiCode::eventBankChanged);
        postEvent (MidiCode::eventTransferFinished);
    }
}

void SynthLink::handleGlobalDump (const juce::Array<juce::uint8>& message)
{
    // A shorter dump than the last one leaves the later values as they were.
    const auto values = SysExFrame::readGlobals (message);

    for (int j = 0; j < values.size(); ++j)
    {
        // With five values held, a dump of three replaces the first three; a dump of seven
        // replaces five and appends two.
        if (j < globals.size())
            globals.set (j, values[j]);
        else
            globals.add (values[j]);
    }

    online = true;

    if (editorPrefs.scanMode)
    {
        // An answer during a scan settles it: the ports being tried become the configured ones.
        // They must be in the settings before readWriteSettings() is called.
        controllerSettings.settings.set (SettingsEntry::synthInput, juce::String (editorPrefs.scanInPort));
        controllerSettings.settings.set (SettingsEntry::synthOutput, juce::String (editorPrefs.scanOutPort));
        controllerSettings.readWriteSettings (1);
    }

    postEvent (MidiCode::eventOnline);
}
