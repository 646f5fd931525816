// The processor's setStateInformation and setCurrentProgramStateInformation with arbitrary
// chunks, as a host hands back whatever its project file holds.
//
// Input: a steering byte (bit 0 program chunk instead of bank chunk, bit 1 the right tag and
// version in front, bit 2 stretched to the layout's length, bit 3 a host program chosen by the
// next byte first), then the chunk's bytes.

#include "FuzzInput.h"
#include "FuzzSupport.h"
#include "core/plugin/QuorixAudioProcessor.h"

namespace
{
// The programs begin at byte 25 of a bank chunk and the record at byte 29 of a program chunk; the
// checks below write these offsets as plain numbers. In full that is 25 + 128 * 256 = 32,793 and
// 29 + 256 = 285 bytes.
constexpr int bankChunkSize = 15 + 10 + Bank_Program::bankSize;
constexpr int programChunkSize = 19 + 10 + Bank_Program::recordSize;

juce::Array<juce::uint8> bytesOf (const juce::MemoryBlock& block)
{
    return juce::Array<juce::uint8> (static_cast<const juce::uint8*> (block.getData()), (int) block.getSize());
}

// The state the processor would save also serves as the snapshot that is compared before and after
// a chunk is loaded.
juce::Array<juce::uint8> bankChunk (QuorixAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return bytesOf (block);
}

juce::Array<juce::uint8> chunkFrom (FuzzInput& input, int steering)
{
    const bool program = (steering & 1) != 0;
    const juce::String tag = program ? QuorixAudioProcessor::programChunkTag() : QuorixAudioProcessor::bankChunkTag();
    juce::Array<juce::uint8> chunk;

    // The length counts characters, which equals the byte count only as long as both texts are
    // plain ASCII.
    if ((steering & 2) != 0)
        for (const auto& text : { tag, QuorixAudioProcessor::chunkVersionText() })
            chunk.addArray (text.toRawUTF8(), text.length());

    chunk.addArray (input.takeRest());

    // Stretching comes last, so that the tag and version stay in front and count towards the
    // length. A steering byte of 6 with nothing after it therefore still gives a full-length bank
    // chunk, filled by repeating the tag and version.
    if ((steering & 4) != 0)
        chunk = stretchedTo (chunk, program ? programChunkSize : bankChunkSize);

    return chunk;
}

bool hasTag (const juce::Array<juce::uint8>& chunk, const juce::String& tag, int layoutSize)
{
    // The length is tested first, which keeps the comparison inside the chunk because a layout is
    // longer than its tag. A chunk longer than the layout passes too, and the version text is not
    // compared.
    return chunk.size() >= layoutSize && std::memcmp (chunk.getRawDataPointer(), tag.toRawUTF8(), (size_t) tag.length()) == 0;
}

// Has to run after the checks on the input's own chunk, because it changes the processor: reading
// the program chunk stores the edit buffer into the bank, and the round trip loads a bank again.
void checkChunkShapes (QuorixAudioProcessor& processor)
{
    const auto bank = bankChunk (processor);
    fuzzCheck (bank.size() == bankChunkSize, "a bank chunk is 32,793 bytes");
    fuzzCheck (hasTag (bank, QuorixAudioProcessor::bankChunkTag(), bankChunkSize), "a bank chunk carries its tag");

    // The program chunk stores the edit buffer into the current program: the edit buffer and
    // that program agree afterwards.
    juce::MemoryBlock block;
    processor.getCurrentProgramStateInformation (block);
    const auto program = bytesOf (block);
    fuzzCheck (program.size() == programChunkSize, "a program chunk is 285 bytes");
    fuzzCheck (hasTag (program, QuorixAudioProcessor::programChunkTag(), programChunkSize), "a program chunk carries its tag");

    const auto record = juce::Array<juce::uint8> (program.getRawDataPointer() + 29, Bank_Program::recordSize);
    fuzzCheck (processor.state.bankSet.workingBank->getProgramData (processor.state.bankSet.currentProgram) == record, "the program chunk is the current program");

    // A bank chunk round trip restores exactly.
    const auto restoredFrom = exactVector (bank);
    processor.setStateInformation (restoredFrom.data(), (int) restoredFrom.size());
    fuzzCheck (bankChunk (processor) == bank, "a bank chunk round trip restores exactly");
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    sharedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    auto& processor = sharedProcessor();
    auto& state = processor.state;
    FuzzInput input (data, size);
    const int steering = input.takeByte();

    // Byte 0 gives -64 and byte 255 gives 191, on both sides of the valid 0 to 127. This byte must
    // be taken before chunkFrom, which uses up the rest of the input.
    if ((steering & 8) != 0)
        processor.setCurrentProgram (input.takeByte() - 64);   // out-of-range numbers included

    const bool isProgramChunk = (steering & 1) != 0;
    const auto chunk = exactVector (chunkFrom (input, steering));
    const auto chunkArray = juce::Array<juce::uint8> (chunk.data(), (int) chunk.size());

    // Clears the waiting events, those of a program change just above included, so that the list
    // taken after loading belongs to the chunk alone.
    state.takeEvents();
    const auto bankBefore = bankChunk (processor);
    const auto editBefore = state.bankSet.workingBank->getEditBuffer();
    const int current = state.bankSet.currentProgram;

    if (isProgramChunk)
        processor.setCurrentProgramStateInformation (chunk.data(), (int) chunk.size());
    else
        processor.setStateInformation (chunk.data(), (int) chunk.size());

    const auto events = state.takeEvents();
    const auto bankAfter = bankChunk (processor);
    const auto editAfter = state.bankSet.workingBank->getEditBuffer();
    fuzzCheck (state.bankSet.currentProgram == current, "a chunk keeps the current program number");

    // Works out from the tag and the length alone whether the processor should have taken the
    // chunk: a tagged program chunk of 284 bytes must be refused, one of 285 or more accepted.
    const bool accepted = isProgramChunk ? hasTag (chunkArray, QuorixAudioProcessor::programChunkTag(), programChunkSize)
                                         : hasTag (chunkArray, QuorixAudioProcessor::bankChunkTag(), bankChunkSize);

    if (! accepted)
    {
        // The bank and the edit buffer are compared separately, so a change to either one alone is
        // caught.
        fuzzCheck (bankAfter == bankBefore && editAfter == editBefore, "a refused chunk changes nothing");
        fuzzCheck (events.isEmpty(), "a refused chunk posts nothing");
    }
    else if (isProgramChunk)
    {
        const juce::Array<juce::uint8> record (chunk.data() + 29, Bank_Program::recordSize);
        fuzzCheck (editAfter == record, "a program chunk becomes the edit buffer");
        fuzzCheck (state.bankSet.workingBank->getProgramData (current) == record, "a program chunk becomes the current program");

        // Program p lies at 25 + 256 * p in the bank chunk, so program 3 starts at 793. The
        // current program is left out because it was checked against the new record above.
        for (int p = 0; p < Bank_Program::programCount; ++p)
            if (p != current)
                fuzzCheck (juce::Array<juce::uint8> (bankAfter.getRawDataPointer() + 25 + 256 * p, 256)
                               == juce::Array<juce::uint8> (bankBefore.getRawDataPointer() + 25 + 256 * p, 256),
                           "a program chunk changes only the current program");

        fuzzCheck (events == juce::Array<juce::uint32> { MidiCode::eventReloaded }, "a program chunk posts a reload");
    }
    else
    {
        // Compares the programs only, so a different version text or extra bytes behind the layout
        // do not matter.
        fuzzCheck (juce::Array<juce::uint8> (bankAfter.getRawDataPointer() + 25, Bank_Program::bankSize)
                       == juce::Array<juce::uint8> (chunk.data() + 25, Bank_Program::bankSize),
                   "a bank chunk becomes the host's programs");
        // The current program comes back with the bank, and the editor is told.
        const juce::Array<juce::uint8> record (chunk.data() + 25 + 256 * current, Bank_Program::recordSize);
        fuzzCheck (editAfter == record, "a bank chunk brings the current program back");
        fuzzCheck (events == juce::Array<juce::uint32> { MidiCode::eventReloaded }, "a bank chunk posts a reload");
    }

    checkControllerShape (state);
    checkChunkShapes (processor);
    // The round trip in checkChunkShapes loads a valid bank chunk, which posts a reload of its
    // own; it is dropped here along with anything else still waiting.
    state.takeEvents();
    return 0;
}
