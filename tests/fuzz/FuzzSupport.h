#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class Bank_Program;
class MidiCntrState;
class QuorixAudioProcessor;

/** Ends the run with a crash report when an invariant does not hold, so libFuzzer keeps the
    input that broke it. */
void fuzzCheck (bool holds, const char* invariant);

/** The bytes in an array whose heap block is exactly as long as they are: one byte read past
    the end is then an AddressSanitizer report, not a read of spare capacity. */
juce::Array<juce::uint8> exactArray (const juce::uint8* data, int size);

/** The same for code that takes a pointer and a size. */
std::vector<juce::uint8> exactVector (const juce::Array<juce::uint8>& bytes);

/** Once per process: JUCE with a message manager on this thread, a temporary HOME for the
    settings and user-bank files, and in-process MIDI devices in place of the system's, so a
    fuzzer never touches the real home or the sound system. */
void prepareFuzzProcess();

/** The one controller of this fuzzing process, made on first use and kept for the whole run
    (its start-up is too slow to repeat for every input). Its synthesizer output is a virtual
    device, index 0; `sentToSynth` returns and forgets what went there by now. */
MidiCntrState& sharedController();
std::vector<std::vector<juce::uint8>> sentToSynth();

/** The one plug-in processor of this fuzzing process, with its own controller on the same
    settings and devices; kept for the whole run like the controller above. */
QuorixAudioProcessor& sharedProcessor();

/** A bank that holds all 128 programs whole; the edit buffer is one whole record. */
bool bankIsWhole (const Bank_Program& bank);
bool editBufferIsWhole (const Bank_Program& bank);

/** Every numbered bank and the working bank whole. */
void checkControllerShape (MidiCntrState& state);

/** A 300-byte run from F0 to F7 is one dump, scanned as the bank reader does it: the
    reference the fuzzers compare the readers with. */
juce::Array<juce::uint8> referenceProgramDumps (const juce::Array<juce::uint8>& stream, int& count);

/** `bytes` repeated (zeros when it is empty) or cut to exactly `length` bytes. */
juce::Array<juce::uint8> stretchedTo (const juce::Array<juce::uint8>& bytes, int length);

/** The copies of `file` set aside beside it (`<file name>.<stamp>.bak`): there must be
    `expectedCount` of them (`countInvariant` names the rule), each holding `original` byte for
    byte. They are removed afterwards, so that the next input starts without any. */
void checkSetAsideCopies (const juce::File& file, const juce::Array<juce::uint8>& original, int expectedCount,
                          const char* countInvariant);
