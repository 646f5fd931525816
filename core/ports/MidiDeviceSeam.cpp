#include "MidiDeviceSeam.h"

#include "JuceMidiDeviceSeam.h"
#include "TableMidiDeviceSeam.h"

#include <mutex>

namespace
{
struct InstalledSeam
{
    std::mutex mutex;
    std::shared_ptr<MidiDeviceSeam> seam;
};

InstalledSeam& installed()
{
    static InstalledSeam instance;
    return instance;
}
}

std::shared_ptr<MidiDeviceSeam> MidiDeviceSeam::current()
{
    auto& slot = installed();
    const std::lock_guard<std::mutex> guard (slot.mutex);

    if (slot.seam == nullptr)
        slot.seam = std::make_shared<JuceMidiDeviceSeam>();

    return slot.seam;
}

void MidiDeviceSeam::install (std::shared_ptr<MidiDeviceSeam> seam)
{
    auto& slot = installed();
    const std::lock_guard<std::mutex> guard (slot.mutex);
    slot.seam = std::move (seam);
}

#if ! defined (_WIN32)
// Defined here rather than beside the table seam: this file is always linked into the plug-in,
// so the export cannot be dropped with an otherwise unreferenced object.
extern "C" void quorixUseMidiDevices (const QuorixMidiDeviceTable* table)
{
    if (table == nullptr || table->version != QUORIX_MIDI_DEVICE_TABLE_VERSION)
        MidiDeviceSeam::install (nullptr);
    else
        MidiDeviceSeam::install (std::make_shared<TableMidiDeviceSeam> (*table));
}
#endif
