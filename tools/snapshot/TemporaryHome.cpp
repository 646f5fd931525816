/*
 * Redirects the process's home for the lifetime of one object, which must therefore outlive
 * whatever uses the folder.
 */
#include "TemporaryHome.h"

#include <cstdlib>

TemporaryHome::TemporaryHome()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("quorix-snapshot-home", "", false))
{
    if (const char* home = std::getenv ("HOME"))
        previous = home;

    folder.createDirectory();
    setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    // If set, these would take precedence over the paths derived from HOME.
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
}

TemporaryHome::~TemporaryHome()
{
    setenv ("HOME", previous.toRawUTF8(), 1);
    folder.deleteRecursively();
}
