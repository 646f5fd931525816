/*
 * Keeps the latest value per channel and parameter in a flat array of atomics. An offer fills its
 * slot first and then sets the slot's bit in a bitmap; the wire clears the bits and reads the
 * slots they name, so repeated offers before that collapse into one.
 */
#include "ParameterTable.h"

#include "NrpnForm.h"

ParameterTable::ParameterTable()
    : slots (new Slot[(size_t) slotCount])
{
}

int ParameterTable::slotFor (int channel, int nrpn) noexcept
{
    if (channel < 1 || channel > 16)
        return -1;

    // Channel 2, NRPN 5 gives 257 + 5 = 262; the clock mode takes the channel's last slot, 256 on
    // channel 1.
    const int base = (channel - 1) * slotsPerChannel;

    if (nrpn >= 0 && nrpn < programSlots)
        return base + nrpn;

    return nrpn == NrpnForm::clockModeNrpn ? base + programSlots : -1;
}

int ParameterTable::nrpnOf (int slot) noexcept
{
    const int inChannel = slot % slotsPerChannel;
    return inChannel < programSlots ? inChannel : NrpnForm::clockModeNrpn;
}

bool ParameterTable::offer (int channel, int nrpn, int value, double dueMs, juce::uint32 epoch) noexcept
{
    const int slot = slotFor (channel, nrpn);

    if (slot < 0)
        return false;

    auto& s = slots[(size_t) slot];
    // Stored before the word: read loads the word first, with acquire, so the due time and order
    // it sees are at least as new as the value.
    s.dueMs.store (dueMs, std::memory_order_relaxed);
    s.order.store (offers.fetch_add (1, std::memory_order_relaxed), std::memory_order_relaxed);
    // Sequentially consistent: a writer that reads its parameter back after offering sees any
    // value offered after its own (MidiCntrState::sendParameterByte).
    s.word.store (((std::uint64_t) epoch << 16) | (std::uint64_t) (value & 0x3FFF));

    // After the value: a wire that sees the flag sees this value or a newer one.
    offered[(size_t) (slot / 64)].fetch_or (std::uint64_t { 1 } << (slot % 64), std::memory_order_acq_rel);
    return true;
}

ParameterTable::Offer ParameterTable::read (int slot) const noexcept
{
    const auto& s = slots[(size_t) slot];
    const auto word = s.word.load (std::memory_order_acquire);
    Offer o;
    o.slot = slot;
    o.value = (int) (word & 0x3FFF);
    o.epoch = (juce::uint32) (word >> 16);
    o.dueMs = s.dueMs.load (std::memory_order_relaxed);
    o.order = s.order.load (std::memory_order_relaxed);
    return o;
}

bool ParameterTable::hasOffers() const noexcept
{
    // Only peeks: the bits stay set for takeOffered.
    for (const auto& word : offered)
        if (word.load (std::memory_order_acquire) != 0)
            return true;

    return false;
}
