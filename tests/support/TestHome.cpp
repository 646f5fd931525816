#include "TestHome.h"

#include <cstdlib>

juce::File useTemporaryHome()
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("quorix-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
    return home;
}

juce::File settingsFolderUnderHome()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getSiblingFile ("VornSettings");
}
