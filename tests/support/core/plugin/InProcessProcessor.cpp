/*
 * Forwards plain-typed calls to a processor it owns, turning the framework's strings and memory
 * blocks into standard ones on the way out. Parameter calls go through the processor's own
 * methods, while the edit buffer calls reach straight into its working bank, so a test can compare
 * the two.
 */
#include "InProcessProcessor.h"

#include "core/plugin/QuorixAudioProcessor.h"

InProcessProcessor::InProcessProcessor() : processor (std::make_unique<QuorixAudioProcessor>()) {}
// Defaulted here, where the processor's type is complete, because the unique_ptr has to be able to
// delete it.
InProcessProcessor::~InProcessProcessor() = default;

int InProcessProcessor::getNumParameters() { return processor->getNumParameters(); }
std::string InProcessProcessor::getParameterName (int index) { return processor->getParameterName (index).toStdString(); }
std::string InProcessProcessor::getParameterText (int index) { return processor->getParameterText (index).toStdString(); }
float InProcessProcessor::getParameter (int index) { return processor->getParameter (index); }
void InProcessProcessor::setParameter (int index, float value) { processor->setParameter (index, value); }

int InProcessProcessor::editBufferByte (int index)
{
    return processor->state.bankSet.workingBank->getEditBufferByte (index);
}

void InProcessProcessor::setEditBufferByte (int index, int value)
{
    processor->state.bankSet.workingBank->setEditBufferByte (index, value);
}

std::vector<unsigned char> InProcessProcessor::programChunk()
{
    juce::MemoryBlock chunk;
    processor->getCurrentProgramStateInformation (chunk);
    const auto* bytes = static_cast<const unsigned char*> (chunk.getData());
    // Copied out, since the block frees its memory on return.
    return { bytes, bytes + chunk.getSize() };
}
