#pragma once

#include <vector>

/** Texts the parameter tests expect, written out independently of the tables that produce them,
    for the suites of the texts and of the menus built from them. Functions rather than variables:
    other files' tables of rows copy them while the program starts. */
struct ExpectedParameterTexts
{
    /** The modulation destinations, indexed by value. */
    static const std::vector<const char*>& modulationDestinations();

    /** The 26 category names, indexed by category. */
    static const std::vector<const char*>& categories();
};
