/*
 * Converts UTF-8 to UTF-16 by measuring first and then filling.
 */
#include "WideText.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

std::wstring widen (const std::string& utf8)
{
    // MultiByteToWideChar fails on a length of zero, so empty text returns early.
    if (utf8.empty())
        return {};

    const int length = MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), nullptr, 0);
    std::wstring wide ((size_t) length, L'\0');
    MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), wide.data(), length);
    return wide;
}
