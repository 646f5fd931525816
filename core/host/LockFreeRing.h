#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>

/** A bounded queue that any number of threads may push to and pop from at once, without a lock
    and without allocating after construction.

    Each cell carries a sequence number that says whose turn it is: a pusher may fill the cell
    when the number equals its ticket, a popper may empty it when the number is one past its
    ticket. Tickets are taken by compare-and-swap on two counters, so a thread that is stopped
    half-way through never makes another thread wait: the others see the ring as full (or
    empty) at that cell and return at once. Items are kept in atomics too, so `forEachWaiting`
    may look at them while other threads push and pop.

    Positions are 32-bit and compared by their signed difference, which holds as long as no
    thread sleeps through two thousand million operations. */
template <typename Item>
class LockFreeRing
{
    static_assert (std::is_trivially_copyable<Item>::value, "items are copied as plain bytes");
    static_assert (std::atomic<Item>::is_always_lock_free, "items must fit a lock-free atomic");

public:
    /** Capacity is rounded up to a power of two, at least 2. */
    explicit LockFreeRing (int minimumCapacity)
        : mask (roundedCapacity (minimumCapacity) - 1),
          cells (new Cell[(size_t) mask + 1])
    {
        for (std::uint32_t i = 0; i <= mask; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    LockFreeRing (const LockFreeRing&) = delete;
    LockFreeRing& operator= (const LockFreeRing&) = delete;

    int capacity() const noexcept { return (int) mask + 1; }

    /** How many items wait; exact only while no other thread pushes or pops. */
    int size() const noexcept
    {
        const auto popped = popTicket.load (std::memory_order_acquire);
        const auto pushed = pushTicket.load (std::memory_order_acquire);
        const auto waiting = (std::int32_t) (pushed - popped);
        return waiting < 0 ? 0 : (waiting > capacity() ? capacity() : (int) waiting);
    }

    bool isEmpty() const noexcept { return size() == 0; }

    /** False, and nothing changed, when the ring is full. */
    bool tryPush (Item item) noexcept
    {
        auto ticket = pushTicket.load (std::memory_order_relaxed);

        for (;;)
        {
            Cell& cell = cells[ticket & mask];
            const auto turn = (std::int32_t) (cell.sequence.load (std::memory_order_acquire) - ticket);

            if (turn == 0)
            {
                if (pushTicket.compare_exchange_weak (ticket, ticket + 1, std::memory_order_relaxed))
                {
                    cell.item.store (item, std::memory_order_relaxed);
                    cell.sequence.store (ticket + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (turn < 0)
            {
                return false;
            }
            else
            {
                ticket = pushTicket.load (std::memory_order_relaxed);
            }
        }
    }

    /** False when nothing waits. */
    bool tryPop (Item& item) noexcept
    {
        auto ticket = popTicket.load (std::memory_order_relaxed);

        for (;;)
        {
            Cell& cell = cells[ticket & mask];
            const auto turn = (std::int32_t) (cell.sequence.load (std::memory_order_acquire) - (ticket + 1));

            if (turn == 0)
            {
                if (popTicket.compare_exchange_weak (ticket, ticket + 1, std::memory_order_relaxed))
                {
                    item = cell.item.load (std::memory_order_relaxed);
                    cell.sequence.store (ticket + mask + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (turn < 0)
            {
                return false;
            }
            else
            {
                ticket = popTicket.load (std::memory_order_relaxed);
            }
        }
    }

    /** Pushes after taking out the oldest items while `keep` or more wait (or the ring is full),
        so the newest item always gets in. Under a storm of pushers that keep refilling the ring
        the item gives up after as many tries as the ring has cells; false then. */
    bool pushKeepingNewest (Item item, int keep) noexcept
    {
        const int limit = keep < 1 ? 1 : (keep > capacity() ? capacity() : keep);

        for (int tries = 0; tries <= capacity(); ++tries)
        {
            Item dropped;

            while (size() >= limit && tryPop (dropped))
            {
            }

            if (tryPush (item))
                return true;

            tryPop (dropped);
        }

        return false;
    }

    /** Calls fn with each waiting item, oldest first, without taking it. Items pushed or popped
        meanwhile may or may not be seen; none is seen twice. */
    template <typename Function>
    void forEachWaiting (Function&& fn) const
    {
        const auto last = pushTicket.load (std::memory_order_acquire);

        for (auto ticket = popTicket.load (std::memory_order_acquire); (std::int32_t) (last - ticket) > 0; ++ticket)
        {
            const Cell& cell = cells[ticket & mask];

            if (cell.sequence.load (std::memory_order_acquire) != ticket + 1)
                continue;

            const Item item = cell.item.load (std::memory_order_relaxed);
            std::atomic_thread_fence (std::memory_order_acquire);

            // Taken and refilled while it was read: it is no longer the item of this ticket.
            if (cell.sequence.load (std::memory_order_acquire) == ticket + 1)
                fn (item);
        }
    }

    /** Takes out everything that waits now; what is pushed meanwhile may stay. */
    void clear() noexcept
    {
        Item dropped;

        for (int i = 0; i < capacity() && tryPop (dropped); ++i)
        {
        }
    }

private:
    static std::uint32_t roundedCapacity (int wanted)
    {
        std::uint32_t size = 2;

        while ((int) size < wanted && size < (1u << 30))
            size <<= 1;

        return size;
    }

    struct Cell
    {
        std::atomic<std::uint32_t> sequence { 0 };
        std::atomic<Item> item {};
    };

    const std::uint32_t mask;
    const std::unique_ptr<Cell[]> cells;

    // On lines of their own: pushers and poppers on different cores do not fight over one.
    alignas (64) std::atomic<std::uint32_t> pushTicket { 0 };
    alignas (64) std::atomic<std::uint32_t> popTicket { 0 };
};
