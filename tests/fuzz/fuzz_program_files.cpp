// FileMan::loadProgramFile and loadBankFile on arbitrary file contents.

#include "FuzzSupport.h"
#include "core/files/FileMan.h"
#include "core/model/Bank_Program.h"

namespace
{
juce::File scratchFile()
{
    // The path is fixed on the first call, which must come after prepareFuzzProcess has set the
    // temporary home; before that it would point into the real one.
    static const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("fuzz-input.syx");
    return file;
}

/** The first F0 through the next F7, as the program reader takes it. */
juce::Array<juce::uint8> referenceFirstSysEx (const juce::Array<juce::uint8>& bytes)
{
    // An F7 ahead of the first F0 is passed over, and a second F0 does not start again: 01 F0 F0
    // 05 F7 gives F0 F0 05 F7.
    const int start = bytes.indexOf (0xF0);

    if (start < 0)
        return {};

    for (int i = start + 1; i < bytes.size(); ++i)
        if (bytes.getUnchecked (i) == 0xF7)
            return juce::Array<juce::uint8> (bytes.getRawDataPointer() + start, i - start + 1);

    return {};
}

void checkProgramFile (FileMan& reader, const juce::Array<juce::uint8>& bytes)
{
    const bool loaded = reader.loadProgramFile (scratchFile());
    const auto message = bytes.size() >= 10 ? referenceFirstSysEx (bytes) : juce::Array<juce::uint8>();
    // The lengths include both end bytes, so 298 means F0, 296 bytes and F7.
    const bool loadable = message.size() == 256 || message.size() == 298 || message.size() == 300;

    fuzzCheck (loaded == loadable, "a program file loads when its first SysEx has a record's length");
    // Checked before looking at the result, because a refused file's bytes must be kept as well.
    fuzzCheck (reader.fileBytes == bytes, "the reader keeps the file's bytes");

    if (loaded)
    {
        fuzzCheck (reader.sysExBytes == message, "the first SysEx is the one read");
        fuzzCheck (reader.loadedProgram != nullptr && reader.loadedProgram->data.size() == 256, "a loaded program is one record");
    }
}

void checkBankFile (FileMan& reader, const juce::Array<juce::uint8>& bytes)
{
    const bool loaded = reader.loadBankFile (scratchFile());
    int count = 0;
    const auto dumps = bytes.size() > 9 ? referenceProgramDumps (bytes, count) : juce::Array<juce::uint8>();

    // The count stays 0 for a file of nine bytes or fewer, so such a file must be refused.
    fuzzCheck (loaded == (count > 0), "a bank file loads when it holds a dump");
    fuzzCheck (reader.loadedProgram != nullptr, "a bank read always leaves a program object");

    if (! loaded)
        return;

    // After a bank read fileBytes holds only the dumps, end to end, with whatever lay between them
    // left out, unlike after a program read.
    fuzzCheck (reader.fileBytes == dumps, "the reader keeps the dumps, in order");
    fuzzCheck (reader.loadedProgram->dumpCount == count, "the dump count is kept");

    Bank_Program bank;
    // Filled before the import, so that the programs a short bank file does not bring are whole
    // too.
    bank.initBank();
    bank.importProgramDumps (reader.fileBytes);
    fuzzCheck (bankIsWhole (bank), "a bank stays whole after importing a bank file");
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    prepareFuzzProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static FileMan* reader = new FileMan();   // kept for the run, as the editor keeps its own
    const auto bytes = exactArray (data, (int) size);
    // No bytes leave no file, which reads as empty.
    fuzzCheck (scratchFile().replaceWithData (data, size), "the scratch file can be written");

    // Both checks read the same file through one reader, so the bank read starts with the program
    // read's results still in it, and the next input starts with those of the bank read.
    checkProgramFile (*reader, bytes);
    checkBankFile (*reader, bytes);
    return 0;
}
