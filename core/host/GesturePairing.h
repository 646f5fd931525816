#pragma once

#include <cstddef>
#include <functional>
#include <vector>

/** Keeps the edit gestures the host sees paired, parameter by parameter: a begin for a parameter
    whose gesture is open and an end for one whose gesture is not are dropped. Gestures come from
    the editor's controls and from the synthesizer, and several may touch one parameter at
    once; the host sees one begin and one end around them. Message thread only. */
class GesturePairing
{
public:
    explicit GesturePairing (int parameterCount);

    /** True when the host is to see this begin. */
    bool begin (int index);
    /** True when the host is to see this end. */
    bool end (int index);

    bool isOpen (int index) const;
    /** Closes every open gesture; returns the parameters whose end the host is to see. */
    std::vector<int> endAll();
    /** The same, except for the parameters `keepOpen` names. */
    std::vector<int> endAllBut (const std::function<bool (int index)>& keepOpen);

private:
    std::vector<bool> open;
};
