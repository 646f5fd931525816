#pragma once

/** The wire's figures for the faults a user hears, in simulated time (WireScenarios), printed by
    the boundary benchmark: how many values of delayed automation arrive and how near their
    time; how long a form waits beside a dense stream; how late a clock tick is with dumps on
    the wire; how long one pass of the wire takes over a large late burst. */
namespace WireFaultFigures
{
void print();
}
