#include "TestHome.h"

#include "core/files/FileStoreLock.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
/** Every folder this process made, removed with everything in it when the process ends: a test
    run makes thousands of them. Folders of a process that crashes or is killed stay behind. A
    forked child that exits normally leaves its parent's folders alone. */
class MadeFolders
{
public:
    ~MadeFolders()
    {
        const std::lock_guard<std::mutex> hold (lock);
        std::error_code ignored;

        if (getpid() != owner)
            return;

        for (const auto& folder : folders)
            std::filesystem::remove_all (folder, ignored);
    }

    void add (const std::string& folder)
    {
        const std::lock_guard<std::mutex> hold (lock);
        folders.push_back (folder);
    }

private:
    const pid_t owner = getpid();
    std::mutex lock;
    std::vector<std::string> folders;
};

MadeFolders& madeFolders()
{
    static MadeFolders folders;
    return folders;
}
}

juce::File makeTemporaryFolder (const char* prefix)
{
    // mkdtemp makes the folder atomically: test processes that ctest runs side by side must never
    // share a folder, or one would read the files another is writing.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (juce::String (prefix) + "-XXXXXX").getFullPathName().toStdString();
    const char* made = mkdtemp (pattern.data());
    jassert (made != nullptr);

    if (made != nullptr)
        madeFolders().add (made);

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

juce::Array<juce::File> entriesBesideTheLockFile (const juce::File& folder, int whatToFind, const juce::String& pattern)
{
    auto found = folder.findChildFiles (whatToFind, false, pattern);
    found.removeIf ([&folder] (const juce::File& file) { return file == FileStoreLock::lockFileOf (folder); });
    return found;
}
