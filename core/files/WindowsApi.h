#pragma once

// The Windows API for the few files that call it directly, without windows.h's min and max
// macros (they break std::min, std::max and JUCE's own templates) or its rarely used parts.
#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#endif
