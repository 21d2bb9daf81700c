// The host's files on Windows. A save goes to a new file beside the target, flushed to disk, and
// moved over the target in one step (MoveFileEx). A target marked read-only is refused, as
// Windows refuses to replace it (Wine's move would not).
#include "HostArquivos.h"

#include "HostTextoWin32.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <windows.h>

namespace {

[[noreturn]] void FalharNoWindows(const char* acao, const std::string& caminho, DWORD erro) {
  throw EArquivoHost(acao, caminho, DescreverErroDoWindows(erro));
}

// Closes a handle when it goes.
class THandle {
public:
  explicit THandle(HANDLE handle) : FHandle(handle) {}
  ~THandle() { Fechar(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;

  bool Valido() const { return FHandle != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return FHandle; }
  // Closes the handle held so far and takes over handle.
  void Assumir(HANDLE handle) {
    Fechar();
    FHandle = handle;
  }
  bool Fechar() {
    const HANDLE handle = FHandle;
    FHandle = INVALID_HANDLE_VALUE;
    return handle == INVALID_HANDLE_VALUE || CloseHandle(handle);
  }

private:
  HANDLE FHandle;
};

// Writes every byte; 0, or the error of the write that failed.
DWORD EscreverTudo(HANDLE destino, std::string_view dados) {
  while (!dados.empty()) {
    const DWORD bloco = static_cast<DWORD>(std::min<std::size_t>(dados.size(), 1u << 20));
    DWORD escritos = 0;
    if (!WriteFile(destino, dados.data(), bloco, &escritos, nullptr)) return GetLastError();
    if (escritos == 0) return ERROR_DISK_FULL;
    dados.remove_prefix(escritos);
  }
  return 0;
}

// Reads to the end (a pipe's closed end included); 0, ERROR_FILE_TOO_LARGE past
// TamanhoMaximoLido, or the error of the read that failed.
DWORD LerTudo(HANDLE origem, std::string& dados) {
  char bloco[64 * 1024];
  for (;;) {
    DWORD lidos = 0;
    if (!ReadFile(origem, bloco, sizeof bloco, &lidos, nullptr)) {
      const DWORD erro = GetLastError();
      return erro == ERROR_BROKEN_PIPE ? 0 : erro;
    }
    if (lidos == 0) return 0;
    if (dados.size() + lidos > TamanhoMaximoLido) return ERROR_FILE_TOO_LARGE;
    dados.append(bloco, lidos);
  }
}

DWORD Atributos(const std::wstring& caminho) {
  return GetFileAttributesW(caminho.c_str());
}

bool EhPasta(DWORD atributos) {
  return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether an existing caminho is a device or a pipe rather than a file on a disk.
bool EhDispositivo(const std::wstring& caminho) {
  const THandle handle(CreateFileW(caminho.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  return handle.Valido() && GetFileType(handle.get()) != FILE_TYPE_DISK;
}

std::wstring PastaDe(const std::wstring& caminho) {
  const std::size_t barra = caminho.find_last_of(L"\\/");
  return barra == std::wstring::npos ? std::wstring() : caminho.substr(0, barra + 1);
}

std::wstring NomeDe(const std::wstring& caminho) {
  const std::size_t barra = caminho.find_last_of(L"\\/");
  return barra == std::wstring::npos ? caminho : caminho.substr(barra + 1);
}

// A new file beside the target under a name no other file has; removed again unless it was
// moved over the target.
class TArquivoTemporario {
public:
  TArquivoTemporario(const std::wstring& destino, const std::string& caminho) : FDestino(destino), FCaminho(caminho) {
    std::random_device aleatorio;
    for (int tentativa = 0; tentativa < 100 && !FArquivo.Valido(); ++tentativa) {
      wchar_t sufixo[16];
      swprintf(sufixo, 16, L".%08x", static_cast<unsigned>(aleatorio()));
      FNome = PastaDe(destino) + L"." + NomeDe(destino) + sufixo;
      FArquivo.Assumir(
          CreateFileW(FNome.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!FArquivo.Valido() && GetLastError() != ERROR_FILE_EXISTS)
        FalharNoWindows("gravar", FCaminho, GetLastError());
    }
    if (!FArquivo.Valido()) FalharNoWindows("gravar", FCaminho, ERROR_FILE_EXISTS);
  }
  ~TArquivoTemporario() {
    FArquivo.Fechar();
    if (!FSubstituiu) DeleteFileW(FNome.c_str());
  }
  TArquivoTemporario(const TArquivoTemporario&) = delete;
  TArquivoTemporario& operator=(const TArquivoTemporario&) = delete;

  void Gravar(std::string_view dados) {
    if (const DWORD erro = EscreverTudo(FArquivo.get(), dados)) FalharNoWindows("gravar", FCaminho, erro);
  }
  // Flushes the bytes to disk and moves the file over the target.
  void Substituir() {
    if (!FlushFileBuffers(FArquivo.get())) FalharNoWindows("gravar", FCaminho, GetLastError());
    if (!FArquivo.Fechar()) FalharNoWindows("gravar", FCaminho, GetLastError());
    if (!MoveFileExW(FNome.c_str(), FDestino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      FalharNoWindows("gravar", FCaminho, GetLastError());
    FSubstituiu = true;
  }

private:
  std::wstring FDestino;
  std::string FCaminho;
  std::wstring FNome;
  THandle FArquivo{INVALID_HANDLE_VALUE};
  bool FSubstituiu = false;
};

void GravarNoLugar(const std::wstring& destino, const std::string& caminho, std::string_view dados) {
  THandle arquivo(CreateFileW(destino.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  if (!arquivo.Valido()) FalharNoWindows("gravar", caminho, GetLastError());
  DWORD erro = EscreverTudo(arquivo.get(), dados);
  if (!arquivo.Fechar() && erro == 0) erro = GetLastError();
  if (erro) FalharNoWindows("gravar", caminho, erro);
}

void GravarNaSaidaPadrao(std::string_view dados) {
  std::fflush(stdout);  // what the program printed before comes first
  if (const DWORD erro = EscreverTudo(GetStdHandle(STD_OUTPUT_HANDLE), dados))
    FalharNoWindows("gravar", EntradaOuSaidaPadrao, erro);
}

}  // namespace

void GravarArquivoInteiro(const std::string& Caminho, std::string_view Dados) {
  if (Caminho == EntradaOuSaidaPadrao) return GravarNaSaidaPadrao(Dados);
  const std::wstring destino = Utf16(Caminho);
  const DWORD atributos = Atributos(destino);
  if (EhPasta(atributos)) FalharComArquivo("gravar", Caminho, EISDIR);
  if (atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_READONLY))
    FalharNoWindows("gravar", Caminho, ERROR_ACCESS_DENIED);
  if (atributos != INVALID_FILE_ATTRIBUTES && EhDispositivo(destino)) return GravarNoLugar(destino, Caminho, Dados);
  TArquivoTemporario temporario(destino, Caminho);
  temporario.Gravar(Dados);
  temporario.Substituir();
}

std::string LerArquivoInteiro(const std::string& Caminho) {
  std::string dados;
  if (Caminho == EntradaOuSaidaPadrao) {
    if (const DWORD erro = LerTudo(GetStdHandle(STD_INPUT_HANDLE), dados)) FalharNoWindows("ler", Caminho, erro);
    return dados;
  }
  const std::wstring origem = Utf16(Caminho);
  if (EhPasta(Atributos(origem))) FalharComArquivo("ler", Caminho, EISDIR);
  const THandle arquivo(CreateFileW(origem.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!arquivo.Valido()) FalharNoWindows("abrir", Caminho, GetLastError());
  if (const DWORD erro = LerTudo(arquivo.get(), dados)) FalharNoWindows("ler", Caminho, erro);
  return dados;
}

std::FILE* AbrirArquivoParaLer(const std::string& Caminho) {
  const std::wstring origem = Utf16(Caminho);
  if (EhPasta(Atributos(origem))) FalharComArquivo("abrir", Caminho, EISDIR);
  std::FILE* arquivo = _wfopen(origem.c_str(), L"rb");
  if (!arquivo) FalharComArquivo("abrir", Caminho, errno);
  return arquivo;
}

std::string NomeNoCaminho(const std::string& Caminho) {
  return Caminho.substr(Caminho.find_last_of("/\\") + 1);
}

std::int64_t PosicaoNoArquivo(std::FILE* Arquivo) {
  return _ftelli64(Arquivo);
}

bool IrParaPosicao(std::FILE* Arquivo, std::int64_t Posicao, int DeOnde) {
  return _fseeki64(Arquivo, Posicao, DeOnde) == 0;
}
