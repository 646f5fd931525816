#pragma once

/* MIDI devices handed to the plug-in from outside as plain C, so that the one handing them in
   (for example a test host with its own copy of the framework) and the plug-in never exchange
   C++ objects. Every function receives `context` first. Times are milliseconds of the
   monotonic clock that juce::Time::getMillisecondCounterHiRes reads. */

#ifdef __cplusplus
extern "C" {
#endif

#define QUORIX_MIDI_DEVICE_TABLE_VERSION 1

/* Called with one whole MIDI message (or one piece of a long SysEx) per call. */
typedef void (*QuorixMidiReceiver) (void* receiverContext, const unsigned char* bytes, int count);

typedef struct QuorixMidiDeviceTable
{
    int version; /* QUORIX_MIDI_DEVICE_TABLE_VERSION */
    void* context;

    int (*inputCount) (void* context);
    int (*outputCount) (void* context);
    /* Copies the name, NUL-terminated and cut to bufferSize, into buffer; returns 0 when there is no such device. */
    int (*inputName) (void* context, int index, char* buffer, int bufferSize);
    int (*outputName) (void* context, int index, char* buffer, int bufferSize);

    /* Returns a handle, or a null pointer when the device cannot be opened. */
    void* (*openInput) (void* context, int index, QuorixMidiReceiver receiver, void* receiverContext);
    void (*startInput) (void* context, void* input);
    /* After stopInput returns, the receiver is not called again for this input. */
    void (*stopInput) (void* context, void* input);
    void (*closeInput) (void* context, void* input);

    void* (*openOutput) (void* context, int index);
    /* A time at or before now means at once. The plug-in calls it from one thread per output,
       with one whole message at the moment it is to leave (the time given is then now), or one
       piece of a SysEx (the first begins with F0, the last ends with F7), between which it may
       write real-time bytes, as MIDI allows. */
    void (*sendOutput) (void* context, void* output, const unsigned char* bytes, int count, double timeMs);
    void (*closeOutput) (void* context, void* output);
} QuorixMidiDeviceTable;

#ifdef __cplusplus
}
#endif
