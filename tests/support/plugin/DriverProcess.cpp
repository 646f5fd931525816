/*
 * Starts the driver with a pipe on its standard input and another on its standard output, then
 * exchanges single lines with it. Commands go down one pipe and answers are read back from the
 * other under a time limit. Closing the input pipe is the signal to end, after which the process
 * is waited for, and killed by the destructor if it stays.
 */
#include "DriverProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

DriverProcess::DriverProcess (const std::vector<std::string>& extraEnvironment)
{
    int toChild[2];
    int fromChild[2];

    // The close-on-exec flag keeps the child from inheriting these descriptors. If it held a copy
    // of the write end of its own input, it would never see that input end.
    if (::pipe2 (toChild, O_CLOEXEC) != 0 || ::pipe2 (fromChild, O_CLOEXEC) != 0)
        return;

    std::vector<std::string> environment;

    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back (*entry);

    environment.insert (environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> environmentPointers;

    // The pointers lead into the strings, so they are taken only once the list is complete;
    // growing it afterwards could move the text.
    for (auto& entry : environment)
        environmentPointers.push_back (entry.data());

    environmentPointers.push_back (nullptr);

    std::string program = QUORIX_DRIVER_PATH;
    std::string plugin = QUORIX_PLUGIN_PATH;
    char* arguments[] = { program.data(), plugin.data(), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The copies made by dup2 do not carry the close-on-exec flag, so these two ends survive into
    // the new program.
    posix_spawn_file_actions_adddup2 (&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, fromChild[1], STDOUT_FILENO);

    if (::posix_spawn (&child, program.c_str(), &actions, nullptr, arguments, environmentPointers.data()) != 0)
        child = -1;

    posix_spawn_file_actions_destroy (&actions);
    ::close (toChild[0]);
    ::close (fromChild[1]);
    input = toChild[1];
    output = fromChild[0];
}

DriverProcess::~DriverProcess()
{
    // A process that ended with an error also makes finish() false, but it has been reaped and
    // child is -1, so only one still running is killed.
    if (! finish() && child > 0)
    {
        ::kill (child, SIGKILL);
        int status = 0;
        ::waitpid (child, &status, 0);
    }

    if (output >= 0)
        ::close (output);
}

std::string DriverProcess::ask (const std::string& line, int limitMs)
{
    const auto text = line + "\n";

    if (input < 0 || ::write (input, text.data(), text.size()) != (ssize_t) text.size())
        return {};

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (limitMs);
    std::string answer;

    while (std::chrono::steady_clock::now() < giveUp)
    {
        // Waits in slices of 50 ms so that the time limit is looked at even when nothing arrives.
        pollfd ready { output, POLLIN, 0 };

        if (::poll (&ready, 1, 50) <= 0)
            continue;

        char c = 0;

        // Reading one byte at a time never takes anything beyond the newline. A read of 0 means
        // the driver closed its output, which gives an empty answer.
        if (::read (output, &c, 1) != 1)
            return {};

        if (c == '\n')
            return answer;

        answer += c;
    }

    return {};
}

bool DriverProcess::finish()
{
    if (input >= 0)
        ::close (input);

    input = -1;

    if (child <= 0)
        return true;

    // Closing a plug-in may wait a second for the folder's lock; anything far beyond is a hang.
    for (int i = 0; i < 3000; ++i)
    {
        // 3000 rounds of 10 ms make about 30 seconds.
        int status = 0;

        if (::waitpid (child, &status, WNOHANG) == child)
        {
            child = -1;
            return WIFEXITED (status) && WEXITSTATUS (status) == 0;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return false;
}
