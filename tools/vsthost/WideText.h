#pragma once

#include <string>

/** UTF-8 text as the UTF-16 that Windows' wide-character calls take. Windows only. */
std::wstring widen (const std::string& utf8);
