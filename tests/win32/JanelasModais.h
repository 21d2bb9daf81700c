// For tests of what runs modal on the calling thread (a menu, a dialog): a helper thread that
// waits for the window to show and answers it with posted keys, as a user's would arrive.
#pragma once

#include "platform/core/UnicodeString.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <thread>

// The visible top-level window of this process with this class and title (null: any), or null
// once Limite passes. Other test programs show their windows on the same desktop at the same time.
inline HWND EsperarJanela(const wchar_t* Classe, const wchar_t* Titulo,
                          std::chrono::milliseconds Limite = std::chrono::seconds(20)) {
  const auto fim = std::chrono::steady_clock::now() + Limite;
  for (;;) {
    for (HWND janela = FindWindowExW(nullptr, nullptr, Classe, Titulo); janela;
         janela = FindWindowExW(nullptr, janela, Classe, Titulo)) {
      DWORD processo = 0;
      GetWindowThreadProcessId(janela, &processo);
      if (processo == GetCurrentProcessId() && IsWindowVisible(janela)) return janela;
    }
    if (std::chrono::steady_clock::now() > fim) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

inline String TextoDaJanela(HWND Janela) {
  wchar_t texto[1024] = {};
  GetWindowTextW(Janela, texto, 1024);
  return String(reinterpret_cast<const WideChar*>(texto));
}

// A key pressed and let go in the window that has it, as the keyboard's messages carry it.
inline void Tecla(HWND Janela, WPARAM Tecla) {
  PostMessageW(Janela, WM_KEYDOWN, Tecla, 1);
  PostMessageW(Janela, WM_KEYUP, Tecla, LPARAM(0xC0000001));
}

inline void Digitar(HWND Janela, const String& Texto) {
  for (WideChar c : Texto) PostMessageW(Janela, WM_CHAR, WPARAM(c), 1);
}

// Runs Resposta on a thread of its own while the test's thread shows its window; joined when the
// guard goes, after the modal call has returned.
class TAjudante {
public:
  explicit TAjudante(std::function<void()> Resposta) : FThread(std::move(Resposta)) {}
  ~TAjudante() { FThread.join(); }
  TAjudante(const TAjudante&) = delete;
  TAjudante& operator=(const TAjudante&) = delete;

private:
  std::thread FThread;
};
