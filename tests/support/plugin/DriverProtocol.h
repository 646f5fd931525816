#pragma once

#include "tests/support/synth/SimulatedMophoX4.h"

#include <string>
#include <vector>

/** What a test and the plug-in process driver (tests/plugin/driver) say to each other: one line
    each way per command.

      open                            loads and opens the plug-in        -> "opened"
      store <bank> <program> <seed>   its synthesizer sends the program
                                      recordFor (seed) into that slot    -> "stored"
      close                           closes and unloads the plug-in     -> "closed"

    Any failure answers "failed". The driver's plug-in instance talks to a simulated synthesizer
    on its first input and output device. */
namespace DriverProtocol
{
inline const char* const opened = "opened";
inline const char* const stored = "stored";
inline const char* const closed = "closed";
inline const char* const failed = "failed";

/** The program a store command sends; the host sees its byte 3 as parameter 3. */
inline std::vector<juce::uint8> recordFor (int seed)
{
    auto record = SimulatedMophoX4::makeRecord (3, 40 + seed);
    record[3] = (juce::uint8) (10 + seed * 20);
    return record;
}

inline std::string storeCommand (int bank, int program, int seed)
{
    return "store " + std::to_string (bank) + " " + std::to_string (program) + " " + std::to_string (seed);
}
}
