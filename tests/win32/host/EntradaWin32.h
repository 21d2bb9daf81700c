// Input as a person gives it: SendInput, which reaches whichever window the system gives it to
// (the foreground window, the window under the pointer), never a window named by the test.
#pragma once

#include <string>
#include <windows.h>

// Brings janela to the front and waits until it is the foreground window; whether it became so.
bool TrazerParaFrente(HWND janela);
// A click of the left button at the centre of janela.
void Clicar(HWND janela);
// A click of the left button at a point of the screen.
void ClicarEm(LONG x, LONG y);
// Types texto character by character.
void Digitar(const std::wstring& texto);
// One key (a virtual-key code: VK_END, 'S'), with Ctrl and Shift when asked.
void Tecla(WORD tecla, bool ctrl = false, bool shift = false);
