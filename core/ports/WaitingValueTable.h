#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

/** Parameter values waiting for the wire, one slot per channel and NRPN number.

    Any thread may offer a value, the audio thread included: an offer never waits on another
    thread and never allocates. A value offered for a slot that still waits replaces the one
    waiting (the latest value wins); 16 channels times every slot wait at once without anything
    pushed out. The wire thread takes the slots offered since it last looked with one exchange
    per 64 slots.

    Each offer carries its due time and the epoch of the ordered messages (program selections,
    SysEx) sent before it, so the wire can put each value in its place among them. Value, due
    time and order belong together: two threads offering to one slot at once must not leave one
    thread's value with the other's due time (an editor value taking automation's delay). So each
    of the slot's three words carries the number of the offer that wrote it, numbered per slot,
    and a word only ever takes a newer offer's contents (a compare-exchange that an older offer
    gives up at once, and that retries only when an older offer slipped in between: at most once
    per other thread). The wire takes a slot only when its three words carry one number; while
    they do not, an offer is still writing, and it flags the slot again when it is done. */
class WaitingValueTable
{
public:
    /** NRPN 0 .. 255: the program's parameters. */
    static constexpr int programSlots = 256;
    /** And one for the synthesizer's clock mode (NrpnForm::clockModeNrpn), the one global
        parameter that is sent. */
    static constexpr int slotsPerChannel = programSlots + 1;
    static constexpr int slotCount = 16 * slotsPerChannel;

    WaitingValueTable();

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
                Offer offer;

                if (read (slot, offer))
                    take (offer);
            }
        }
    }

    /** Whether anything was offered since the wire last looked. */
    bool hasOffers() const noexcept;

private:
    /** Each word: the offer's number in its slot in the top 18 bits, its contents below. */
    struct Slot
    {
        std::atomic<std::uint64_t> word { 0 };    // value in the low 14 bits, epoch in the next 32
        std::atomic<std::uint64_t> due { 0 };     // due time in 1/256 ms, 46 bits, two's complement
        std::atomic<std::uint64_t> order { 0 };   // the table's count of offers, 46 bits
        std::atomic<std::uint32_t> offersMade { 0 };
    };

    static constexpr int offeredWords = (slotCount + 63) / 64;

    /** False while an offer is still writing the slot. */
    bool read (int slot, Offer& offer) const noexcept;

    std::unique_ptr<Slot[]> slots;
    std::array<std::atomic<std::uint64_t>, offeredWords> offered {};
    std::atomic<std::uint64_t> offers { 0 };
};
