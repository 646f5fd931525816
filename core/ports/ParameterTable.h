#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

/** Parameter values waiting for the wire, one slot per channel and NRPN number.

    Any thread may offer a value, the audio thread included: an offer is two atomic stores and
    an atomic OR, so it never waits, never spins and never allocates. A value offered for a slot
    that still waits replaces the one waiting (the latest value wins); 16 channels times every
    slot wait at once without anything pushed out. The wire thread takes the slots offered since
    it last looked with one exchange per 64 slots.

    Each offer carries its due time and the epoch of the ordered messages (program selections,
    SysEx) sent before it, so the wire can put each value in its place among them. */
class ParameterTable
{
public:
    /** NRPN 0 .. 255: the program's parameters. */
    static constexpr int programSlots = 256;
    /** And one for the synthesizer's clock mode (NrpnForm::clockModeNrpn), the one global
        parameter that is sent. */
    static constexpr int slotsPerChannel = programSlots + 1;
    static constexpr int slotCount = 16 * slotsPerChannel;

    ParameterTable();

    /** The slot of an NRPN number on a channel (1 .. 16); -1 for a number without a slot. */
    static int slotFor (int channel, int nrpn) noexcept;
    static int channelOf (int slot) noexcept { return slot / slotsPerChannel + 1; }
    static int nrpnOf (int slot) noexcept;
    /** A program parameter, which a new program replaces; the clock mode is not one. */
    static bool isProgramParameter (int slot) noexcept { return slot % slotsPerChannel < programSlots; }

    /** Any thread, wait-free. False when the NRPN number has no slot. */
    bool offer (int channel, int nrpn, int value, double dueMs, juce::uint32 epoch) noexcept;

    struct Offer
    {
        int slot = 0;
        int value = 0;
        double dueMs = 0.0;
        juce::uint32 epoch = 0;
        /** Counts the offers made to the table: tells apart values due at the same moment. */
        std::uint64_t order = 0;
    };

    /** Wire thread: calls `take` with each slot offered since the last call (its latest value). */
    template <typename Take>
    void takeOffered (Take&& take)
    {
        for (int w = 0; w < offeredWords; ++w)
        {
            for (auto bits = offered[(size_t) w].exchange (0, std::memory_order_acq_rel); bits != 0; bits &= bits - 1)
            {
                const int slot = w * 64 + __builtin_ctzll (bits);
                take (read (slot));
            }
        }
    }

    /** Whether anything was offered since the wire last looked. */
    bool hasOffers() const noexcept;

private:
    struct Slot
    {
        std::atomic<std::uint64_t> word { 0 };    // value in the low 16 bits, epoch above
        std::atomic<double> dueMs { 0.0 };
        std::atomic<std::uint64_t> order { 0 };
    };

    static constexpr int offeredWords = (slotCount + 63) / 64;

    Offer read (int slot) const noexcept;

    std::unique_ptr<Slot[]> slots;
    std::array<std::atomic<std::uint64_t>, offeredWords> offered {};
    std::atomic<std::uint64_t> offers { 0 };
};
