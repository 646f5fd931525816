/*
 * Translates between the flat byte image that callers hold and the list of 512 slots that the
 * entry store compares and writes. Images are cut into slots on the way in, and slots are joined
 * between the fixed texts on the way out. load() must run before track(), which hands on the slots
 * that load() remembered.
 */
#include "UserBankFileStore.h"

UserBankFileStore::UserBankFileStore (juce::File place)
    : store (std::move (place), (size_t) fileSize, { &UserBankFileStore::decode, &UserBankFileStore::encode, &UserBankFileStore::fits })
{
}

juce::Array<juce::uint8> UserBankFileStore::toArray (const juce::MemoryBlock& bytes)
{
    return { static_cast<const juce::uint8*> (bytes.getData()), (int) bytes.getSize() };
}

juce::Array<juce::uint8> UserBankFileStore::read() const
{
    return toArray (store.read().bytes);
}

juce::Array<juce::uint8> UserBankFileStore::load()
{
    const auto snapshot = store.open();
    // Stays empty when the bytes found do not decode, though the caller still gets those bytes.
    slotsInFile = store.decode (snapshot);
    return toArray (snapshot.bytes);
}

juce::Array<juce::uint8> UserBankFileStore::track (const juce::Array<juce::uint8>& image)
{
    // Encoding anew gives the result the standard opening and closing texts, whatever `image` held
    // there.
    return toArray (encode (store.track (slotsInFile, slotsOf (image))));
}

bool UserBankFileStore::hasChanges (const juce::Array<juce::uint8>& image) const
{
    // Only slots are compared, so a difference in the opening or closing text is no change.
    return store.hasChanges (slotsOf (image));
}

bool UserBankFileStore::write (const juce::Array<juce::uint8>& image, EntryFileStore::Write when)
{
    return store.write (slotsOf (image), when);
}

bool UserBankFileStore::writeWhenSettled (const juce::Array<juce::uint8>& image, juce::uint32 nowMs)
{
    return store.writeWhenSettled (slotsOf (image), nowMs);
}

bool UserBankFileStore::writeAtClose (const juce::Array<juce::uint8>& image, EntryFileStore::Write when, double giveUpAtMs)
{
    return store.writeAtClose (slotsOf (image), when, giveUpAtMs);
}

EntryFileStore::Entries UserBankFileStore::slotsOf (const juce::uint8* image, int size)
{
    EntryFileStore::Entries slots;
    slots.reserve (bankCount * slotsPerBank);

    for (int k = 0; k < bankCount * slotsPerBank; ++k)
    {
        const int offset = openingSize + k * slotSize;
        // In an image of 300 bytes, slot 0 takes 256 bytes from offset 14, slot 1 the 30 left from
        // offset 270, and slot 2 (offset 526) clamps to 0 and stays empty, so the list still has
        // 512 places.
        const int length = juce::jlimit (0, slotSize, size - offset);

        // A slot the image does not hold whole is kept as far as it goes.
        if (length > 0)
            slots.emplace_back (reinterpret_cast<const char*> (image) + offset, (size_t) length);
        else
            slots.emplace_back();
    }

    return slots;
}

EntryFileStore::Entries UserBankFileStore::slotsOf (const juce::Array<juce::uint8>& image)
{
    return slotsOf (image.getRawDataPointer(), image.size());
}

bool UserBankFileStore::decode (const juce::MemoryBlock& bytes, EntryFileStore::Entries& slots)
{
    // The markers are never examined; only the length tells a whole file.
    if (bytes.getSize() != (size_t) fileSize)
        return false;

    slots = slotsOf (static_cast<const juce::uint8*> (bytes.getData()), (int) bytes.getSize());
    return true;
}

bool UserBankFileStore::fits (size_t index, const std::string& value)
{
    // A slot of another length would shift every later slot of the file.
    return index < (size_t) (bankCount * slotsPerBank) && value.size() == (size_t) slotSize;
}

// Slots are written unpadded: 512 of 256 bytes give 14 + 131072 + 13 = 131099 bytes, the one
// length decode() accepts.
juce::MemoryBlock UserBankFileStore::encode (const EntryFileStore::Entries& slots)
{
    juce::MemoryOutputStream out ((size_t) fileSize);
    out.write (openingText(), openingSize);

    for (const auto& slot : slots)
        out.write (slot.data(), slot.size());

    out.write (closingText(), closingSize);
    return out.getMemoryBlock();
}

juce::Array<juce::uint8> UserBankFileStore::imageOf (const std::array<juce::Array<juce::uint8>, bankCount>& banks)
{
    juce::Array<juce::uint8> image;
    image.ensureStorageAllocated (fileSize);
    image.addArray (reinterpret_cast<const juce::uint8*> (openingText()), openingSize);

    // Lengths are not checked here: a bank of other than 32768 bytes would shift the banks after
    // it against the offsets slotsOf() uses.
    for (const auto& bank : banks)
        image.addArray (bank);

    image.addArray (reinterpret_cast<const juce::uint8*> (closingText()), closingSize);
    return image;
}
