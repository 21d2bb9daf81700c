// The module's narrow strings as the host's text.
#pragma once

#include <string>

// A zero-terminated string in Windows-1252 (null reads as empty) as UTF-8.
std::string Utf8DoWindows1252(const char* Texto);

// The exception being handled, in words for the user (UTF-8): its what(), "não há memória
// suficiente" for a failed allocation, and desconhecido for anything that is no std::exception.
// Call it only inside a catch block.
std::string TextoDaExcecaoAtual(const std::string& desconhecido);
