/*
 * Runs keld-host.exe as a child process, gathers its output through a pipe and reaches its windows
 * from outside. The constructor starts the child and keeps the pipe's read end; Esperar and Saida
 * drain it through LerSaida into FTexto, which only grows. The exit code from Saida is final only
 * once Esperar has returned true. The window searches hand a TProcura to an enumeration callback,
 * which fills Achada and stops at the first match.
 */
#include "ProgramaHost.h"

#include <gtest/gtest.h>

namespace {

struct TProcura {
  DWORD Processo;
  const wchar_t* Classe;
  HWND Achada;
};

BOOL CALLBACK ProcurarJanela(HWND janela, LPARAM dados) {
  auto& procura = *reinterpret_cast<TProcura*>(dados);
  DWORD processo = 0;
  GetWindowThreadProcessId(janela, &processo);
  wchar_t classe[64] = {};
  GetClassNameW(janela, classe, 64);
  if (processo != procura.Processo || !IsWindowVisible(janela) || lstrcmpiW(classe, procura.Classe) != 0) return TRUE;
  procura.Achada = janela;
  return FALSE;
}

// Checks the class alone: the enumeration is already confined to one window's descendants, and
// hidden ones count too.
BOOL CALLBACK ProcurarDescendente(HWND janela, LPARAM dados) {
  auto& procura = *reinterpret_cast<TProcura*>(dados);
  wchar_t classe[64] = {};
  GetClassNameW(janela, classe, 64);
  if (lstrcmpiW(classe, procura.Classe) != 0) return TRUE;
  procura.Achada = janela;
  return FALSE;
}

// The environment of this process with KELD_FICHA_FALSA set to falhas (a block of
// "NAME=value\0" strings ended by an empty one).
std::wstring Ambiente(const std::string& falhas) {
  std::wstring bloco;
  wchar_t* atual = GetEnvironmentStringsW();
  // Each step skips one string and its null. The 17 characters compared include the "=", so a
  // longer name with the same start is kept; an inherited value is dropped whatever its case.
  for (const wchar_t* v = atual; *v; v += wcslen(v) + 1)
    if (_wcsnicmp(v, L"KELD_FICHA_FALSA=", 17) != 0) bloco.append(v).push_back(L'\0');
  FreeEnvironmentStringsW(atual);
  bloco += L"KELD_FICHA_FALSA=" + std::wstring(falhas.begin(), falhas.end());
  bloco.push_back(L'\0');
  bloco.push_back(L'\0');
  return bloco;
}

}  // namespace

std::wstring PastaDosProgramas() {
  wchar_t caminho[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, caminho, MAX_PATH);
  std::wstring pasta = caminho;
  return pasta.substr(0, pasta.find_last_of(L"\\/") + 1);
}

std::wstring ArgumentosDoModuloFalso() {
  return L"--module \"" + PastaDosProgramas() + L"KELDFichaFalsa.dll\"";
}

TProgramaHost::TProgramaHost(const std::wstring& argumentos, const std::string& falhas) {
  SECURITY_ATTRIBUTES herdavel{sizeof herdavel, nullptr, TRUE};
  HANDLE escrita = nullptr;
  CreatePipe(&FLeitura, &escrita, &herdavel, 0);
  // The child inherits every inheritable handle, so the read end is taken out and stays with this
  // process alone.
  SetHandleInformation(FLeitura, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESTDHANDLES;
  inicio.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  inicio.hStdOutput = escrita;
  inicio.hStdError = escrita;
  std::wstring linha = L"\"" + PastaDosProgramas() + L"keld-host.exe\" " + argumentos;
  std::wstring ambiente = Ambiente(falhas);
  // CreateProcessW may write into the command line, hence the mutable buffer.
  const BOOL criado = CreateProcessW(nullptr, linha.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                     ambiente.data(), nullptr, &inicio, &FProcesso);
  // The child has its own copy of the write end; with this one closed, the pipe breaks when its
  // last writer ends.
  CloseHandle(escrita);
  EXPECT_TRUE(criado) << "CreateProcess: error " << GetLastError();
}

TProgramaHost::~TProgramaHost() {
  if (FProcesso.hProcess && WaitForSingleObject(FProcesso.hProcess, 0) == WAIT_TIMEOUT) {
    // Termination is asynchronous, so a bounded wait follows it.
    TerminateProcess(FProcesso.hProcess, 255);
    WaitForSingleObject(FProcesso.hProcess, 5000);
  }
  if (FProcesso.hProcess) CloseHandle(FProcesso.hProcess);
  if (FProcesso.hThread) CloseHandle(FProcesso.hThread);
  if (FLeitura) CloseHandle(FLeitura);
}

void TProgramaHost::LerSaida() {
  DWORD disponivel = 0;
  // ReadFile would block on an empty pipe, so only bytes already there are asked for: 5000 waiting
  // are read as 4096, then 904.
  while (PeekNamedPipe(FLeitura, nullptr, 0, nullptr, &disponivel, nullptr) && disponivel > 0) {
    char bloco[4096];
    DWORD lidos = 0;
    if (!ReadFile(FLeitura, bloco, std::min<DWORD>(disponivel, sizeof bloco), &lidos, nullptr) || lidos == 0) return;
    FTexto.append(bloco, lidos);
  }
}

bool TProgramaHost::Esperar(DWORD ms) {
  const DWORD inicio = GetTickCount();
  // The pipe is read meanwhile, so that a program with much to say never blocks on it.
  while (WaitForSingleObject(FProcesso.hProcess, 20) == WAIT_TIMEOUT) {
    LerSaida();
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (GetTickCount() - inicio > ms) return false;
  }
  // Picks up what was written between the last read and the program's end.
  LerSaida();
  return true;
}

TSaidaHost TProgramaHost::Saida() {
  LerSaida();
  TSaidaHost saida;
  GetExitCodeProcess(FProcesso.hProcess, &saida.Codigo);
  saida.Texto = FTexto;
  return saida;
}

HWND TProgramaHost::Janela(const wchar_t* classe, DWORD ms) const {
  TProcura procura{FProcesso.dwProcessId, classe, nullptr};
  EsperarQue(
      [&] {
        EnumWindows(&ProcurarJanela, reinterpret_cast<LPARAM>(&procura));
        return procura.Achada != nullptr;
      },
      ms);
  return procura.Achada;
}

TSaidaHost RodarHost(const std::wstring& argumentos, const std::string& falhas) {
  TProgramaHost programa(argumentos, falhas);
  // An expectation does not stop the function, so a program that hangs still yields its output so
  // far, and the destructor then ends it.
  EXPECT_TRUE(programa.Esperar()) << "keld-host.exe still runs after 30 s";
  return programa.Saida();
}

std::wstring TextoDe(HWND janela) {
  // Asked of the window itself: GetWindowText gives another process's edit box only its caption.
  DWORD_PTR tamanho = 0;
  if (!SendMessageTimeoutW(janela, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &tamanho)) return {};
  // WM_GETTEXT counts the terminating null in the buffer size: "abc" has length 3, needs 4 and
  // reports 3 copied.
  std::wstring texto(static_cast<std::size_t>(tamanho) + 1, L'\0');
  DWORD_PTR copiados = 0;
  if (!SendMessageTimeoutW(janela, WM_GETTEXT, texto.size(), reinterpret_cast<LPARAM>(texto.data()), SMTO_ABORTIFHUNG,
                           2000, &copiados))
    return {};
  // The text may change between the two messages; the result is cut to what was copied, without
  // the null.
  texto.resize(std::min<std::size_t>(copiados, texto.size() - 1));
  return texto;
}

HWND Descendente(HWND janela, const wchar_t* classe) {
  TProcura procura{0, classe, nullptr};
  EnumChildWindows(janela, &ProcurarDescendente, reinterpret_cast<LPARAM>(&procura));
  return procura.Achada;
}
