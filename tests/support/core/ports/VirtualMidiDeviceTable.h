#pragma once

#include <memory>
#include <string>

#include "VirtualMidiDevices.h"
#include "core/ports/QuorixMidiDeviceTable.h"

/** Virtual devices handed to the real plug-in binary as its plain C device table, so a test
    can drive the binary in a VST host with a simulated synthesizer. Only bytes cross over:
    the plug-in has its own copy of the framework.

    Destroy the host (and so the plug-in instance) before this object. */
class VirtualMidiDeviceTable
{
public:
    explicit VirtualMidiDeviceTable (std::shared_ptr<VirtualMidiDevices> devices);
    ~VirtualMidiDeviceTable();

    VirtualMidiDeviceTable (const VirtualMidiDeviceTable&) = delete;
    VirtualMidiDeviceTable& operator= (const VirtualMidiDeviceTable&) = delete;

    const QuorixMidiDeviceTable& table() const { return cTable; }

    /** Loads the plug-in library (it stays loaded while this object lives) and hands it the
        table. Call it before the host creates the plug-in instance. */
    bool installInto (const std::string& pluginPath);

private:
    static int inputCount (void* context);
    static int outputCount (void* context);
    static int inputName (void* context, int index, char* buffer, int bufferSize);
    static int outputName (void* context, int index, char* buffer, int bufferSize);
    static void* openInput (void* context, int index, QuorixMidiReceiver receiver, void* receiverContext);
    static void startInput (void* context, void* input);
    static void stopInput (void* context, void* input);
    static void closeInput (void* context, void* input);
    static void* openOutput (void* context, int index);
    static void sendOutput (void* context, void* output, const unsigned char* bytes, int count, double timeMs);
    static void closeOutput (void* context, void* output);
    static int copyName (const juce::String& name, char* buffer, int bufferSize);

    std::shared_ptr<VirtualMidiDevices> devices;
    QuorixMidiDeviceTable cTable {};
    void* library = nullptr;
};
