// What every platform shares of the host's files: the messages. The files themselves are
// HostArquivosPosix.cpp (Linux) and host/win32/HostArquivosWin32.cpp (Windows).
#include "HostArquivos.h"

#include <cerrno>

namespace {

// Builds the whole sentence from an infinitive and a reason: "gravar", "/tmp/a" and "permissão
// negada" give: Não foi possível gravar "/tmp/a": permissão negada. For "-" the path is replaced
// by words, standard input for "ler" and standard output for any other action.
std::string Mensagem(const std::string& acao, const std::string& caminho, const std::string& motivo) {
  if (caminho == EntradaOuSaidaPadrao)
    return "Não foi possível " + acao + (acao == "ler" ? " a entrada padrão: " : " na saída padrão: ") + motivo;
  return "Não foi possível " + acao + " \"" + caminho + "\": " + motivo;
}

}  // namespace

EArquivoHost::EArquivoHost(const std::string& Acao, const std::string& Caminho, const std::string& Motivo)
    : std::runtime_error(Mensagem(Acao, Caminho, Motivo)), FCaminho(Caminho), FMotivo(Motivo) {}

// The phrases start in lower case and have no full stop because Mensagem puts them after a colon.
// Codes that mean the same to a player share one phrase.
std::string DescreverErroDoSistema(int Erro) {
  switch (Erro) {
    case ENOENT: return "o arquivo ou a pasta não existe";
    case ENOTDIR: return "uma parte do caminho não é uma pasta";
    case EISDIR: return "é uma pasta, não um arquivo";
    case EACCES:
    case EPERM: return "permissão negada";
    case EROFS: return "o disco só permite leitura";
    // EscreverTudo also reports this when a write accepts no bytes.
    case ENOSPC: return "não há espaço livre no disco";
#ifdef EDQUOT  // a system without disk quotas has no such error
    case EDQUOT: return "a cota de disco foi excedida";
#endif
    // Also the answer of LerTudo for input past TamanhoMaximoLido.
    case EFBIG: return "o arquivo passa do tamanho máximo permitido";
    case EIO: return "erro de leitura ou gravação no disco";
    case ENAMETOOLONG: return "o nome é longo demais";
    case ELOOP: return "há links simbólicos demais no caminho";
    case EMFILE:
    case ENFILE: return "há arquivos abertos demais";
    case ENOMEM: return "não há memória suficiente";
    case EBUSY:
    case ETXTBSY: return "o arquivo está em uso";
    case ENXIO:
    case ENODEV: return "o dispositivo não está disponível";
    case EPIPE: return "o programa que lia a saída já terminou";
    case EEXIST: return "já existe um arquivo com esse nome";
    // Keeps the number, so that an unlisted code can still be looked up.
    default: return "erro " + std::to_string(Erro) + " do sistema";
  }
}

// Erro is a copy taken at the call, so library calls made while the message is built can't change
// the reason reported.
[[noreturn]] void FalharComArquivo(const char* Acao, const std::string& Caminho, int Erro) {
  throw EArquivoHost(Acao, Caminho, DescreverErroDoSistema(Erro));
}
