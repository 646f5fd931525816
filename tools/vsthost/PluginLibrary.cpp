/*
 * Wraps the system's loader behind three small functions, one set for Windows and one for the
 * other platforms, so that the class code below has no platform branches. The class holds at most
 * one library: loading drops the previous one first, and destruction drops the last.
 */
#include "PluginLibrary.h"

#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>

 #include "WideText.h"
#else
 #include <dlfcn.h>
#endif

namespace
{
#ifdef _WIN32
std::string describeLastError()
{
    // Has to run directly after the failed load, as later system calls may replace the error code.
    return "LoadLibraryW failed with error " + std::to_string ((unsigned long) GetLastError());
}

void* openLibrary (const std::string& path, std::string& error)
{
    HMODULE module = LoadLibraryW (widen (path).c_str());

    if (module == nullptr)
        error = describeLastError();

    return (void*) module;
}

void closeLibrary (void* handle)
{
    FreeLibrary ((HMODULE) handle);
}

void* lookUp (void* handle, const char* name)
{
    return (void*) GetProcAddress ((HMODULE) handle, name);
}
#else
void* openLibrary (const std::string& path, std::string& error)
{
    // RTLD_LOCAL keeps the plug-in's symbols out of the host's namespace, as real hosts do.
    void* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "dlopen failed";
    }

    return handle;
}

void closeLibrary (void* handle)
{
    dlclose (handle);
}

void* lookUp (void* handle, const char* name)
{
    return dlsym (handle, name);
}
#endif
} // namespace

PluginLibrary::~PluginLibrary()
{
    unload();
}

bool PluginLibrary::load (const std::string& path)
{
    unload();
    error.clear();
    handle = openLibrary (path, error);
    return handle != nullptr;
}

void PluginLibrary::unload()
{
    if (handle != nullptr)
        closeLibrary (handle);

    // Clearing the handle makes a repeated unload, such as the destructor's, do nothing.
    handle = nullptr;
}

void* PluginLibrary::findSymbol (const char* name) const
{
    return handle != nullptr ? lookUp (handle, name) : nullptr;
}
