/*
 * Joins pieces into one open message and moves it to a bounded queue once it ends in F7, dropping
 * the oldest when the queue is too long.
 */
#include "SysExCollectorModel.h"

void SysExCollectorModel::piece (const juce::uint8* data, int size)
{
    if (size <= 0)
        return;

    if (data[0] == 0xF0)
    {
        // Replaces a message that was still open, which is lost. This first piece is stored as it
        // is, without the filter that later pieces go through.
        open = juce::Array<juce::uint8> (data, size);
        finishIfComplete();
        return;
    }

    if (open.isEmpty())
        return;

    for (int i = 0; i < size; ++i)
        if (data[i] < 0xF8)
            open.add (data[i]);

    finishIfComplete();
}

void SysExCollectorModel::finishIfComplete()
{
    if (open.isEmpty() || open.getLast() != 0xF7)
        return;

    complete.push_back (open);
    open.clear();

    while ((int) complete.size() > kept)
        complete.pop_front();
}
