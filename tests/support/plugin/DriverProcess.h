#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

/** The plug-in process driver (tests/plugin/driver) running as a process of its own, with this
    process's environment (its HOME among it) and a few more variables, talked to through its
    standard input and output (DriverProtocol). */
class DriverProcess
{
public:
    /** Starts it on the built plug-in; `extraEnvironment` holds "NAME=value" entries. */
    explicit DriverProcess (const std::vector<std::string>& extraEnvironment = {});
    ~DriverProcess();

    DriverProcess (const DriverProcess&) = delete;
    DriverProcess& operator= (const DriverProcess&) = delete;

    bool isRunning() const { return child > 0; }

    /** Sends one command line; the answer line, or an empty text when none came within the
        (generous) time. */
    std::string ask (const std::string& line, int limitMs = 30000);

    /** Ends its input and waits for it to end; true when it ended of itself. */
    bool finish();

private:
    pid_t child = -1;
    int input = -1;
    int output = -1;
};
