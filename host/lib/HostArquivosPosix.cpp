// The host's files on Linux (POSIX).
#include "HostArquivos.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Writes every byte to fd; 0, or the errno of the write that failed.
int EscreverTudo(int fd, std::string_view dados) {
  while (!dados.empty()) {
    const ssize_t n = ::write(fd, dados.data(), dados.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    dados.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Reads fd to its end into dados; 0, EFBIG past TamanhoMaximoLido, or the errno of the failed read.
int LerTudo(int fd, std::string& dados) {
  char bloco[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, bloco, sizeof bloco);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (dados.size() + static_cast<std::size_t>(n) > TamanhoMaximoLido) return EFBIG;
    dados.append(bloco, static_cast<std::size_t>(n));
  }
}

// The regular file a save replaces: a symbolic link is followed, so that the link stays and the
// file it names changes (also one that does not exist yet).
fs::path ArquivoDestino(const std::string& caminho) {
  std::error_code erro;
  if (!fs::is_symlink(caminho, erro)) return caminho;
  fs::path alvo = fs::canonical(caminho, erro);
  if (!erro) return alvo;
  alvo = fs::read_symlink(caminho, erro);
  if (erro) return caminho;
  return alvo.is_absolute() ? alvo : fs::path(caminho).parent_path() / alvo;
}

// A new file beside the target, under a name no other file has, closed and removed again unless
// it replaced the target.
class TArquivoTemporario {
public:
  TArquivoTemporario(const fs::path& destino, const std::string& caminho) : FDestino(destino), FCaminho(caminho) {
    const fs::path pasta = destino.has_parent_path() ? destino.parent_path() : fs::path(".");
    std::random_device aleatorio;
    for (int tentativa = 0; tentativa < 100 && FDescritor < 0; ++tentativa) {
      char sufixo[16];
      std::snprintf(sufixo, sizeof sufixo, ".%08x", static_cast<unsigned>(aleatorio()));
      FNome = (pasta / ("." + destino.filename().string() + sufixo)).string();
      // 0666 lets the umask decide, as for any file the user creates.
      FDescritor = ::open(FNome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (FDescritor < 0 && errno != EEXIST) FalharComArquivo("gravar", FCaminho, errno);
    }
    if (FDescritor < 0) FalharComArquivo("gravar", FCaminho, EEXIST);
  }
  ~TArquivoTemporario() {
    if (FDescritor >= 0) ::close(FDescritor);
    if (!FSubstituiu) ::unlink(FNome.c_str());
  }
  TArquivoTemporario(const TArquivoTemporario&) = delete;
  TArquivoTemporario& operator=(const TArquivoTemporario&) = delete;

  void CopiarPermissoes(mode_t modo) {
    if (::fchmod(FDescritor, modo & 07777) != 0) FalharComArquivo("gravar", FCaminho, errno);
  }
  void Gravar(std::string_view dados) {
    if (const int erro = EscreverTudo(FDescritor, dados)) FalharComArquivo("gravar", FCaminho, erro);
  }
  // Flushes the bytes to disk and renames the file over the target.
  void Substituir() {
    if (::fsync(FDescritor) != 0) FalharComArquivo("gravar", FCaminho, errno);
    const int fd = FDescritor;
    FDescritor = -1;
    if (::close(fd) != 0) FalharComArquivo("gravar", FCaminho, errno);
    if (::rename(FNome.c_str(), FDestino.c_str()) != 0) FalharComArquivo("gravar", FCaminho, errno);
    FSubstituiu = true;
    SincronizarPasta();
  }

private:
  // The rename itself reaches the disk with the folder; a folder that cannot say so is no error.
  void SincronizarPasta() const {
    const fs::path pasta = FDestino.has_parent_path() ? FDestino.parent_path() : fs::path(".");
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
  }

  fs::path FDestino;
  std::string FCaminho;
  std::string FNome;
  int FDescritor = -1;
  bool FSubstituiu = false;
};

void GravarNoLugar(const std::string& caminho, std::string_view dados) {
  const int fd = ::open(caminho.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) FalharComArquivo("gravar", caminho, errno);
  int erro = EscreverTudo(fd, dados);
  if (::close(fd) != 0 && erro == 0) erro = errno;
  if (erro) FalharComArquivo("gravar", caminho, erro);
}

void GravarNaSaidaPadrao(std::string_view dados) {
  std::fflush(stdout);  // what the program printed before comes first
  if (const int erro = EscreverTudo(STDOUT_FILENO, dados)) FalharComArquivo("gravar", EntradaOuSaidaPadrao, erro);
}

}  // namespace

void GravarArquivoInteiro(const std::string& Caminho, std::string_view Dados) {
  if (Caminho == EntradaOuSaidaPadrao) return GravarNaSaidaPadrao(Dados);
  struct stat atual {};
  const bool existe = ::stat(Caminho.c_str(), &atual) == 0;
  if (existe && S_ISDIR(atual.st_mode)) FalharComArquivo("gravar", Caminho, EISDIR);
  if (existe && !S_ISREG(atual.st_mode)) return GravarNoLugar(Caminho, Dados);
  TArquivoTemporario temporario(ArquivoDestino(Caminho), Caminho);
  if (existe) temporario.CopiarPermissoes(atual.st_mode);
  temporario.Gravar(Dados);
  temporario.Substituir();
}

std::string LerArquivoInteiro(const std::string& Caminho) {
  std::string dados;
  if (Caminho == EntradaOuSaidaPadrao) {
    if (const int erro = LerTudo(STDIN_FILENO, dados)) FalharComArquivo("ler", Caminho, erro);
    return dados;
  }
  const int fd = ::open(Caminho.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) FalharComArquivo("abrir", Caminho, errno);
  struct stat info {};
  int erro = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  // A regular file's bytes go into one block of their size, not a run of ever larger ones.
  if (!erro && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= TamanhoMaximoLido)
    dados.reserve(static_cast<std::size_t>(info.st_size));
  if (!erro) erro = LerTudo(fd, dados);
  ::close(fd);
  if (erro) FalharComArquivo("ler", Caminho, erro);
  return dados;
}

std::string NomeNoCaminho(const std::string& Caminho) {
  return Caminho.substr(Caminho.find_last_of('/') + 1);  // a backslash is part of a name here
}

std::FILE* AbrirArquivoParaLer(const std::string& Caminho) {
  std::FILE* arquivo = std::fopen(Caminho.c_str(), "rb");
  if (!arquivo) FalharComArquivo("abrir", Caminho, errno);
  struct stat info {};
  if (::fstat(fileno(arquivo), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(arquivo);
    FalharComArquivo("abrir", Caminho, EISDIR);
  }
  return arquivo;
}

std::int64_t PosicaoNoArquivo(std::FILE* Arquivo) {
  return ::ftello(Arquivo);
}

bool IrParaPosicao(std::FILE* Arquivo, std::int64_t Posicao, int DeOnde) {
  return ::fseeko(Arquivo, static_cast<off_t>(Posicao), DeOnde) == 0;
}
