#pragma once

#include <memory>
#include <string>

class VirtualMidiDevices;

/** The figures of the synthesizer's wire, printed by the boundary benchmark:
    - how late notes and clock reach the far end of a simulated port and cable behind the real
      plug-in (through the VST host, in real time), with 0, 2, 8 and 185 parameters automated
      in every block, on an idle machine and on one kept busy by spinning threads;
    - the same in simulated time (the wire's decisions alone, an ideal machine), and the lag on
      a cable 1 % slow over ten minutes;
    - when a direct action (category, clock mode, on-screen note, program selection) and the
      host's automation reach the wire, for MIDI delays of 0, 10, 200 and 1000 ms. */
namespace WireFigures
{
struct Options
{
    double musicSeconds = 10.0;
    double slowCableMinutes = 10.0;
    /** Spinning threads for the busy machine; 0: one per core. */
    int loadThreads = 0;
};

/** Through the plug-in at `pluginPath`, whose synthesizer output is output 0 of `devices`. */
void printMusic (VirtualMidiDevices& devices, const std::string& pluginPath, const Options& options);
void printSimulated (const Options& options);
/** In this process, on virtual devices of its own. */
void printDirectActions();

/** How the plug-in's wire thread runs ("real-time, priority 80", "normal"), from the system's
    view of this process's threads; empty when there is none. */
std::string wireThreadScheduling();
/** Gives up the right to real-time threads (as a user without it has), before the plug-in is
    loaded; false when that failed. */
bool giveUpRealTimePriority();
}
