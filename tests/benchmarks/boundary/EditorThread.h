#pragma once

#include <atomic>
#include <thread>
#include <vector>

class VstHost;

/** The host's user-interface thread: opens the editors of some plug-ins in windows of their
    own and gives them idle time every few milliseconds until closed, as hosts do. On Linux the
    framework makes this thread its message thread while an editor is open. */
class EditorThread
{
public:
    EditorThread() = default;
    ~EditorThread();

    /** Whether an X display can take the windows. */
    static bool canOpenEditors();

    /** Opens every editor; false when one could not be opened (they are then all closed). */
    bool open (const std::vector<VstHost*>& hosts);
    void close();

private:
    std::thread thread;
    std::atomic<bool> closing { false };
    /** 0 while the editors open, 1 when all are up, -1 when one failed. */
    std::atomic<int> opened { 0 };
};
