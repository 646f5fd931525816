/*
 * Counts heap allocations per thread by defining malloc, its relatives and operator new in the
 * program itself, as far as the build allows. They raise a thread-local total, but only while that
 * thread's counting flag is on. A counter remembers the total at its start and reports the
 * difference, so the total is never reset. Counters and pauses save the flag and put it back when
 * destroyed, so they must end in reverse order of creation, on the thread that made them.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define QUORIX_WATCH_MALLOC 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  // Nested rather than joined with &&, because a preprocessor without __has_feature could not
  // parse the call.
  #define QUORIX_WATCH_MALLOC 0
 #endif
#endif

// ThreadSanitizer's runtime is linked whole and defines the global operator new family itself;
// a second definition would not link, so there the counter sees nothing.
#if defined(__SANITIZE_THREAD__)
 #define QUORIX_REPLACE_OPERATOR_NEW 0
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define QUORIX_REPLACE_OPERATOR_NEW 0
 #endif
#endif

#if ! defined(QUORIX_REPLACE_OPERATOR_NEW)
 #define QUORIX_REPLACE_OPERATOR_NEW 1
#endif

#if ! defined(QUORIX_WATCH_MALLOC) && defined(__GLIBC__)
 // __GLIBC__ comes from the library headers included above, so this test must stay below them.
 #define QUORIX_WATCH_MALLOC 1
#elif ! defined(QUORIX_WATCH_MALLOC)
 #define QUORIX_WATCH_MALLOC 0
#endif

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

// Only the stand-ins below count; a build that keeps both its malloc and its operator new
// (ThreadSanitizer's) has none, and the counter there sees nothing.
#if QUORIX_WATCH_MALLOC || QUORIX_REPLACE_OPERATOR_NEW
void noteAllocation() noexcept
{
    // Must not allocate: malloc calls this, so it would call itself without end.
    if (counting)
        ++allocations;
}
#endif
}

// A nested counter's allocations also count for the outer one: with the outer made at total 10 and
// the inner at 12, three more allocations give 5 and 3.
AllocationCounter::AllocationCounter()
    : wasCounting (counting), countedBefore (allocations)
{
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    counting = wasCounting;
}

long AllocationCounter::count() const
{
    return allocations - countedBefore;
}

AllocationCounter::Paused::Paused()
    : wasCounting (counting)
{
    // Allocations made now leave the total unchanged, so enclosing counters miss them. A counter
    // made inside the pause turns counting on again until it ends.
    counting = false;
}

AllocationCounter::Paused::~Paused()
{
    counting = wasCounting;
}

bool AllocationCounter::seesEveryAllocation()
{
    return QUORIX_WATCH_MALLOC != 0;
}

bool AllocationCounter::seesOperatorNew()
{
    return QUORIX_REPLACE_OPERATOR_NEW != 0;
}

//==================================================================================================
#if QUORIX_WATCH_MALLOC
// glibc lets a program put its own allocation functions in front of the library's; these count
// and hand over to glibc's own. free needs no stand-in.
extern "C"
{
void* __libc_malloc (std::size_t size);
void* __libc_calloc (std::size_t count, std::size_t size);
void* __libc_realloc (void* p, std::size_t size);
void* __libc_memalign (std::size_t alignment, std::size_t size);

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    // On a 64-bit system 0 and 4 fail the first test; 24 fails the second, as 24 & 23 is 16.
    // Nothing is counted then.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    noteAllocation();
    void* p = __libc_memalign (alignment, size);

    if (p == nullptr)
        return ENOMEM;

    *result = p;
    return 0;
}
}
#endif

#if QUORIX_REPLACE_OPERATOR_NEW
namespace
{
void* allocate (std::size_t size)
{
    // With malloc watched, the call below is counted there; noting it here too would count it
    // twice.
    if (! QUORIX_WATCH_MALLOC)
        noteAllocation();

    // malloc may return null for size 0, which would look like a failure, so at least one byte is
    // requested.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (! QUORIX_WATCH_MALLOC)
        noteAllocation();

    void* p = nullptr;
    // posix_memalign rejects alignments below a pointer's size, so 4 becomes 8 on a 64-bit system.
    const auto align = std::max (static_cast<std::size_t> (alignment), sizeof (void*));

    if (posix_memalign (&p, align, size == 0 ? 1 : size) == 0)
        return p;

    throw std::bad_alloc();
}
}

// The global operator new of the whole test binary; with malloc watched it is counted there.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}

// Plain free fits every form, because the replaced operators get their memory from malloc or
// posix_memalign. Change both sides together.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
#endif
