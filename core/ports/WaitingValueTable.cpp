#include "WaitingValueTable.h"

#include "core/protocol/NrpnForm.h"

#include <cmath>

WaitingValueTable::WaitingValueTable()
    : slots (new Slot[(size_t) slotCount])
{
}

int WaitingValueTable::slotFor (int channel, int nrpn) noexcept
{
    if (channel < 1 || channel > 16)
        return -1;

    const int base = (channel - 1) * slotsPerChannel;

    if (nrpn >= 0 && nrpn < programSlots)
        return base + nrpn;

    return nrpn == NrpnForm::clockModeNrpn ? base + programSlots : -1;
}

int WaitingValueTable::nrpnOf (int slot) noexcept
{
    const int inChannel = slot % slotsPerChannel;
    return inChannel < programSlots ? inChannel : NrpnForm::clockModeNrpn;
}

namespace
{
constexpr int contentBits = 46;
constexpr std::uint64_t contentMask = (std::uint64_t { 1 } << contentBits) - 1;
constexpr double dueSteps = 256.0;   // per millisecond: about four years either side of zero
constexpr double largestDue = (double) (std::int64_t { 1 } << (contentBits - 1)) - 1.0;

/** 18 bits: an offer stalled while 2^17 newer ones reach its slot would pass for newer. */
constexpr std::uint32_t numberMask = (std::uint32_t { 1 } << (64 - contentBits)) - 1;

std::uint32_t numberOf (std::uint64_t word) noexcept { return (std::uint32_t) (word >> contentBits); }

std::uint64_t numbered (std::uint32_t number, std::uint64_t contents) noexcept
{
    return ((std::uint64_t) number << contentBits) | (contents & contentMask);
}

/** Numbers wrap; an offer is newer when it lies less than half the range ahead. */
bool isNewer (std::uint32_t number, std::uint32_t than) noexcept
{
    const auto ahead = (number - than) & numberMask;
    return ahead != 0 && ahead < numberMask / 2 + 1;
}

/** Writes `desired` unless a newer offer's word is already there. An older offer that slipped in
    between costs one more try; each thread has at most one offer under way, so the tries are
    bounded by the threads. */
void storeIfNewer (std::atomic<std::uint64_t>& word, std::uint64_t desired) noexcept
{
    auto current = word.load (std::memory_order_relaxed);

    // Sequentially consistent: a writer that reads its parameter back after offering sees any
    // value offered after its own (SynthLink::sendParameterByte).
    while (isNewer (numberOf (desired), numberOf (current))
           && ! word.compare_exchange_strong (current, desired, std::memory_order_seq_cst, std::memory_order_relaxed))
    {
    }
}

std::uint64_t dueContents (double dueMs) noexcept
{
    // Rounded up: a value never falls due before the time it was offered for.
    const double steps = juce::jlimit (-largestDue, largestDue, std::ceil (dueMs * dueSteps));
    return (std::uint64_t) (std::int64_t) (std::isnan (steps) ? 0.0 : steps);
}

double dueOf (std::uint64_t word) noexcept
{
    const auto contents = (std::int64_t) ((word & contentMask) << (64 - contentBits)) >> (64 - contentBits);
    return (double) contents / dueSteps;
}
}

bool WaitingValueTable::offer (int channel, int nrpn, int value, double dueMs, juce::uint32 epoch) noexcept
{
    const int slot = slotFor (channel, nrpn);

    if (slot < 0)
        return false;

    auto& s = slots[(size_t) slot];
    const auto number = (s.offersMade.fetch_add (1, std::memory_order_relaxed) + 1) & numberMask;
    storeIfNewer (s.due, numbered (number, dueContents (dueMs)));
    storeIfNewer (s.order, numbered (number, offers.fetch_add (1, std::memory_order_relaxed)));
    storeIfNewer (s.word, numbered (number, ((std::uint64_t) epoch << 14) | (std::uint64_t) (value & 0x3FFF)));

    // After the words: a wire that sees the flag sees this offer or a newer one.
    offered[(size_t) (slot / 64)].fetch_or (std::uint64_t { 1 } << (slot % 64), std::memory_order_acq_rel);
    return true;
}

bool WaitingValueTable::read (int slot, Offer& offer) const noexcept
{
    const auto& s = slots[(size_t) slot];
    const auto word = s.word.load (std::memory_order_acquire);
    const auto due = s.due.load (std::memory_order_acquire);
    const auto order = s.order.load (std::memory_order_acquire);

    if (numberOf (word) != numberOf (due) || numberOf (word) != numberOf (order))
        return false;

    offer.slot = slot;
    offer.value = (int) (word & 0x3FFF);
    offer.epoch = (juce::uint32) ((word & contentMask) >> 14);
    offer.dueMs = dueOf (due);
    offer.order = order & contentMask;
    return true;
}

bool WaitingValueTable::hasOffers() const noexcept
{
    for (const auto& word : offered)
        if (word.load (std::memory_order_acquire) != 0)
            return true;

    return false;
}
