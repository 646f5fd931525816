#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The synthesizer's SysEx messages: the header F0 01 29 (manufacturer, device), the requests
    (a program, the edit buffer, the global parameters), the program dump to a slot and the
    edit-buffer dump, each carrying a record in its packed form, and the global-parameter dump.
    Builds them and reads received ones. Pure functions; any thread (they allocate). */
namespace SysExFrame
{
constexpr juce::uint8 manufacturer = 0x01;
constexpr juce::uint8 device = 0x29;

enum Command : juce::uint8
{
    programDump = 0x02,
    editBufferDump = 0x03,
    requestProgram = 0x05,
    requestEditBuffer = 0x06,
    requestGlobals = 0x0E,
    globalDump = 0x0F
};

/** The global parameter that holds the synthesizer's clock mode. */
constexpr int clockModeGlobal = 3;

constexpr int programDumpSize = 300;
constexpr int editBufferDumpSize = 298;

/** F0 01 29. */
juce::Array<juce::uint8> header();

/** The request `command` stands for (requestProgram for program `program` of bank `bank`,
    requestEditBuffer, requestGlobals); empty for any other command. */
juce::Array<juce::uint8> request (int command, int bank = 0, int program = 0);

/** F0 01 29 02, bank, program, the packed record (missing bytes count as 0), F7. */
juce::Array<juce::uint8> programDumpOf (int bank, int program, const juce::Array<juce::uint8>& record);

/** F0 01 29 03, the packed record, F7. */
juce::Array<juce::uint8> editBufferDumpOf (const juce::Array<juce::uint8>& record);

/** The command byte of a message from this synthesizer (device byte 29), or -1. The
    manufacturer byte is not looked at, as the synthesizer's own readers do not. */
int commandOf (const juce::Array<juce::uint8>& message);

/** True for a program or edit-buffer dump of this synthesizer, by manufacturer, device and
    command (how the output tells what a dump replaces). */
bool isDumpOf (const juce::Array<juce::uint8>& message, Command command);

/** Where a dump's packed record starts, found by its length alone (300 bytes: a program dump,
    298: an edit-buffer dump); -1 for any other length. */
int packedStartFor (int size);

/** A received program or edit-buffer dump. */
struct Dump
{
    bool toSlot = false;   // a program dump, for `bank` and `program`
    int bank = 0;
    int program = 0;
    juce::Array<juce::uint8> record;
};

/** The dump `message` carries, by its length alone; nothing for any other length. */
std::optional<Dump> readDump (const juce::Array<juce::uint8>& message);

/** The global parameters of a global-parameter dump: each byte from two nibbles, low first,
    read from byte 4 up to the F7. */
juce::Array<juce::uint8> readGlobals (const juce::Array<juce::uint8>& message);
}
