#pragma once

#include <string>

/** A plug-in's shared library, loaded for as long as this object lives. The only place that
    knows how the platform loads code, so the host itself stays portable. */
class PluginLibrary
{
public:
    PluginLibrary() = default;
    ~PluginLibrary();

    PluginLibrary (const PluginLibrary&) = delete;
    PluginLibrary& operator= (const PluginLibrary&) = delete;

    /** Loads the file (a UTF-8 path); on failure returns false and leaves the reason in lastError(). */
    bool load (const std::string& path);
    void unload();
    bool isLoaded() const { return handle != nullptr; }

    /** The address of an exported symbol, or nullptr. */
    void* findSymbol (const char* name) const;

    const std::string& lastError() const { return error; }

private:
    void* handle = nullptr;
    std::string error;
};
