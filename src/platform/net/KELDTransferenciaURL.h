// One transfer of a resource by URL, as every platform's transfer does it: on the calling
// thread, the resource goes into a local file, and the listener hears, on the same thread, the
// start, the progress, the file's full path (before the end, and only once the file is complete)
// and the end. This unit says what a transfer accepts (EnderecoAceito: http, https, ftp and file
// addresses, and a plain absolute path as the file: address of that path), how it is bounded
// (TLimitesTransferencia, watched by TVigiaTransferencia) and how it fails; the platform's
// backend makes the transfers (CriarTransferenciaURL).
#pragma once

#include "platform/core/UnicodeString.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

// What a transfer reports while it runs.
class IKELDOuvinteTransferencia {
public:
  // The transfer starts (the address was accepted).
  virtual void InicioTransferencia() = 0;
  // Asked again and again while the transfer runs; true stops it.
  virtual bool AbortarTransferencia() = 0;
  // Bytes of the resource so far, and its announced size (0 when the server does not tell).
  virtual void ProgressoTransferencia(std::int64_t Posicao, std::int64_t Maximo) = 0;
  // The full path of the complete local file.
  virtual void ArquivoTransferencia(const String& Arquivo) = 0;
  // The transfer has ended, well or not.
  virtual void FimTransferencia() = 0;

protected:
  ~IKELDOuvinteTransferencia() = default;
};

struct TPedidoURL {
  String URL;
  String Usuario;  // credentials are offered only when this is not empty and the server asks
  String Senha;
};

struct TLimitesTransferencia {
  // Half the store's default bound, so one resource never empties it; portraits are far smaller.
  static constexpr std::int64_t kTamanhoMaximoPadrao = 32ll * 1024 * 1024;

  std::chrono::milliseconds Conexao{std::chrono::seconds(30)};  // for the connection to open
  std::chrono::milliseconds SemDados{std::chrono::seconds(60)};  // no byte for this long: given up
  // Once the answer has begun, every window of this length must bring at least BytesPorJanela
  // bytes (headers and body), or the transfer is given up as too slow.
  std::chrono::milliseconds JanelaVelocidade{std::chrono::seconds(15)};
  std::int64_t BytesPorJanela = 4096;
  // The whole transfer, whatever its speed: a server just above the minimum ends here.
  std::chrono::milliseconds Prazo{std::chrono::minutes(5)};
  // Bytes of one answer's body; more (announced or sent) fails the transfer.
  std::int64_t TamanhoMaximo = kTamanhoMaximoPadrao;
  long Redirecionamentos = 10;

  // Whether a progress report shows a body above the maximum.
  bool Excede(std::int64_t Posicao, std::int64_t Maximo) const {
    return Posicao > TamanhoMaximo || Maximo > TamanhoMaximo;
  }
};

enum class TFalhaTransferencia {
  Nenhuma,
  Endereco,       // not a URL, or a scheme that is not fetched
  Conexao,        // no answer: the host unreachable or silent, or timed out
  Desconhecido,   // the host's name does not resolve
  Recusada,       // the host refused the connection: nothing listens there
  Servidor,       // the server answered with an error (see CodigoResposta)
  Incompleta,     // the body ended early
  Parada,         // no byte arrived for too long
  Lenta,          // too few bytes over a window, or past the deadline
  Excesso,        // the body is, or is announced, larger than the maximum
  ArquivoLocal,   // a file: address that names no readable regular file
  Abortada,       // the listener asked to stop
  Armazenamento,  // the local file could not be written
  Indisponivel,   // this build has no transfer of its own yet
};

// Whether the failure means the server could not be reached at all (the network may be down).
bool SemConexao(TFalhaTransferencia Falha);

enum class TEsquemaURL { HTTP, HTTPS, FTP, Arquivo };

// Why a transfer failed, in a few words for the person who asked for it: "HTTP 404" or "FTP 550"
// for a server's refusal (its status, under the name of the address's protocol), "conexão
// recusada", "endereço inválido". Empty for Nenhuma.
String DescreverFalha(TFalhaTransferencia Falha, long CodigoResposta, TEsquemaURL Esquema = TEsquemaURL::HTTP);

// An address a transfer may fetch.
struct TEnderecoURL {
  TEsquemaURL Esquema = TEsquemaURL::HTTP;
  String Texto;         // as asked for, without the white space around it
  String CaminhoLocal;  // Arquivo only: the absolute path on this machine, percent-decoded
};

// What Texto asks for, when it may be fetched: an absolute http, https or ftp URL with a host,
// a file: URL of this machine (no host, or localhost) with an absolute path, or a plain absolute
// path. Null for anything else, and for addresses with control characters, a port that is not a
// number up to 65535, or a path that would decode to a NUL.
std::optional<TEnderecoURL> EnderecoAceito(const String& Texto);

// The file: address of a local file's absolute path, every byte outside the unreserved characters
// (and the slashes) percent-encoded, so the address survives any narrow character set; a
// transfer reads it back as that path.
String EnderecoDeArquivo(const String& Caminho);
// The local path that an address a transfer accepts stands for (a file: address of this machine,
// or a plain absolute path); empty for any other text.
String ArquivoDoEndereco(const String& Endereco);

// The time limits of one transfer, fed with every byte that arrives and asked at least once a
// second whether to give up. Times come from the caller, so a test can give its own.
class TVigiaTransferencia {
public:
  using TRelogio = std::chrono::steady_clock;

  explicit TVigiaTransferencia(const TLimitesTransferencia& Limites, TRelogio::time_point Inicio = TRelogio::now());

  void Receber(std::int64_t Bytes, TRelogio::time_point Agora = TRelogio::now());
  // Parada: no byte for SemDados (also while the answer is awaited). Lenta: past the deadline,
  // or fewer than BytesPorJanela in a window since the answer began. Nenhuma otherwise.
  TFalhaTransferencia Vigiar(TRelogio::time_point Agora = TRelogio::now());

private:
  const TLimitesTransferencia& FLimites;
  const TRelogio::time_point FInicio;
  TRelogio::time_point FUltimoByte;
  TRelogio::time_point FInicioJanela;
  bool FRespostaIniciada = false;
  std::int64_t FBytes = 0;
  std::int64_t FBytesInicioJanela = 0;
};

// One transfer, made by CriarTransferenciaURL for one thread's use.
class IKELDTransferenciaURL {
public:
  virtual ~IKELDTransferenciaURL() = default;

  // Fetches the resource and answers true when the listener was given a complete file. The file
  // stays where it is at least until this object is freed. An address EnderecoAceito refuses
  // fails with Endereco before anything is reported. Never throws for a failed transfer.
  virtual bool Executar(const TPedidoURL& Pedido, IKELDOuvinteTransferencia& Ouvinte) = 0;

  virtual TFalhaTransferencia Falha() const = 0;
  // The last status of the server's answer (HTTP status, FTP reply), 0 when none came.
  virtual long CodigoResposta() const = 0;
};

// Each platform's backend defines the three below.
// The platform's process-wide state for transfers: made by the start-up before the first
// transfer; released by the shut-down once no transfer can run any more (a later start-up makes
// it again, afresh).
void IniciarTransferenciasURL();
void FinalizarTransferenciasURL();
// A transfer bounded by Limites.
std::unique_ptr<IKELDTransferenciaURL> CriarTransferenciaURL(const TLimitesTransferencia& Limites = {});
