// The module's narrow strings as the host's text.
#pragma once

#include <string>

// A zero-terminated string in Windows-1252 (null reads as empty) as UTF-8.
std::string Utf8DoWindows1252(const char* Texto);
