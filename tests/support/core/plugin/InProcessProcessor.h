#pragma once

#include <memory>
#include <string>
#include <vector>

class QuorixAudioProcessor;

/** A processor made in the test's own process and asked by the processor's own operation names,
    with plain types only: for suites that also hold the VST2 interface's headers, which clash
    with the framework's. Message thread. */
class InProcessProcessor
{
public:
    InProcessProcessor();
    ~InProcessProcessor();

    int getNumParameters();
    std::string getParameterName (int index);
    std::string getParameterText (int index);
    float getParameter (int index);
    void setParameter (int index, float value);

    int editBufferByte (int index);
    void setEditBufferByte (int index, int value);
    /** The program chunk of the edit buffer, as a host takes it. */
    std::vector<unsigned char> programChunk();

private:
    std::unique_ptr<QuorixAudioProcessor> processor;
};
