/*
 * Sets up the process-wide surroundings the fuzz targets run in and holds the checks and reference
 * functions they share. The order of the set-up matters: the temporary home and the virtual
 * devices must exist before a controller is made, so sharedProcessor goes through
 * sharedController, which goes through prepareFuzzProcess. The devices, the controller and the
 * processor then last to the end of the process, so their state carries over from one input to the
 * next.
 */
#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

#include "core/controller/MidiCntrState.h"
#include "core/model/Bank_Program.h"
#include "core/plugin/QuorixAudioProcessor.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"

namespace
{
// Empty until prepareFuzzProcess installs the devices. sentToSynth dereferences the pointer, so
// preparation has to come first.
std::shared_ptr<VirtualMidiDevices>& fuzzDevices()
{
    static std::shared_ptr<VirtualMidiDevices> devices;
    return devices;
}
}

void fuzzCheck (bool holds, const char* invariant)
{
    if (holds)
        return;

    // Printed first, because abort does not return.
    std::fprintf (stderr, "\nBROKEN INVARIANT: %s\n", invariant);
    std::abort();
}

juce::Array<juce::uint8> exactArray (const juce::uint8* data, int size)
{
    juce::Array<juce::uint8> bytes;

    if (size > 0)
        bytes.addArray (data, size);

    // Appending can leave spare capacity, so the trimming has to follow the last append.
    bytes.minimiseStorageOverheads();
    return bytes;
}

std::vector<juce::uint8> exactVector (const juce::Array<juce::uint8>& bytes)
{
    return std::vector<juce::uint8> (bytes.begin(), bytes.end());
}

void prepareFuzzProcess()
{
    static bool prepared = false;

    if (prepared)
        return;

    prepared = true;

    // Never destroyed: JUCE's singletons outlive the last input and the exit path.
    static auto* juceLifetime = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceLifetime);
    useTemporaryHome();

    // Settings that name devices open these; any other number opens nothing.
    auto& devices = fuzzDevices();
    devices = VirtualMidiDevices::install();
    devices->addInput ("Synth out");
    devices->addInput ("Keyboard");
    devices->addOutput ("Synth in");
}

MidiCntrState& sharedController()
{
    static MidiCntrState* state = nullptr;

    if (state == nullptr)
    {
        prepareFuzzProcess();

        juce::StringArray settings { "1.4.4", "1", "1", "-1", "100", "0", "", "", "1" };

        // Padded with "0" to 50 entries. The file must be written before the controller is
        // constructed, since the settings in it decide which devices are opened.
        while (settings.size() < 50)
            settings.add ("0");

        ControllerSettings::writeFile (settings);
        state = new MidiCntrState();   // kept to the end of the process, like the JUCE singletons
    }

    return *state;
}

QuorixAudioProcessor& sharedProcessor()
{
    static QuorixAudioProcessor* processor = nullptr;

    if (processor == nullptr)
    {
        sharedController();   // writes the settings that open the virtual devices
        processor = new QuorixAudioProcessor();
    }

    return *processor;
}

std::vector<std::vector<juce::uint8>> sentToSynth()
{
    std::vector<std::vector<juce::uint8>> messages;

    // What is due now; messages delayed by the latency turn up in a later look.
    for (const auto& sent : fuzzDevices()->sentTo (0, juce::Time::getMillisecondCounterHiRes()))
        messages.push_back (sent.bytes);

    fuzzDevices()->clearSent (0);
    return messages;
}

bool bankIsWhole (const Bank_Program& bank)
{
    // Two lengths stand for the whole bank: the last program must be a full record and all the
    // bank data bankSize bytes. The contents are not looked at.
    return bank.getProgramData (Bank_Program::programCount - 1).size() == Bank_Program::recordSize
        && bank.getBankData().size() == Bank_Program::bankSize;
}

bool editBufferIsWhole (const Bank_Program& bank)
{
    return bank.getEditBuffer().size() == Bank_Program::recordSize;
}

void checkControllerShape (MidiCntrState& state)
{
    fuzzCheck (state.bankSet.bankList.size() == MidiCntrState::numberedBanks, "eight numbered banks");

    for (auto* bank : state.bankSet.bankList)
        fuzzCheck (bankIsWhole (*bank), "every numbered bank holds 128 whole programs");

    fuzzCheck (bankIsWhole (*state.bankSet.workingBank), "the working bank holds 128 whole programs");
    fuzzCheck (editBufferIsWhole (*state.bankSet.workingBank), "the edit buffer is 256 bytes");
}

juce::Array<juce::uint8> referenceProgramDumps (const juce::Array<juce::uint8>& stream, int& count)
{
    constexpr int dumpSize = 300;
    juce::Array<juce::uint8> dumps;
    count = 0;

    // A match skips the whole dump and a miss moves on one byte, so a dump behind stray bytes is
    // still found: after 5 zero bytes the scan misses at 0 to 4 and matches at 5, with its F7 at
    // 304. Only the two end bytes are tested; the 298 between them may hold anything, F0 and F7
    // included.
    for (int i = 0; i + dumpSize <= stream.size();)
    {
        if (stream.getUnchecked (i) == 0xF0 && stream.getUnchecked (i + dumpSize - 1) == 0xF7)
        {
            dumps.addArray (stream, i, dumpSize);
            ++count;
            i += dumpSize;
        }
        else
        {
            ++i;
        }
    }

    return dumps;
}

juce::Array<juce::uint8> stretchedTo (const juce::Array<juce::uint8>& bytes, int length)
{
    juce::Array<juce::uint8> result;
    result.ensureStorageAllocated (length);

    // The index wraps: 3 bytes stretched to 7 are read as 0 1 2 0 1 2 0. The empty test has to
    // come before the remainder, which would otherwise divide by zero.
    for (int i = 0; i < length; ++i)
        result.add (bytes.isEmpty() ? (juce::uint8) 0 : bytes.getUnchecked (i % bytes.size()));

    return exactArray (result.getRawDataPointer(), result.size());
}

void checkSetAsideCopies (const juce::File& file, const juce::Array<juce::uint8>& original, int expectedCount,
                          const char* countInvariant)
{
    // Looks in the file's own directory only, not below it; the wildcard stands for the stamp.
    const auto copies = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, file.getFileName() + ".*.bak");
    fuzzCheck (copies.size() == expectedCount, countInvariant);

    for (const auto& copy : copies)
    {
        juce::MemoryBlock kept;
        // A copy that cannot be read fails this check just as one with different bytes does.
        fuzzCheck (copy.loadFileAsData (kept) && kept == juce::MemoryBlock (original.getRawDataPointer(), (size_t) original.size()),
                   "the backup holds the file's bytes");
        copy.deleteFile();
    }
}
