#pragma once

#include <atomic>

/** What the editor keeps in the instance between its windows: zoom, the keyboard's velocity and
    lowest key, the port scan's state and whether a window or a host-slot dialog is open.

    Thread: the message thread, except `hostSlotDialogOpen`, which the host's program paths read
    on any thread. Plain data; core only holds it, the editor gives it meaning.
*/
struct EditorPreferences
{
    float scale = 1.0f;
    int velocity = 100;
    int lowestNote = 36;
    bool scanMode = false;
    int scanInPort = 0;
    int scanOutPort = 0;
    bool editorReady = false;
    std::atomic<bool> hostSlotDialogOpen { false };
};
