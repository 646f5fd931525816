// Hosts take and hand back the state chunks on threads of their own, two at once when an
// autosave meets a project load: one thread loads bank and program chunks while another takes
// both. Every load ends with exactly what it loaded, and every chunk taken is one whole state.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/plugin/QuorixAudioProcessor.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/synth/RecordFixtures.h"

namespace
{
using Bytes = juce::Array<juce::uint8>;

constexpr int headerSize = 25;
constexpr int program = 5;   // the host's current program throughout
constexpr int loads = 1000;

Bytes bankImage (int seed)
{
    Bytes image;

    for (int p = 0; p < Bank_Program::programCount; ++p)
        image.addArray (RecordFixtures::patterned (seed * 200 + p));

    return image;
}

juce::MemoryBlock chunkOf (const juce::String& tag, const Bytes& body)
{
    juce::MemoryBlock chunk;
    chunk.append (tag.toRawUTF8(), (size_t) tag.length());
    chunk.append (QuorixAudioProcessor::chunkVersionText().toRawUTF8(), 10);
    chunk.append (body.getRawDataPointer(), (size_t) body.size());
    return chunk;
}

Bytes bodyOf (const juce::MemoryBlock& chunk, int headerLength)
{
    return { static_cast<const juce::uint8*> (chunk.getData()) + headerLength, (int) chunk.getSize() - headerLength };
}

Bytes withRecord (Bytes image, const Bytes& record)
{
    for (int i = 0; i < Bank_Program::recordSize; ++i)
        image.set (program * Bank_Program::recordSize + i, record[i]);

    return image;
}

Bytes recordOf (const Bytes& image)
{
    return { image.getRawDataPointer() + program * Bank_Program::recordSize, Bank_Program::recordSize };
}

/** The states a load can leave: either bank, each with or without the program chunk's record
    in the current program. */
struct States
{
    Bytes banks[2] { bankImage (1), bankImage (2) };
    Bytes record = RecordFixtures::patterned (999);
    juce::MemoryBlock bankChunks[2] { chunkOf (QuorixAudioProcessor::bankChunkTag(), banks[0]),
                                      chunkOf (QuorixAudioProcessor::bankChunkTag(), banks[1]) };
    juce::MemoryBlock programChunk = chunkOf (QuorixAudioProcessor::programChunkTag(), record);

    bool isOneState (const Bytes& bank) const
    {
        for (const auto& b : banks)
            if (bank == b || bank == withRecord (b, record))
                return true;

        return false;
    }

    bool isOneRecord (const Bytes& taken) const
    {
        return taken == record || taken == recordOf (banks[0]) || taken == recordOf (banks[1]);
    }
};

Bytes takeBank (QuorixAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return bodyOf (chunk, headerSize);
}

Bytes takeProgram (QuorixAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getCurrentProgramStateInformation (chunk);
    return bodyOf (chunk, 29);
}
}

TEST (StateChunkThreadsTest, LoadsEndWholeAndEveryChunkTakenIsOneState)
{
    useTemporaryHome();
    QuorixAudioProcessor processor;
    const States states;
    processor.setCurrentProgram (program);
    processor.setStateInformation (states.bankChunks[0].getData(), (int) states.bankChunks[0].getSize());

    std::atomic<bool> loading { true };
    int brokenLoads = 0;

    std::thread loader ([&]
    {
        Bytes loaded = states.banks[0];

        for (int i = 0; i < loads; ++i)
        {
            if (i % 3 == 2)
            {
                processor.setCurrentProgramStateInformation (states.programChunk.getData(), (int) states.programChunk.getSize());
                loaded = withRecord (loaded, states.record);
            }
            else
            {
                const auto& chunk = states.bankChunks[i % 2];
                processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
                loaded = states.banks[i % 2];
            }

            // The other thread only takes chunks, and taking changes nothing a load left.
            if (takeBank (processor) != loaded)
                ++brokenLoads;
        }

        loading = false;
    });

    int takes = 0, mixedBanks = 0, strangeRecords = 0;

    while (loading)
    {
        mixedBanks += states.isOneState (takeBank (processor)) ? 0 : 1;
        strangeRecords += states.isOneRecord (takeProgram (processor)) ? 0 : 1;
        ++takes;
    }

    loader.join();

    EXPECT_EQ (0, brokenLoads) << "of " << loads << " loads";
    EXPECT_EQ (0, mixedBanks) << "of " << takes << " bank chunks taken";
    EXPECT_EQ (0, strangeRecords) << "of " << takes << " program chunks taken";
    EXPECT_GT (takes, 0);
}

TEST (StateChunkThreadsTest, AProgramSelectedWhileTheBankIsTakenPutsNoRecordInAnotherPlace)
{
    useTemporaryHome();
    QuorixAudioProcessor processor;
    const States states;
    processor.setStateInformation (states.bankChunks[0].getData(), (int) states.bankChunks[0].getSize());

    // Nothing is edited, so every chunk taken is the bank itself, whichever program is current.
    std::atomic<bool> selecting { true };

    std::thread selector ([&]
    {
        for (int i = 0; i < loads * 5; ++i)
            processor.setCurrentProgram (program + i % 2);

        selecting = false;
    });

    int takes = 0, misplaced = 0;

    while (selecting)
    {
        misplaced += takeBank (processor) == states.banks[0] ? 0 : 1;
        ++takes;
    }

    selector.join();

    EXPECT_EQ (0, misplaced) << "of " << takes << " bank chunks taken";
    EXPECT_GT (takes, 0);
}
