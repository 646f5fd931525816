/*
 * Holds one process-wide rule and a flag that guards it: the rule is stored before the flag is
 * raised, and check() calls the rule only once it sees the flag.
 */
#include "FileFaults.h"

FileFaults::Rule& FileFaults::rule()
{
    static Rule current;
    return current;
}

std::atomic<bool>& FileFaults::active()
{
    static std::atomic<bool> set { false };
    return set;
}

FileFaults::Fault FileFaults::check (Call call, const juce::File& file)
{
    if (! active().load (std::memory_order_acquire))
        return Fault::none;

    return rule() (call, file);
}

FileFaults::Scoped::Scoped (Rule newRule)
{
    rule() = std::move (newRule);
    active().store (rule() != nullptr, std::memory_order_release);
}

FileFaults::Scoped::~Scoped()
{
    active().store (false, std::memory_order_release);
    rule() = nullptr;
}
