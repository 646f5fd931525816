/*
 * Counts arriving threads down and makes each yield until none is missing.
 */
#include "StartLine.h"

#include <thread>

StartLine::StartLine (int threads) : waiting (threads)
{
}

void StartLine::arriveAndWait()
{
    --waiting;

    while (waiting.load() > 0)
        std::this_thread::yield();
}
