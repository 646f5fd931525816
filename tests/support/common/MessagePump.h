#pragma once

#include <functional>

/** Runs the message loop of the test thread (the message thread) until the condition holds or
    the generous time limit passes; returns whether the condition held. Never use it to check
    how fast something happened. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int limitMs = 10000);

/** Runs the message loop for a short while, for checks that something did NOT happen. */
void pumpMessagesFor (int ms);

/** Waits, without running this thread's message loop, until a condition that other threads bring
    about holds (a plug-in loaded through the VST host runs its own message thread), or the
    generous time limit passes; returns whether the condition held. */
bool waitUntil (const std::function<bool()>& condition, int limitMs = 15000);

/** Waits, as waitUntil does, until a count that other threads raise has stayed the same for
    `quietMs` (what a plug-in in the VST host sends, which this process cannot ask about);
    returns whether it did within the limit. */
bool waitUntilSteady (const std::function<size_t()>& count, int quietMs = 100, int limitMs = 20000);
