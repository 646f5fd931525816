/*
 * Fills the user banks from their file, or from factory banks, and writes them back as one image.
 * After loading, the image built from the banks goes to the store's track call, and a differing
 * answer is loaded over all of them.
 */
#include "MidiCntrState.h"

namespace
{
constexpr int userBankCount = UserBankFileStore::bankCount;

}

juce::File MidiCntrState::bankFile()
{
    return settingsFolder().getChildFile (bankFileName());
}

juce::Array<juce::uint8> MidiCntrState::readBankFile() const
{
    return userBankStore.read();
}

juce::Array<juce::uint8> MidiCntrState::buildBankFileImage() const
{
    std::array<juce::Array<juce::uint8>, userBankCount> userBanks;

    for (int b = 0; b < userBankCount; ++b)
        userBanks[(size_t) b] = banks[(size_t) b]->getBankData();

    return UserBankFileStore::imageOf (userBanks);
}

juce::MemoryBlock MidiCntrState::textToBlock (const juce::String& text)
{
    juce::MemoryOutputStream block;

    // Each character is narrowed to one byte and no terminator is written, so the block is as long
    // as the text has characters.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        block.writeByte ((char) *p);

    return block.getMemoryBlock();
}

juce::MemoryBlock MidiCntrState::bytesToBlock (const juce::Array<juce::uint8>& bytes)
{
    return { bytes.getRawDataPointer(), (size_t) bytes.size() };
}

void MidiCntrState::loadUserBanks()
{
    const auto image = userBankStore.load();
    // An image of 1000 bytes or fewer counts as no file, so every user bank gets its factory bank.
    const bool fromFile = image.size() > 1000;

    for (int b = 0; b < userBankCount; ++b)
    {
        // A bank whose slot the file does not hold whole gets its factory bank: a newly made
        // bank has no programs at all.
        const bool slotComplete = image.size() >= UserBankFileStore::openingSize + Bank_Program::bankSize * (b + 1);

        // Decided bank by bank: an image that ends inside the second slot still supplies the
        // first.
        if (fromFile && slotComplete)
            banks[(size_t) b]->loadBankFromFileImage (b, image);
        else
            banks[(size_t) b]->loadFactoryBank (factoryBankOf[b]);
    }

    // Programs that instances closing without the folder's lock left waiting beside the file.
    const auto built = buildBankFileImage();
    const auto held = userBankStore.track (built);

    if (held != built)
        for (int b = 0; b < userBankCount; ++b)
            banks[(size_t) b]->loadBankFromFileImage (b, held);
}

bool MidiCntrState::writeUserBankFile()
{
    return userBankStore.write (buildBankFileImage(), EntryFileStore::Write::changesOrCreate);
}
