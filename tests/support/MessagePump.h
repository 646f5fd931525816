#pragma once

#include <functional>

/** Runs the message loop of the test thread (the message thread) until the condition holds or
    the generous time limit passes; returns whether the condition held. Never use it to check
    how fast something happened. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int limitMs = 10000);

/** Runs the message loop for a short while, for checks that something did NOT happen. */
void pumpMessagesFor (int ms);
