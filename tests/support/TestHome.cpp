#include "TestHome.h"

#include <cstdlib>

juce::File makeTemporaryFolder (const char* prefix)
{
    // mkdtemp makes the folder atomically: test processes that ctest runs side by side must never
    // share a folder, or one would read the files another is writing.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (juce::String (prefix) + "-XXXXXX").getFullPathName().toStdString();
    const char* made = mkdtemp (pattern.data());
    jassert (made != nullptr);
    return juce::File (juce::String::fromUTF8 (made != nullptr ? made : pattern.c_str()));
}

juce::File useTemporaryHome()
{
    const auto home = makeTemporaryFolder ("quorix-home");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
    return home;
}

juce::File settingsFolderUnderHome()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getSiblingFile ("VornSettings");
}
