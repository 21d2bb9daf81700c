// Text for the Windows host: the host keeps UTF-8 (as its shared code does), Windows speaks
// UTF-16.
#pragma once

#include <string>
#include <string_view>

std::wstring Utf16(std::string_view Utf8);
std::string Utf8(std::wstring_view Utf16);

// The reason behind a Windows error code (GetLastError), in the words DescreverErroDoSistema
// gives the same reason on Linux; "erro N do Windows" for the others.
std::string DescreverErroDoWindows(unsigned long Erro);
