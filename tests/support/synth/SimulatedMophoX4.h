#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class VirtualMidiDevices;

/** A Mopho x4 as far as the plug-in can tell over MIDI.

    It holds four banks of 128 programs (each a distinct, deterministic record), an edit buffer
    and global parameters; answers program, edit-buffer and global requests with correctly packed
    dumps; applies received NRPN forms to its edit buffer; changes program on bank select (CC 32)
    followed by a program change; takes an edit-buffer dump into its edit buffer and a program
    dump into its memory; and records every message it received, in order. Connected to virtual
    devices, it answers what it has received once the outputs have written what they were given. Its own panel
    can turn a knob (sends the NRPN form), play notes and send dumps. It can stay silent, hold its
    answers until the test releases them, or send each dump in several pieces.

    It frames, packs and reads every message itself, on purpose without the plug-in's protocol
    code: it is the independent view of the wire that the plug-in's messages are checked
    against. */
class SimulatedMophoX4
{
public:
    static constexpr int bankCount = 4;
    static constexpr int programCount = 128;
    static constexpr int recordSize = 256;
    static constexpr int globalCount = 110;

    enum class Answering { immediately, silently, late };

    explicit SimulatedMophoX4 (int midiChannel = 1);

    /** Listens to the plug-in's output `fromPlugin` and talks into its input `toPlugin`. */
    void connect (VirtualMidiDevices& devices, int fromPlugin, int toPlugin);
    /** Or any other way out (a C device table for a plug-in in a host). */
    std::function<void (const std::vector<juce::uint8>&)> transmit;

    /** Everything the plug-in sends to the synthesizer comes in here. */
    void receive (const std::vector<juce::uint8>& bytes);

    void setAnswering (Answering mode);
    void setDumpPieces (int pieces);
    /** Sends the answers held while answering late; returns how many. */
    int releaseHeldAnswers();
    int heldAnswerCount() const;

    // The synthesizer's own panel.
    void turnKnob (int slot, int value);
    void sendNrpn (int nrpn, int value);
    void sendShort (std::vector<juce::uint8> bytes);
    void sendProgramDump (int bank, int program);
    void sendEditBufferDump();
    void sendGlobalDump();

    // Its contents.
    static std::vector<juce::uint8> makeRecord (int bank, int program);
    std::vector<juce::uint8> program (int bank, int number) const;
    std::vector<juce::uint8> editBuffer() const;
    void setGlobal (int index, int value);
    int global (int index) const;
    int currentBank() const;
    int currentProgram() const;

    // The synthesizer's own forms, written independently of the plug-in's code.
    static std::vector<juce::uint8> pack (const std::vector<juce::uint8>& record);
    static std::vector<juce::uint8> unpack (const juce::uint8* packed, int size);
    static std::vector<juce::uint8> programDump (int bank, int number, const std::vector<juce::uint8>& record);
    static std::vector<juce::uint8> editBufferDump (const std::vector<juce::uint8>& record);
    std::vector<juce::uint8> globalDump() const;
    /** The record byte an NRPN number sets, or -1 for one that is not a program parameter. */
    static int slotForNrpn (int nrpn);
    static int nrpnForSlot (int slot);

    /** Waits until nothing new has come in for `quietMs` (at most `timeoutMs`): for a plug-in in
        a host, whose output this process cannot ask. False when it never went quiet. */
    bool waitUntilQuiet (int quietMs = 100, int timeoutMs = 20000) const;

    /** Every message received, in order. */
    std::vector<std::vector<juce::uint8>> received() const;
    /** Only the SysEx messages received. */
    std::vector<std::vector<juce::uint8>> receivedSysEx() const;
    /** Only the controller messages received, as (controller, value) pairs. */
    std::vector<std::pair<int, int>> receivedControllers() const;
    void clearReceived();

private:
    void answer (std::vector<juce::uint8> message);
    void send (const std::vector<juce::uint8>& message);
    void handleSysEx (const std::vector<juce::uint8>& message);
    void handleController (int controller, int value);
    void takeDump (const std::vector<juce::uint8>& message);
    /** Lets the outputs write what they were given before the state is read. */
    void settle() const;

    const int channel;
    const VirtualMidiDevices* devices = nullptr;
    mutable std::recursive_mutex lock;
    std::vector<std::vector<juce::uint8>> banks;   // bank * 128 + program
    std::vector<juce::uint8> edit;
    std::vector<int> globals;
    std::vector<std::vector<juce::uint8>> log;
    std::deque<std::vector<juce::uint8>> held;
    Answering answering = Answering::immediately;
    int pieces = 1;
    /** A SysEx arriving in pieces, until its F7. */
    std::vector<juce::uint8> collecting;
    int bankSelected = 0;
    int programSelected = 0;
    int nrpnMsb = 127, nrpnLsb = 127, valueMsb = 0;
};
