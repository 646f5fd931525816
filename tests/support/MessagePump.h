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
