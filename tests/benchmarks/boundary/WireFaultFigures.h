#pragma once

/** The wire's figures for the faults a user hears, in simulated time (WireScenarios), printed by
    the boundary benchmark: how many values of delayed automation arrive and how near their
    time; how long a form waits beside a dense stream; how late a clock tick is with dumps on
    the wire; how long one pass of the wire takes over a large late burst and over thousands of
    waiting values; and, with the real output on a virtual device and cable, how long closing
    the last port holds the calling thread with notes sounding or a SysEx under way. */
namespace WireFaultFigures
{
void print();
}
