// keld-host.exe run as a user runs it, beside this test program, against the fake module DLL:
// to its end (the console modes), or left running while a test looks at its windows and gives
// it input as a person does (SendInput).
#pragma once

#include <string>
#include <vector>
#include <windows.h>

// The folder of this test program (keld-host.exe and the fake module are built there), with a
// trailing backslash.
std::wstring PastaDosProgramas();
// keld-host.exe's arguments to load the fake module.
std::wstring ArgumentosDoModuloFalso();

struct TSaidaHost {
  DWORD Codigo = 0;
  std::string Texto;  // standard output and standard error together, line ends as written
};

class TProgramaHost {
public:
  // Starts keld-host.exe with argumentos (one command line), with KELD_FICHA_FALSA=falhas for
  // the fake module when not empty; its output is collected.
  explicit TProgramaHost(const std::wstring& argumentos, const std::string& falhas = {});
  // Ends it if it still runs.
  ~TProgramaHost();
  TProgramaHost(const TProgramaHost&) = delete;
  TProgramaHost& operator=(const TProgramaHost&) = delete;

  // Waits up to ms for the program to end; false if it still runs.
  bool Esperar(DWORD ms = 30000);
  // After Esperar: its exit code and everything it wrote.
  TSaidaHost Saida();

  // The program's first visible top-level window of the class (keld-host's own:
  // "KeldHostJanela"; a message box: "#32770"), waiting up to ms for it; null if none.
  HWND Janela(const wchar_t* classe, DWORD ms = 15000) const;

private:
  void LerSaida();

  PROCESS_INFORMATION FProcesso{};
  HANDLE FLeitura = nullptr;
  std::string FTexto;
};

// Runs keld-host.exe to its end; a program still running after 30 s fails the test that asks.
TSaidaHost RodarHost(const std::wstring& argumentos, const std::string& falhas = {});

// Polls pronto every 20 ms for up to ms; whether it came true.
template <class F>
bool EsperarQue(F pronto, DWORD ms = 10000) {
  const DWORD inicio = GetTickCount();
  while (!pronto()) {
    if (GetTickCount() - inicio > ms) return false;
    Sleep(20);
  }
  return true;
}

// A window's text (a title, a control's text).
std::wstring TextoDe(HWND janela);
// The first descendant of janela of that window class, or null.
HWND Descendente(HWND janela, const wchar_t* classe);
