/*
 * Plays the synthesizer's side of a MIDI connection. Incoming bytes enter through receive, which
 * joins SysEx pieces, logs each message and passes it on to change the programs, edit buffer or
 * globals, or to build a reply. Replies go through answer, which may drop or hold them, and then
 * send, which may split them; the panel methods go straight to send. One recursive lock guards the
 * state, and the methods that read it for a test first wait for the outputs, before they take the
 * lock.
 */
#include "SimulatedMophoX4.h"

#include "tests/support/common/MessagePump.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"

namespace
{
// The synthesizer's NRPN numbers of program bytes 0 to 110; bytes from 111 on use their own.
// Two pairs of bytes share a number: 99 and 105 (94), 100 and 106 (101); the later one is
// the one the synthesizer sets.
const int nrpnOfByte[111] = {
    0, 1, 2, 3, 4, 114, 5, 6, 7, 8, 9, 115, 10, 11, 12, 93, 13, 14, 116, 110,
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32, 33, 34, 35, 36,
    28, 29, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
    55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 98, 65, 66, 67, 68, 69, 70, 71, 72, 73,
    74, 75, 76, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 95, 96, 99, 111, 112, 113, 94,
    101, 91, 92, 97, 100, 94, 101, 77, 78, 79, 80
};

constexpr int clockModeNrpn = 388;
constexpr int clockModeGlobal = 3;
}

SimulatedMophoX4::SimulatedMophoX4 (int midiChannel) : channel (midiChannel)
{
    // The loop order fixes the flat index: bank 1, program 2 lies at 1 * 128 + 2 = 130. Each place
    // that looks up a program relies on it.
    for (int b = 0; b < bankCount; ++b)
        for (int p = 0; p < programCount; ++p)
            banks.push_back (makeRecord (b, p));

    // Matches the bank and program selected at the start, both 0.
    edit = banks[0];

    // 5 and 128 share no factor, so these 110 values all differ before the two below are set, and
    // a global read from the wrong index shows.
    for (int g = 0; g < globalCount; ++g)
        globals.push_back ((g * 5 + 3) % 128);

    globals[4] = 1;   // MIDI channel
    globals[clockModeGlobal] = 0;
}

// The receiver and transmit keep plain references to this object and the devices, so both must
// live as long as messages can flow. Setting devices is also what makes settle wait; without it,
// settle returns at once.
void SimulatedMophoX4::connect (VirtualMidiDevices& virtualDevices, int fromPlugin, int toPlugin)
{
    devices = &virtualDevices;
    virtualDevices.setOutputReceiver (fromPlugin, [this] (const std::vector<juce::uint8>& bytes, double) { receive (bytes); });
    transmit = [&virtualDevices, toPlugin] (const std::vector<juce::uint8>& bytes) { virtualDevices.deliver (toPlugin, bytes); };
}

std::vector<juce::uint8> SimulatedMophoX4::makeRecord (int bank, int number)
{
    std::vector<juce::uint8> record ((size_t) recordSize);

    // The last term depends on both byte and program, so two programs differ by more than a
    // constant offset. Bank 1, program 2, byte 10 gives 70 + 61 + 26 + 20 = 177.
    for (int i = 0; i < recordSize; ++i)
        record[(size_t) i] = (juce::uint8) ((i * 7 + bank * 61 + number * 13 + (i * number) % 29) & 0xFF);

    const auto name = juce::String ("Sim ") + juce::String (bank + 1) + ":" + juce::String (number + 1).paddedLeft ('0', 3);

    // The name takes bytes 184 to 199, filled up with spaces: bank 0, program 4 is "Sim 1:005" and
    // seven spaces.
    for (int i = 0; i < 16; ++i)
        record[(size_t) (184 + i)] = (juce::uint8) (i < name.length() ? name[i] : ' ');

    return record;
}

// SysEx data bytes carry 7 bits, so each group of up to seven bytes is led by a header whose bit k
// is the top bit of byte k: 81 02 90 (hex) becomes 05 01 02 10. A record makes 36 full groups and
// one of four bytes, 37 headers + 256 = 293 bytes.
std::vector<juce::uint8> SimulatedMophoX4::pack (const std::vector<juce::uint8>& record)
{
    std::vector<juce::uint8> packed;

    for (int start = 0; start < recordSize; start += 7)
    {
        const int count = std::min (7, recordSize - start);
        juce::uint8 header = 0;

        for (int k = 0; k < count; ++k)
            if (record[(size_t) (start + k)] & 0x80)
                header = (juce::uint8) (header | (1 << k));

        packed.push_back (header);

        for (int k = 0; k < count; ++k)
            packed.push_back ((juce::uint8) (record[(size_t) (start + k)] & 0x7F));
    }

    return packed;
}

// The reverse of pack. The inner loop also stops at the end of the input, as the last group has
// four bytes instead of seven; input that is too short leaves the rest of the record zero.
std::vector<juce::uint8> SimulatedMophoX4::unpack (const juce::uint8* packed, int size)
{
    std::vector<juce::uint8> record;

    for (int start = 0; start < size && (int) record.size() < recordSize; start += 8)
    {
        const int header = packed[start];

        for (int k = 0; k < 7 && start + 1 + k < size && (int) record.size() < recordSize; ++k)
            record.push_back ((juce::uint8) (packed[start + 1 + k] | (((header >> k) & 1) << 7)));
    }

    record.resize ((size_t) recordSize);
    return record;
}

std::vector<juce::uint8> SimulatedMophoX4::programDump (int bank, int number, const std::vector<juce::uint8>& record)
{
    std::vector<juce::uint8> dump { 0xF0, 0x01, 0x29, 0x02, (juce::uint8) bank, (juce::uint8) number };
    const auto packed = pack (record);
    dump.insert (dump.end(), packed.begin(), packed.end());
    dump.push_back (0xF7);
    return dump;
}

std::vector<juce::uint8> SimulatedMophoX4::editBufferDump (const std::vector<juce::uint8>& record)
{
    std::vector<juce::uint8> dump { 0xF0, 0x01, 0x29, 0x03 };
    const auto packed = pack (record);
    dump.insert (dump.end(), packed.begin(), packed.end());
    dump.push_back (0xF7);
    return dump;
}

// Each value goes out as two nibbles, the low one first: 100 (0x64) becomes 04 06. The lock must
// be recursive, because a request reaches this method through receive, which already holds it.
std::vector<juce::uint8> SimulatedMophoX4::globalDump() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    std::vector<juce::uint8> dump { 0xF0, 0x01, 0x29, 0x0F };

    for (const int value : globals)
    {
        dump.push_back ((juce::uint8) (value & 0x0F));
        dump.push_back ((juce::uint8) ((value >> 4) & 0x0F));
    }

    dump.push_back (0xF7);
    return dump;
}

// Searches from the end so that a shared number finds its later byte: 94 gives 105, not 99. The
// table goes first, so 114 gives 5, while numbers from 117 to 199 are their own slot.
int SimulatedMophoX4::slotForNrpn (int nrpn)
{
    for (int slot = 110; slot >= 0; --slot)
        if (nrpnOfByte[slot] == nrpn)
            return slot;

    return nrpn >= 111 && nrpn < 200 ? nrpn : -1;
}

int SimulatedMophoX4::nrpnForSlot (int slot)
{
    return slot <= 110 ? nrpnOfByte[slot] : slot;
}

void SimulatedMophoX4::receive (const std::vector<juce::uint8>& bytes)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    if (bytes.empty())
        return;

    // As MIDI 1.0 says: a SysEx may come in pieces with real-time bytes between them, which
    // leave it whole; any other status byte ends it unfinished.
    const bool realTime = bytes[0] >= 0xF8;

    // A data byte continues a SysEx only while one is open. A new F0 starts over and drops what
    // was collected.
    if (! realTime && (bytes[0] == 0xF0 || (! collecting.empty() && bytes[0] < 0x80)))
    {
        if (bytes[0] == 0xF0)
            collecting.clear();

        collecting.insert (collecting.end(), bytes.begin(), bytes.end());

        if (collecting.back() == 0xF7)
        {
            // The joined message is logged as one entry, so the log does not show how it was cut.
            // The clear makes the moved-from vector certain to be empty, which the test for an
            // open SysEx depends on.
            const auto whole = std::move (collecting);
            collecting.clear();
            log.push_back (whole);
            handleSysEx (whole);
        }

        return;
    }

    if (! realTime)
        collecting.clear();

    log.push_back (bytes);

    const int kind = bytes[0] & 0xF0;
    const bool ours = (bytes[0] & 0x0F) == channel - 1;

    // Short messages on other channels stay in the log but change nothing. The channel is 1-based,
    // the low nibble of the status byte 0-based.
    if (! ours)
        return;

    if (kind == 0xB0 && bytes.size() >= 3)
        handleController (bytes[1], bytes[2]);
    else if (kind == 0xC0 && bytes.size() >= 2)
    {
        // Loads a copy of the stored program, so earlier edits are lost. A bank select alone
        // changes no sound data; it takes effect here.
        programSelected = bytes[1];
        edit = banks[(size_t) (bankSelected * programCount + programSelected)];
    }
}

void SimulatedMophoX4::handleController (int controller, int value)
{
    switch (controller)
    {
        case 99: nrpnMsb = value; break;
        case 98: nrpnLsb = value; break;
        case 6:  valueMsb = value; break;
        case 32: if (value < bankCount) bankSelected = value; break;
        default: break;
    }

    if (controller == 38)
    {
        // Only controller 38 acts; the others just fill registers, which keep their values for
        // trimmed forms. 99 = 0, 98 = 15, 6 = 0, 38 = 100 sets byte 20 to 100. Before a number has
        // arrived the registers give 127 * 128 + 127 = 16383, which has no slot, so nothing is
        // set.
        const int nrpn = nrpnMsb * 128 + nrpnLsb;
        const int fullValue = valueMsb * 128 + value;

        if (nrpn == clockModeNrpn)
            globals[clockModeGlobal] = fullValue;
        else if (const int slot = slotForNrpn (nrpn); slot >= 0)
            edit[(size_t) slot] = (juce::uint8) fullValue;
    }
}

void SimulatedMophoX4::handleSysEx (const std::vector<juce::uint8>& message)
{
    if (message.size() < 5 || message[1] != 0x01 || message[2] != 0x29)
        return;

    const int command = message[3];

    // The length is tested before bytes 4 and 5 are used, and the ranges before they index the
    // banks. Requests that fail a test get no answer.
    if (command == 0x05 && message.size() == 7 && message[4] < bankCount && message[5] < programCount)
        answer (programDump (message[4], message[5], banks[(size_t) (message[4] * programCount + message[5])]));
    else if (command == 0x06 && message.size() == 5)
        answer (editBufferDump (edit));
    else if (command == 0x0E && message.size() == 5)
        answer (globalDump());
    else if (command == 0x02 || command == 0x03)
        takeDump (message);
}

void SimulatedMophoX4::takeDump (const std::vector<juce::uint8>& message)
{
    const bool toMemory = message[3] == 0x02;
    const size_t packedStart = toMemory ? 6 : 4;
    // 293 packed bytes and the F7: 300 in all for a program dump, 298 for an edit-buffer dump.
    // Other lengths are ignored whole, so a damaged dump changes nothing.
    const size_t expected = packedStart + 293 + 1;

    if (message.size() != expected || (toMemory && (message[4] >= bankCount || message[5] >= programCount)))
        return;

    const auto record = unpack (message.data() + packedStart, 293);

    // Storing a program leaves the edit buffer alone, even when that program is the selected one.
    if (toMemory)
        banks[(size_t) (message[4] * programCount + message[5])] = record;
    else
        edit = record;
}

bool SimulatedMophoX4::waitUntilQuiet (int quietMs, int timeoutMs) const
{
    // Counts logged messages, so a SysEx still arriving in pieces does not count until its F7.
    return waitUntilSteady ([this] { return received().size(); }, quietMs, timeoutMs);
}

// Call this before taking the lock: an output that is still writing needs the lock in receive, and
// waiting for it with the lock held could block both.
void SimulatedMophoX4::settle() const
{
    if (devices != nullptr)
        devices->waitForOutputs();
}

// Gates replies to requests only. What the panel sends bypasses it and goes out in the silent and
// late modes too.
void SimulatedMophoX4::answer (std::vector<juce::uint8> message)
{
    if (answering == Answering::silently)
        return;

    if (answering == Answering::late)
    {
        held.push_back (std::move (message));
        return;
    }

    send (message);
}

void SimulatedMophoX4::send (const std::vector<juce::uint8>& message)
{
    if (! transmit)
        return;

    const bool split = message.size() > 2 && message[0] == 0xF0 && pieces > 1;

    if (! split)
    {
        transmit (message);
        return;
    }

    // Rounded up, so there are never more pieces than asked for, but there can be fewer: 300 bytes
    // in 7 give six of 43 and one of 42, while 5 bytes in 4 give 2, 2 and 1.
    const size_t pieceSize = (message.size() + (size_t) pieces - 1) / (size_t) pieces;

    for (size_t start = 0; start < message.size(); start += pieceSize)
    {
        const auto end = std::min (message.size(), start + pieceSize);
        transmit (std::vector<juce::uint8> (message.begin() + (long) start, message.begin() + (long) end));
    }
}

void SimulatedMophoX4::setAnswering (Answering mode)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    answering = mode;
}

void SimulatedMophoX4::setDumpPieces (int count)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    pieces = std::max (1, count);
}

int SimulatedMophoX4::releaseHeldAnswers()
{
    settle();
    std::deque<std::vector<juce::uint8>> answers;

    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        // Taken out under the lock but sent without it. A request that the plug-in makes in
        // response is held for the next call and is not in the count returned.
        answers.swap (held);
    }

    for (const auto& message : answers)
        send (message);

    return (int) answers.size();
}

int SimulatedMophoX4::heldAnswerCount() const
{
    settle();
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return (int) held.size();
}

// The edit buffer changes before the form goes out, so a dump requested in reaction to the knob
// already has the new value. The slot must be within the record.
void SimulatedMophoX4::turnKnob (int slot, int value)
{
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        edit[(size_t) slot] = (juce::uint8) value;
    }

    sendNrpn (nrpnForSlot (slot), value);
}

// Number and value are split into 7-bit halves, high half first: number 388 goes out as 3 and 4,
// value 200 as 1 and 72. The 38 comes last because it completes the value.
void SimulatedMophoX4::sendNrpn (int nrpn, int value)
{
    const auto status = (juce::uint8) (0xB0 + channel - 1);
    send ({ status, 99, (juce::uint8) ((nrpn >> 7) & 0x7F) });
    send ({ status, 98, (juce::uint8) (nrpn & 0x7F) });
    send ({ status, 6, (juce::uint8) ((value >> 7) & 0x7F) });
    send ({ status, 38, (juce::uint8) (value & 0x7F) });
}

void SimulatedMophoX4::sendShort (std::vector<juce::uint8> bytes)
{
    send (bytes);
}

void SimulatedMophoX4::sendProgramDump (int bank, int number)
{
    send (programDump (bank, number, program (bank, number)));
}

void SimulatedMophoX4::sendEditBufferDump()
{
    send (editBufferDump (editBuffer()));
}

void SimulatedMophoX4::sendGlobalDump()
{
    send (globalDump());
}

std::vector<juce::uint8> SimulatedMophoX4::program (int bank, int number) const
{
    settle();
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return banks[(size_t) (bank * programCount + number)];
}

std::vector<juce::uint8> SimulatedMophoX4::editBuffer() const
{
    settle();
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return edit;
}

// Changes the value without telling the plug-in, which learns of it from a global dump.
void SimulatedMophoX4::setGlobal (int index, int value)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    globals[(size_t) index] = value;
}

int SimulatedMophoX4::global (int index) const
{
    settle();
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return globals[(size_t) index];
}

int SimulatedMophoX4::currentBank() const
{
    settle();
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return bankSelected;
}

int SimulatedMophoX4::currentProgram() const
{
    settle();
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return programSelected;
}

std::vector<std::vector<juce::uint8>> SimulatedMophoX4::received() const
{
    settle();
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return log;
}

std::vector<std::vector<juce::uint8>> SimulatedMophoX4::receivedSysEx() const
{
    settle();
    const std::lock_guard<std::recursive_mutex> guard (lock);
    std::vector<std::vector<juce::uint8>> sysEx;

    for (const auto& message : log)
        if (! message.empty() && message[0] == 0xF0)
            sysEx.push_back (message);

    return sysEx;
}

// The channel is dropped, and controllers sent on other channels are included, as the log holds
// them too.
std::vector<std::pair<int, int>> SimulatedMophoX4::receivedControllers() const
{
    settle();
    const std::lock_guard<std::recursive_mutex> guard (lock);
    std::vector<std::pair<int, int>> controllers;

    for (const auto& message : log)
        if (message.size() >= 3 && (message[0] & 0xF0) == 0xB0)
            controllers.emplace_back (message[1], message[2]);

    return controllers;
}

// Does not wait for the outputs, unlike the readers above, so a message still being written is
// logged after the clear.
void SimulatedMophoX4::clearReceived()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    log.clear();
}
