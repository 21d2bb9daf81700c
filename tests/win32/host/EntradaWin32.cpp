/*
 * Turns clicks, text and key presses into INPUT records and hands them to SendInput, so they pass
 * through the system's own input routing. Nothing here names a receiver for them: call
 * TrazerParaFrente before typing, and keep the click's target uncovered on the screen. Enviar
 * pauses after each batch, which makes long texts slow but lets the other process keep up.
 */
#include "EntradaWin32.h"

#include "ProgramaHost.h"

#include <vector>

namespace {

INPUT Teclado(WORD tecla, WORD caractere, DWORD marcas) {
  INPUT entrada{};
  entrada.type = INPUT_KEYBOARD;
  entrada.ki.wVk = tecla;
  entrada.ki.wScan = caractere;
  entrada.ki.dwFlags = marcas;
  return entrada;
}

INPUT Mouse(LONG x, LONG y, DWORD marcas) {
  INPUT entrada{};
  entrada.type = INPUT_MOUSE;
  // Absolute positions run from 0 to 65535 across the screen.
  entrada.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  // The last pixel maps to 65535, hence the 1 taken off: on a screen 1080 high, y = 1079 gives
  // 65535 and y = 0 gives 0.
  entrada.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  entrada.mi.dwFlags = marcas | MOUSEEVENTF_ABSOLUTE;
  return entrada;
}

void Enviar(std::vector<INPUT> entradas) {
  SendInput(static_cast<UINT>(entradas.size()), entradas.data(), sizeof(INPUT));
  Sleep(30);  // the receiving program reads its queue meanwhile
}

}  // namespace

bool TrazerParaFrente(HWND janela) {
  return EsperarQue(
      [janela] {
        // The window is asked for again on each round and judged by what is in front, not by what
        // SetForegroundWindow returns.
        if (GetForegroundWindow() == janela) return true;
        SetForegroundWindow(janela);
        return false;
      },
      5000);
}

void Clicar(HWND janela) {
  RECT retangulo{};
  GetWindowRect(janela, &retangulo);
  ClicarEm((retangulo.left + retangulo.right) / 2, (retangulo.top + retangulo.bottom) / 2);
}

void ClicarEm(LONG x, LONG y) {
  Enviar({Mouse(x, y, MOUSEEVENTF_MOVE)});
  Enviar({Mouse(x, y, MOUSEEVENTF_LEFTDOWN), Mouse(x, y, MOUSEEVENTF_LEFTUP)});
}

void Digitar(const std::wstring& texto) {
  for (const wchar_t c : texto)
    Enviar({Teclado(0, c, KEYEVENTF_UNICODE), Teclado(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP)});
}

void Tecla(WORD tecla, bool ctrl, bool shift) {
  std::vector<INPUT> entradas;
  if (ctrl) entradas.push_back(Teclado(VK_CONTROL, 0, 0));
  if (shift) entradas.push_back(Teclado(VK_SHIFT, 0, 0));
  entradas.push_back(Teclado(tecla, 0, 0));
  entradas.push_back(Teclado(tecla, 0, KEYEVENTF_KEYUP));
  // Modifiers are released in the reverse order of their pressing, after the key, so none stays
  // held for the next input.
  if (shift) entradas.push_back(Teclado(VK_SHIFT, 0, KEYEVENTF_KEYUP));
  if (ctrl) entradas.push_back(Teclado(VK_CONTROL, 0, KEYEVENTF_KEYUP));
  Enviar(entradas);
}
