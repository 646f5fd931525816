/*
 * Writes check results as text lines while counting them; notes are printed but not counted.
 */
#include "CheckReport.h"

CheckReport::CheckReport (std::ostream& stream) : out (stream) {}

bool CheckReport::check (bool passed, const std::string& what, const std::string& detail)
{
    ++total;

    if (! passed)
        ++failed;

    out << (passed ? "ok   " : "FAIL ") << what;

    if (! detail.empty())
        out << ": " << detail;

    // Flushed at once, so the line is out even if the next check crashes.
    out << '\n' << std::flush;
    return passed;
}

void CheckReport::note (const std::string& what, const std::string& detail)
{
    out << "info " << what << ": " << detail << '\n' << std::flush;
}
