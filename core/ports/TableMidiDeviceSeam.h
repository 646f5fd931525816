#pragma once

#include "MidiDeviceSeam.h"

/** Devices handed in from outside as a plain C table (QuorixMidiDeviceTable.h). Only bytes and
    times cross the table; messages are rebuilt on this side. */
class TableMidiDeviceSeam : public MidiDeviceSeam
{
public:
    explicit TableMidiDeviceSeam (const QuorixMidiDeviceTable& devices) : table (devices) {}

    juce::StringArray inputNames() override;
    juce::StringArray outputNames() override;
    std::unique_ptr<MidiInputDevice> openInput (int index, juce::MidiInputCallback* callback) override;
    std::unique_ptr<MidiOutputDevice> openOutput (int index) override;

private:
    juce::StringArray namesFrom (int count, int (*name) (void*, int, char*, int)) const;

    const QuorixMidiDeviceTable table;
};
