#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "SimulatedMidiPort.h"
#include "core/ports/MidiDeviceSeam.h"

/** One message an output was given, with the time it was written to it. */
struct SentMidi
{
    std::vector<juce::uint8> bytes;
    double atMs = 0.0;
};

/** In-process MIDI devices for tests, installed as the ports' device seam.

    Inputs are what the plug-in listens to: deliver() hands bytes to every port that has the input
    open and started, on the calling thread (use another thread to play the MIDI input thread).
    Outputs record everything the output's wire thread writes to them, with the time, and pass
    it on to a receiver (a simulated synthesizer) at once. An output takes everything at once,
    unless a simulated port is put in front of it: then the wire paces what it writes to the
    cable, the port drops what does not fit, and only what the port took is recorded and passed
    on. What a test reads of the outputs (sentTo) is read once the outputs opened on these
    devices in this process have written what they were given. */
class VirtualMidiDevices : public MidiDeviceSeam,
                           public std::enable_shared_from_this<VirtualMidiDevices>
{
public:
    using Receiver = std::function<void (const std::vector<juce::uint8>& bytes, double atMs)>;

    /** Makes the devices and installs them for every port opened from now on. */
    static std::shared_ptr<VirtualMidiDevices> install();
    /** Back to the system's devices. */
    static void uninstall();

    /** Returns the 0-based index; ports use index + 1. */
    int addInput (const juce::String& name);
    int addOutput (const juce::String& name);

    void setOutputReceiver (int output, Receiver receiver);
    /** Puts a simulated port with a cable in front of the output, for ports opened from now on. */
    void setOutputPort (int output, std::shared_ptr<SimulatedMidiPort> port);
    std::shared_ptr<SimulatedMidiPort> outputPort (int output) const;
    /** The next openings of this device fail, as an unplugged or busy device would. */
    void setOpenFails (bool isInput, int index, bool fails);

    /** False when no port had the input open and started. */
    bool deliver (int input, const std::vector<juce::uint8>& bytes);

    /** What the output was given, once the outputs opened in this process have written what
        falls due by `dueByMs` (everything, by default). */
    std::vector<SentMidi> sentTo (int output, double dueByMs = std::numeric_limits<double>::infinity()) const;
    /** Waits until the outputs opened in this process have written what falls due by `dueByMs`. */
    bool waitForOutputs (double dueByMs = std::numeric_limits<double>::infinity()) const;
    void clearSent (int output);
    int openInputCount (int input) const;     // ports that have it open now
    int startedInputCount (int input) const;
    int openOutputCount (int output) const;
    /** The most ports that had the output open at one moment. */
    int mostOpenAtOnce (int output) const;
    int timesOpened (bool isInput, int index) const;

    juce::StringArray inputNames() override;
    juce::StringArray outputNames() override;
    std::unique_ptr<MidiInputDevice> openInput (int index, juce::MidiInputCallback* callback) override;
    std::unique_ptr<MidiOutputDevice> openOutput (int index) override;

    // Used by the device objects.
    void setStarted (int input, int listenerId, bool started);
    void closeInput (int input, int listenerId);
    void closeOutput (int output);
    /** A write of the output's wire thread; what the device tells it (a port may drop). */
    bool write (int output, const juce::uint8* bytes, int size);
    bool drainsIntoCable (int output) const;

private:
    struct Listener
    {
        int id = 0;
        juce::MidiInputCallback* callback = nullptr;
        bool started = false;
    };

    struct Input
    {
        juce::String name;
        std::vector<Listener> listeners;
        bool openFails = false;
        int opened = 0;
        std::recursive_mutex deliverLock;   // held while delivering; stop and close wait for it
    };

    struct Output
    {
        juce::String name;
        Receiver receiver;
        std::vector<SentMidi> sent;
        std::shared_ptr<SimulatedMidiPort> port;
        bool openFails = false;
        int opened = 0;
        int openNow = 0;
        int mostOpenAtOnce = 0;
    };

    Input* inputAt (int index) const;

    /** inputAt with the lists' lock taken and released: an input once added is never removed,
        and its listeners are guarded by its own deliverLock. */
    Input* inputUnderLock (int index) const;
    Output* outputAt (int index) const;

    mutable std::mutex lock;   // guards the lists and every field but the listeners
    std::vector<std::unique_ptr<Input>> inputs;
    std::vector<std::unique_ptr<Output>> outputs;
    int nextListenerId = 1;
};
