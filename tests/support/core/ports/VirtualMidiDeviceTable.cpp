/*
 * Exposes the virtual devices as C function pointers with opaque handles and passes that table to
 * a plug-in library loaded at run time. The functions are static, so the context pointer in the
 * table leads them back to the devices. Opening hands the caller a heap object as its handle,
 * which the start, stop and send functions cast back and the matching close function deletes.
 * Incoming messages take the opposite way, from the virtual device through the handle to the
 * plug-in's receiver function.
 */
#include "VirtualMidiDeviceTable.h"

#include "tests/support/common/AllocationCounter.h"

#include <dlfcn.h>

namespace
{
/** One input opened through the table: the virtual device calls it; it passes the bytes on. */
class TableInput : public juce::MidiInputCallback
{
public:
    TableInput (QuorixMidiReceiver r, void* rc) : receiver (r), receiverContext (rc) {}

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        receiver (receiverContext, message.getRawData(), message.getRawDataSize());
    }

    // Its destructor takes this callback off the input's listener list, so deleting the handle
    // also ends the deliveries to it.
    std::unique_ptr<MidiInputDevice> device;

private:
    QuorixMidiReceiver receiver;
    void* receiverContext;
};

struct TableOutput
{
    std::unique_ptr<MidiOutputDevice> device;
};

VirtualMidiDevices& devicesOf (void* context)
{
    // The context was stored as exactly this pointer type; storing a base class pointer instead
    // would make the cast wrong.
    return *static_cast<VirtualMidiDevices*> (context);
}
}

VirtualMidiDeviceTable::VirtualMidiDeviceTable (std::shared_ptr<VirtualMidiDevices> virtualDevices)
    : devices (std::move (virtualDevices))
{
    cTable.version = QUORIX_MIDI_DEVICE_TABLE_VERSION;
    // A raw pointer, kept valid by the shared_ptr member for as long as this object lives.
    cTable.context = devices.get();
    cTable.inputCount = &inputCount;
    cTable.outputCount = &outputCount;
    cTable.inputName = &inputName;
    cTable.outputName = &outputName;
    cTable.openInput = &openInput;
    cTable.startInput = &startInput;
    cTable.stopInput = &stopInput;
    cTable.closeInput = &closeInput;
    cTable.openOutput = &openOutput;
    cTable.sendOutput = &sendOutput;
    cTable.closeOutput = &closeOutput;
}

// The library is given a null table while the old one and its devices still exist, because members
// are destroyed only after this body. Closing the library comes last, since the entry point lives
// inside it.
VirtualMidiDeviceTable::~VirtualMidiDeviceTable()
{
    if (library == nullptr)
        return;

    using UseDevices = void (*) (const QuorixMidiDeviceTable*);

    if (auto use = reinterpret_cast<UseDevices> (dlsym (library, "quorixUseMidiDevices")))
        use (nullptr);

    dlclose (library);
}

bool VirtualMidiDeviceTable::installInto (const std::string& pluginPath)
{
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test;
    // RTLD_LOCAL keeps the library's symbols from being used to resolve those of libraries loaded
    // later.
    library = dlopen (pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        return false;

    using UseDevices = void (*) (const QuorixMidiDeviceTable*);
    auto use = reinterpret_cast<UseDevices> (dlsym (library, "quorixUseMidiDevices"));

    // The library stays open on this path too, and the destructor closes it.
    if (use == nullptr)
        return false;

    use (&cTable);
    return true;
}

int VirtualMidiDeviceTable::copyName (const juce::String& name, char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return 0;

    // The size includes the terminating zero, so a name that is too long is cut to fit and still
    // reported as success.
    name.copyToUTF8 (buffer, (size_t) bufferSize);
    return 1;
}

int VirtualMidiDeviceTable::inputCount (void* context)
{
    return devicesOf (context).inputNames().size();
}

int VirtualMidiDeviceTable::outputCount (void* context)
{
    return devicesOf (context).outputNames().size();
}

int VirtualMidiDeviceTable::inputName (void* context, int index, char* buffer, int bufferSize)
{
    const auto names = devicesOf (context).inputNames();
    return juce::isPositiveAndBelow (index, names.size()) ? copyName (names[index], buffer, bufferSize) : 0;
}

int VirtualMidiDeviceTable::outputName (void* context, int index, char* buffer, int bufferSize)
{
    const auto names = devicesOf (context).outputNames();
    return juce::isPositiveAndBelow (index, names.size()) ? copyName (names[index], buffer, bufferSize) : 0;
}

void* VirtualMidiDeviceTable::openInput (void* context, int index, QuorixMidiReceiver receiver, void* receiverContext)
{
    // The object has to exist before the device is opened, because its address is the callback
    // being registered. If opening fails, the unique_ptr frees it and the caller gets null;
    // otherwise ownership passes to the caller until closeInput.
    auto input = std::make_unique<TableInput> (receiver, receiverContext);
    input->device = devicesOf (context).openInput (index, input.get());
    return input->device != nullptr ? input.release() : nullptr;
}

void VirtualMidiDeviceTable::startInput (void*, void* input)
{
    static_cast<TableInput*> (input)->device->start();
}

void VirtualMidiDeviceTable::stopInput (void*, void* input)
{
    static_cast<TableInput*> (input)->device->stop();
}

void VirtualMidiDeviceTable::closeInput (void*, void* input)
{
    delete static_cast<TableInput*> (input);
}

// Ownership works as in openInput: null on failure, otherwise a handle that must come back through
// closeOutput.
void* VirtualMidiDeviceTable::openOutput (void* context, int index)
{
    auto output = std::make_unique<TableOutput>();
    output->device = devicesOf (context).openOutput (index);
    return output->device != nullptr ? output.release() : nullptr;
}

void VirtualMidiDeviceTable::sendOutput (void*, void* output, const unsigned char* bytes, int count, double)
{
    if (bytes == nullptr || count <= 0)
        return;

    // What the simulated device allocates to record the message is the device's, not the
    // plug-in's.
    const AllocationCounter::Paused devicesOwnWork;
    // The result is not passed on, so even a drop that the simulated port reports stays unknown to
    // the plug-in. The caller's time is ignored as well; the devices stamp the message with their
    // own clock.
    static_cast<TableOutput*> (output)->device->writeNow (bytes, count);
}

void VirtualMidiDeviceTable::closeOutput (void*, void* output)
{
    delete static_cast<TableOutput*> (output);
}
