/*
 * Builds the numbered banks and a separate working bank, and turns the user banks into a file
 * image and back. create() has to run first, because the loading and image methods dereference the
 * banks it allocates. Loading fills the user banks and then lets the file store add programs
 * waiting beside the file, while writing hands the store a freshly built image.
 */
#include "BankSet.h"

#include "ControllerSettings.h"

namespace
{
constexpr int userBankCount = UserBankFileStore::bankCount;

const char* const bankNames[] = { "Program Bank U1", "Program Bank U2", "Program Bank U3", "Program Bank U4",
                                  "Program Bank F1", "Program Bank F2", "Program Bank F3", "Program Bank F4" };
}

juce::File BankSet::file()
{
    return ControllerSettings::folder().getChildFile ("data_X4m.mph");
}

void BankSet::create (const juce::Array<juce::uint8>& fileBytes)
{
    for (int b = 0; b < numberedBanks; ++b)
    {
        banks[(size_t) b] = std::make_unique<Bank_Program>();
        banks[(size_t) b]->bankName = bankNames[b];
    }

    loadUserBanks (fileBytes);

    for (int b = 4; b < numberedBanks; ++b)
        banks[(size_t) b]->loadFactoryBank (factoryBankOf[b]);

    // The list holds plain pointers while the array keeps ownership; the working bank stays out of
    // the list.
    for (auto& bank : banks)
        bankList.add (bank.get());

    workingBank = std::make_unique<Bank_Program>();
    workingBank->bankName = "Program Bank";
    workingBank->initBank();
}

juce::Array<juce::uint8> BankSet::readFile() const
{
    return fileStore.read();
}

juce::Array<juce::uint8> BankSet::fileImage() const
{
    std::array<juce::Array<juce::uint8>, userBankCount> userBanks;

    for (int b = 0; b < userBankCount; ++b)
        userBanks[(size_t) b] = banks[(size_t) b]->getBankData();

    return UserBankFileStore::imageOf (userBanks);
}

void BankSet::loadUserBanks (const juce::Array<juce::uint8>& image)
{
    const bool fromFile = image.size() > 1000;

    for (int b = 0; b < userBankCount; ++b)
    {
        // A bank whose slot the file does not hold whole gets its factory bank: a newly made
        // bank has no programs at all.
        const bool slotComplete = image.size() >= UserBankFileStore::openingSize + Bank_Program::bankSize * (b + 1);

        // Each slot is judged by itself: an image over 1000 bytes that ends after the opening and
        // two banks fills banks 0 and 1 from the file, while 2 and 3 get factory banks.
        if (fromFile && slotComplete)
            banks[(size_t) b]->loadBankFromFileImage (b, image);
        else
            banks[(size_t) b]->loadFactoryBank (factoryBankOf[b]);
    }

    // Programs that instances closing without the folder's lock left waiting beside the file.
    const auto built = fileImage();
    const auto held = fileStore.track (built);

    // Equal images mean the store added nothing, so the banks stay as they were just filled.
    if (held != built)
        for (int b = 0; b < userBankCount; ++b)
            banks[(size_t) b]->loadBankFromFileImage (b, held);
}

bool BankSet::writeFile()
{
    return fileStore.write (fileImage(), EntryFileStore::Write::changesOrCreate);
}
