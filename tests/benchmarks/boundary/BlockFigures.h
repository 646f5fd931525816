#pragma once

#include <vector>

/** What one audio block cost the host: the time of its calls into the plug-in and what the
    audio thread did meanwhile that it should not. */
struct BlockCost
{
    double microseconds = 0.0;
    long allocations = 0;
    long lockWaits = 0;
    double lockWaitMicroseconds = 0.0;
};

/** The blocks of one case for one plug-in, summed up. */
class BlockFigures
{
public:
    void add (const BlockCost& cost);

    int blocks() const { return (int) times.size(); }
    double median() const { return percentile (0.5); }
    /** The cost that `fraction` of the blocks stay at or under (0.999: all but one in a thousand). */
    double percentile (double fraction) const;
    double worst() const { return percentile (1.0); }
    double allocationsPerBlock() const;
    double lockWaitsPerBlock() const;
    double lockWaitMicrosecondsPerBlock() const;

private:
    std::vector<double> times;
    long allocations = 0;
    long lockWaits = 0;
    double lockWaitMicroseconds = 0.0;
};
