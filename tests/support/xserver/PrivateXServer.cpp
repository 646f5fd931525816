/*
 * Spawns at most one Xvfb per process and points DISPLAY at it. The child inherits the write end
 * of a pipe, picks a free display number itself and reports it there, which also tells launch that
 * the server is ready. start remembers the outcome for later calls, and stopServer, run at exit,
 * ends the child and reaps it.
 */
#include "PrivateXServer.h"

#if defined(__linux__)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace
{
constexpr const char* serverPath = "/usr/bin/Xvfb";
constexpr int startLimitMs = 20000;

pid_t serverPid = 0;

void stopServer()
{
    if (serverPid <= 0)
        return;

    kill (serverPid, SIGTERM);
    waitpid (serverPid, nullptr, 0);
    serverPid = 0;
}

/** The display number the server writes to `fd` once it accepts connections; -1 on failure. */
int readDisplayNumber (int fd)
{
    // The bytes "99\n" give 99; an empty line, a closed pipe or 20 s of silence gives -1. The time
    // limit starts afresh for each byte.
    std::string text;
    pollfd watched { fd, POLLIN, 0 };

    while (poll (&watched, 1, startLimitMs) > 0)
    {
        char c = 0;

        if (read (fd, &c, 1) != 1)
            break;

        if (c == '\n')
            return text.empty() ? -1 : std::atoi (text.c_str());

        text += c;
    }

    return -1;
}

bool launch (const char*& whyNot)
{
    if (access (serverPath, X_OK) != 0)
    {
        whyNot = "Xvfb is not installed";
        return false;
    }

    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
    {
        whyNot = "no pipe for the server's display number";
        return false;
    }

    const std::string fdText = std::to_string (pipeEnds[1]);
    const std::string screen = std::to_string (PrivateXServer::screenWidth) + "x"
                             + std::to_string (PrivateXServer::screenHeight) + "x24";
    // -noreset keeps the server from resetting when its last client disconnects.
    const char* arguments[] = { serverPath, "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(),
                                "-nolisten", "tcp", "-noreset", nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn (&serverPid, serverPath, &actions, nullptr,
                                     const_cast<char* const*> (arguments), environ);
    posix_spawn_file_actions_destroy (&actions);
    // Only the child may hold the write end from here on: if it dies early, read then sees the end
    // of the pipe instead of waiting out the limit.
    close (pipeEnds[1]);

    const int displayNumber = spawned == 0 ? readDisplayNumber (pipeEnds[0]) : -1;
    close (pipeEnds[0]);

    if (displayNumber < 0)
    {
        stopServer();
        whyNot = "Xvfb did not start";
        return false;
    }

    std::atexit (stopServer);
    setenv ("DISPLAY", (":" + std::to_string (displayNumber)).c_str(), 1);
    return true;
}
}

bool PrivateXServer::start (const char*& whyNot)
{
    static const char* failure = nullptr;
    // The static initialiser runs once, so later calls repeat the first result and its reason,
    // failures included.
    static const bool started = launch (failure);
    whyNot = failure;
    return started;
}

#endif
