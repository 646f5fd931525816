/*
 * Finds a picture's bytes in the embedded binary data by resource name or file name, and has
 * JUCE's image cache decode them or return the copy it already holds.
 */
#include "QuorixImages.h"

#include "QuorixBinary.h"

#include <cstring>

juce::Image QuorixImages::get (const char* resourceName)
{
    if (resourceName == nullptr)
        return {};

    int size = 0;
    const auto* data = QuorixBinary::getNamedResource (binaryName (resourceName), size);

    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageCache::getFromMemory (data, size);
}

void QuorixImages::releaseUnused()
{
    juce::ImageCache::releaseUnusedImages();
}

const char* QuorixImages::binaryName (const char* resourceName)
{
    for (int i = 0; i < QuorixBinary::namedResourceListSize; ++i)
        if (std::strcmp (QuorixBinary::originalFilenames[i], resourceName) == 0)
            return QuorixBinary::namedResourceList[i];

    // A name already in resource form passes through; an unknown one then fails the lookup in get.
    return resourceName;
}
