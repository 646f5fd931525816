// The user-bank file read at start-up, with arbitrary contents and lengths around the limits
// that decide which banks come from it, and the rewrite of the file with a changed program: a
// file that was not whole is kept beside it.
//
// Input: a steering byte whose low three bits choose a length (as given, 1000, 1001, one slot
// short by a byte, one slot, two slots, the whole layout, the layout and more), then the
// contents, repeated to that length.

#include "FuzzInput.h"
#include "FuzzSupport.h"
#include "core/controller/MidiCntrState.h"

namespace
{
constexpr int openingSize = 14;

int lengthFor (int choice, int given)
{
    const int lengths[] = { given, 1000, 1001, openingSize + Bank_Program::bankSize - 1,
                            openingSize + Bank_Program::bankSize, openingSize + 2 * Bank_Program::bankSize,
                            UserBankFileStore::fileSize, UserBankFileStore::fileSize + 77 };
    return lengths[choice & 7];
}

const juce::Array<juce::uint8>& factoryBank (int number)
{
    static juce::Array<juce::uint8> banks[3];

    if (banks[number].isEmpty())
    {
        Bank_Program bank;
        bank.loadFactoryBank (number);
        banks[number] = bank.getBankData();
    }

    return banks[number];
}

void checkBanksFrom (const MidiCntrState& state, const juce::Array<juce::uint8>& image)
{
    const int factoryOf[] = { 0, 1, 2, 0 };

    for (int b = 0; b < 4; ++b)
    {
        const int slot = openingSize + Bank_Program::bankSize * b;
        const bool fromFile = image.size() > 1000 && image.size() >= slot + Bank_Program::bankSize;
        const auto expected = fromFile ? juce::Array<juce::uint8> (image.getRawDataPointer() + slot, Bank_Program::bankSize)
                                       : factoryBank (factoryOf[b]);

        fuzzCheck (bankIsWhole (*state.bankSet.bankList[b]), "a user bank holds 128 whole programs");
        fuzzCheck (state.bankSet.bankList[b]->getBankData() == expected, "a user bank comes from its whole slot or the factory data");
    }
}

juce::Array<juce::uint8> readAsFar (const juce::Array<juce::uint8>& contents)
{
    return { contents.getRawDataPointer(), juce::jmin (contents.size(), UserBankFileStore::fileSize) };
}

void checkRewrite (MidiCntrState& state, const juce::Array<juce::uint8>& contents)
{
    // Nothing changed: only a missing file is written (with the banks as loaded).
    fuzzCheck (state.bankSet.writeFile(), "an instance with nothing to write succeeds");
    fuzzCheck (state.bankSet.readFile() == (contents.isEmpty() ? state.bankSet.fileImage() : readAsFar (contents)),
               "an instance that changed nothing leaves the file as it was");

    auto record = state.bankSet.bankList[1]->getProgramData (5);
    record.set (0, (juce::uint8) (record[0] ^ 0x55));
    state.bankSet.bankList[1]->setProgramData (5, record);

    const auto image = state.bankSet.fileImage();
    fuzzCheck (image.size() == UserBankFileStore::fileSize, "the file image has the whole layout");

    for (int b = 0; b < 4; ++b)
        fuzzCheck (juce::Array<juce::uint8> (image.getRawDataPointer() + openingSize + Bank_Program::bankSize * b, Bank_Program::bankSize)
                       == state.bankSet.bankList[b]->getBankData(),
                   "each user bank sits in its own slot");

    fuzzCheck (state.bankSet.writeFile(), "the user-bank file can be rewritten");
    fuzzCheck (state.bankSet.readFile() == image, "the rewritten file reads back as written");

    // What was not a whole file of ours is kept beside it, byte for byte.
    const bool keptAsItWas = contents.isEmpty() || contents.size() == UserBankFileStore::fileSize;
    checkSetAsideCopies (BankSet::file(), contents, keptAsItWas ? 0 : 1, "only a file that was not whole is set aside, once");
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Every file here is written whole before it is read: waiting for another writer to finish
    // it would only slow the runs down.
    EntryFileStore::readsOfAnIncompleteFile = 1;
    sharedController();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    auto& state = sharedController();
    FuzzInput input (data, size);
    const int steering = input.takeByte();
    auto contents = input.takeRest();
    contents = stretchedTo (contents, lengthFor (steering, contents.size()));

    const auto file = BankSet::file();
    file.getParentDirectory().createDirectory();
    fuzzCheck (file.replaceWithData (contents.getRawDataPointer(), (size_t) contents.size()), "the user-bank file can be written");

    const auto read = state.bankSet.readFile();
    fuzzCheck (read.size() == juce::jmin (contents.size(), UserBankFileStore::fileSize), "nothing past the four slots is read");
    fuzzCheck (read == juce::Array<juce::uint8> (contents.getRawDataPointer(), read.size()), "the file is read as it is");

    state.bankSet.loadUserBanks();
    checkBanksFrom (state, contents);
    checkControllerShape (state);

    if ((steering & 8) != 0)
        checkRewrite (state, contents);

    return 0;
}
