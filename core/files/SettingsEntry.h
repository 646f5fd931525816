#pragma once

/** The entries of the settings list, by their place in the settings file. The list keeps
    entries nothing reads as well, so a file written here stays readable by older versions; only
    the entries something reads or writes are named. */
namespace SettingsEntry
{
enum : int
{
    version = 0,
    synthInput = 1,          // device numbers are 1-based; 0 or less is none
    synthOutput = 2,
    controllerInput = 3,
    editorWidth = 6,
    editorHeight = 7,
    thruHostToOut = 8,       // switches hold "1" for on
    latencyMarker = 10,      // holds the marker once the latency entries are set up
    firstLatency = 11,       // delays in ms for sample-rate indices 0 to 5
    latencyMode = 17,
    lastLatency = 18,        // the delay for sample-rate index 6
    channel = 42,
    clockSend = 44,
    thruHostMonitor = 45,
    thruKbcToHost = 46,
    thruInToHost = 47
};
}

