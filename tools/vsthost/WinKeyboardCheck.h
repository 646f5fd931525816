#pragma once

#include <string>

/** vsthost keys <plugin>: the plug-in's editor in a host window, clicked and typed at through the
    system's own input (SendInput), as a user does. After a click on each kind of control the
    host's window still has the keyboard focus and Space and Return reach it; only the rename box
    takes the keys while it is open, and gives them back when it closes. One line per check;
    returns the exit status (0 when every check passed). Windows only (run under Wine here). */
int runKeyboardCheck (const std::string& pluginPath);
