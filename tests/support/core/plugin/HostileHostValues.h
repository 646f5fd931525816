#pragma once

#include <limits>

/** Values a host may hand to a parameter, and what becomes of each: limited to the bottom or the
    top of the slot's range, or ignored (nothing stored, nothing sent). */
namespace HostileHostValues
{
enum class Outcome
{
    bottom,
    top,
    ignored
};

struct Case
{
    const char* what;
    float value;
    Outcome outcome;
};

inline const Case cases[] = {
    { "-1", -1.0f, Outcome::bottom },
    { "-0.5", -0.5f, Outcome::bottom },
    { "-0.0", -0.0f, Outcome::bottom },
    { "0", 0.0f, Outcome::bottom },
    { "1", 1.0f, Outcome::top },
    { "1.5", 1.5f, Outcome::top },
    { "2", 2.0f, Outcome::top },
    { "1e30", 1.0e30f, Outcome::top },
    { "-1e30", -1.0e30f, Outcome::bottom },
    { "NaN", std::numeric_limits<float>::quiet_NaN(), Outcome::ignored },
    { "+inf", std::numeric_limits<float>::infinity(), Outcome::ignored },
    { "-inf", -std::numeric_limits<float>::infinity(), Outcome::ignored },
    // Denormals are legal values, only very small ones.
    { "smallest denormal", std::numeric_limits<float>::denorm_min(), Outcome::bottom },
    { "largest denormal", std::numeric_limits<float>::min() * 0.999f, Outcome::bottom },
    { "negative denormal", -std::numeric_limits<float>::denorm_min(), Outcome::bottom },
};

/** A few slots with different maxima, and the NRPN numbers they are sent under. */
struct Slot
{
    int index;
    int maximum;
    int nrpn;
};

inline const Slot slots[] = {
    { 0, 120, 0 },
    { 2, 103, 2 },
    { 13, 3, 11 },
    { 20, 164, 15 },
    { 101, 250, 91 },
    { 136, 126, 136 },
};

/** Where each slot starts before a case: inside the range, away from both ends. */
inline int startByte (const Slot& slot) { return (slot.maximum + 1) / 2; }

inline int expectedByte (const Slot& slot, Outcome outcome)
{
    switch (outcome)
    {
        case Outcome::bottom:  return 0;
        case Outcome::top:     return slot.maximum;
        case Outcome::ignored: break;
    }

    return startByte (slot);
}
}
