/*
 * Runs the whole life of the editors on one thread: it creates the windows, idles and pumps them,
 * and closes them again. The caller waits in open() until that thread reports through `opened`,
 * and ends it through `closing`.
 */
#include "EditorThread.h"

#include "tools/vsthost/VstHost.h"
#include "tools/vsthost/X11EditorWindow.h"

#include <chrono>
#include <cstdlib>
#include <memory>

EditorThread::~EditorThread()
{
    close();
}

bool EditorThread::canOpenEditors()
{
    const char* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == '\0')
        return false;

    X11EditorWindow::prepareXlib();
    return X11EditorWindow::displayAvailable();
}

bool EditorThread::open (const std::vector<VstHost*>& hosts)
{
    // Ends any earlier run first: assigning to a thread that is still joinable would terminate the
    // program.
    close();
    closing = false;
    opened = 0;

    thread = std::thread ([this, hosts]
    {
        std::vector<std::unique_ptr<X11EditorWindow>> windows;
        std::vector<VstHost*> shown;

        for (auto* host : hosts)
        {
            EditorSize size;
            auto window = std::make_unique<X11EditorWindow>();

            // The order matters: the window needs the editor's size, and the editor needs the
            // window's handle. A host that fails any step is not listed, so closeEditor is not
            // called for it.
            if (host->editorRect (size) && window->create (size.width, size.height, "benchmark")
                && host->openEditor (window->nativeHandle()))
            {
                shown.push_back (host);
                windows.push_back (std::move (window));
            }
        }

        opened = shown.size() == hosts.size() ? 1 : -1;

        while (opened > 0 && ! closing)
        {
            for (size_t i = 0; i < shown.size(); ++i)
            {
                shown[i]->idleEditor();
                windows[i]->pumpEvents();
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        // The editors close on the thread that opened them, while their windows still exist.
        for (auto* host : shown)
            host->closeEditor();
    });

    while (opened == 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    if (opened < 0)
    {
        // After a failure the thread has skipped its idle loop and closes the editors that did
        // open; this waits for that.
        close();
        return false;
    }

    return true;
}

void EditorThread::close()
{
    closing = true;

    if (thread.joinable())
        thread.join();
}
