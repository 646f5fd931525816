/*
 * Holds one open flag per parameter; a begin or end returns true only when it flips that flag, so
 * repeats and out-of-range indices are refused.
 */
#include "GesturePairing.h"

// A negative count would turn into a huge size, so it becomes zero and every index is then out of
// range.
GesturePairing::GesturePairing (int parameterCount)
    : open ((std::size_t) (parameterCount > 0 ? parameterCount : 0), false)
{
}

bool GesturePairing::isOpen (int index) const
{
    return index >= 0 && index < (int) open.size() && open[(std::size_t) index];
}

bool GesturePairing::begin (int index)
{
    if (index < 0 || index >= (int) open.size() || open[(std::size_t) index])
        return false;

    open[(std::size_t) index] = true;
    return true;
}

bool GesturePairing::end (int index)
{
    if (! isOpen (index))
        return false;

    open[(std::size_t) index] = false;
    return true;
}

std::vector<int> GesturePairing::endAll()
{
    return endAllBut ([] (int) { return false; });
}

std::vector<int> GesturePairing::endAllBut (const std::function<bool (int index)>& keepOpen)
{
    std::vector<int> ended;

    for (std::size_t i = 0; i < open.size(); ++i)
    {
        // keepOpen is asked only about open parameters.
        if (open[i] && ! keepOpen ((int) i))
        {
            open[i] = false;
            ended.push_back ((int) i);
        }
    }

    return ended;
}
