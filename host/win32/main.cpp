// keld-host.exe: the reference host on Windows. Loads a sheet module DLL, activates it and drives
// it through the boundary interfaces only: in windows by default, or in the console.
#include "HostAplicacaoWin32.h"
#include "HostConsole.h"
#include "HostTextoWin32.h"

#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr char BibliotecaPadrao[] = "MarwenGlade.dll";

std::string ModuloPadrao() {
  std::wstring caminho(MAX_PATH, L'\0');
  DWORD n = 0;
  while ((n = GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size()))) == caminho.size())
    caminho.resize(caminho.size() * 2);
  caminho.resize(n);
  const std::size_t barra = caminho.find_last_of(L"\\/");
  if (n == 0 || barra == std::wstring::npos) return BibliotecaPadrao;
  return Utf8(caminho.substr(0, barra + 1)) + BibliotecaPadrao;
}

// The Windows dialogs and the file dialogs' shell need COM (OLE) on the thread that shows them.
class TOleIniciado {
public:
  TOleIniciado() : FIniciou(SUCCEEDED(OleInitialize(nullptr))) {}
  ~TOleIniciado() {
    if (FIniciou) OleUninitialize();
  }
  TOleIniciado(const TOleIniciado&) = delete;
  TOleIniciado& operator=(const TOleIniciado&) = delete;

private:
  bool FIniciou;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // What keld-host prints is UTF-8, as on Linux; a console shows it as such.
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> argumentos;
  for (int i = 1; i < argc; ++i) argumentos.push_back(Utf8(argv[i]));
  TOpcoesHost opcoes;
  opcoes.Modulo = ModuloPadrao();
  const int saida = LerLinhaDeComandoDoHost(argumentos, opcoes, BibliotecaPadrao);
  if (saida >= 0) return saida;
  if (opcoes.Console()) return ExecutarConsoleDoHost(opcoes);
  const TOleIniciado ole;
  return ExecutarJanelaWin32(opcoes);
}
