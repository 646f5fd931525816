#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's embedded pictures.

    Every picture is decoded through the framework's image cache, keyed by its embedded data, so
    all components that draw the same picture share one decoded image while any of them holds it.
    Message thread only. */
class QuorixImages
{
public:
    /** The embedded picture of that name, either as stored in the binary data ("knob_strip_png")
        or as its file name ("knob_strip.png"); a null image when there is no such picture. */
    static juce::Image get (const char* resourceName);

    /** Drops the decoded pictures that no component holds any more. The editor calls it when it
        closes, so that the cache has emptied (and its timer stopped, on its next tick) before the
        host unloads the plug-in from a thread of its own. */
    static void releaseUnused();

private:
    /** The binary-data name of a picture given by its file name; any other name unchanged. */
    static const char* binaryName (const char* resourceName);
};
