#pragma once

#include <ostream>
#include <string>

/** Prints one line per check ("ok" or "FAIL") and remembers whether any failed. */
class CheckReport
{
public:
    explicit CheckReport (std::ostream& out);

    bool check (bool passed, const std::string& what, const std::string& detail = {});
    /** A line that reports something without judging it. */
    void note (const std::string& what, const std::string& detail);

    int failures() const { return failed; }
    int checks() const { return total; }

private:
    std::ostream& out;
    int total = 0;
    int failed = 0;
};
