// One transfer of a resource by URL, on libcurl, on the calling thread. The resource goes into
// the local store (TKELDCacheURL); the listener hears, on the same thread, the start, the
// progress, the stored file's full path (before the end, and only once the file is complete) and
// the end. Only http, https, ftp and file addresses are fetched (a plain absolute path is read as
// the file: address of that path); redirects go to http and https only. A copy stored earlier is
// revalidated with the server's validators, and served when the server cannot be reached, so a
// resource seen once is there offline. Every transfer is bounded: in bytes (TamanhoMaximo, never
// stored beyond it), in the wait for an answer, in speed once the answer flows, and in total time.
#pragma once

#include "platform/net/KELDCacheURL.h"

#include <QString>

#include <chrono>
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
  virtual void ProgressoTransferencia(qint64 Posicao, qint64 Maximo) = 0;
  // The full path of the complete local file.
  virtual void ArquivoTransferencia(const QString& Arquivo) = 0;
  // The transfer has ended, well or not.
  virtual void FimTransferencia() = 0;

protected:
  ~IKELDOuvinteTransferencia() = default;
};

// The file: address of a local file's absolute path, every byte outside the unreserved characters
// percent-encoded (so the address survives any narrow character set); the transfer reads it back
// as that path.
QString EnderecoDeArquivo(const QString& Caminho);
// The local path that an address the transfer accepts stands for (a file: address of this machine,
// or a plain absolute path); empty for any other text.
QString ArquivoDoEndereco(const QString& Endereco);

// libcurl's process-wide state: made before the first transfer, released when no transfer can
// run any more (a later start-up makes it again).
void IniciarTransferenciasURL();
void FinalizarTransferenciasURL();

struct TPedidoURL {
  QString URL;
  QString Usuario;  // credentials are offered only when this is not empty and the server asks
  QString Senha;
};

struct TLimitesTransferencia {
  // Half the store's default bound, so one resource never empties it; portraits are far smaller.
  static constexpr qint64 kTamanhoMaximoPadrao = 32ll * 1024 * 1024;

  std::chrono::milliseconds Conexao{std::chrono::seconds(30)};  // for the connection to open
  std::chrono::milliseconds SemDados{std::chrono::seconds(60)};  // no byte for this long: given up
  // Once the answer has begun, every window of this length must bring at least BytesPorJanela
  // bytes (headers and body), or the transfer is given up as too slow.
  std::chrono::milliseconds JanelaVelocidade{std::chrono::seconds(15)};
  qint64 BytesPorJanela = 4096;
  // The whole transfer, whatever its speed: a server just above the minimum ends here.
  std::chrono::milliseconds Prazo{std::chrono::minutes(5)};
  // Bytes of one answer's body; more (announced or sent) fails the transfer.
  qint64 TamanhoMaximo = kTamanhoMaximoPadrao;
  long Redirecionamentos = 10;
};

enum class TFalhaTransferencia {
  Nenhuma,
  Endereco,       // not a URL, or a scheme that is not fetched
  Conexao,        // no answer: host unknown, refused, timed out
  Servidor,       // the server answered with an error (see CodigoResposta)
  Incompleta,     // the body ended early
  Parada,         // no byte arrived for too long
  Lenta,          // too few bytes over a window, or past the deadline
  Excesso,        // the body is, or is announced, larger than the maximum
  ArquivoLocal,   // a file: address that names no readable regular file
  Abortada,       // the listener asked to stop
  Armazenamento,  // the local file could not be written
};

class TKELDTransferenciaURL {
public:
  explicit TKELDTransferenciaURL(TKELDCacheURL& Cache, TLimitesTransferencia Limites = {});
  ~TKELDTransferenciaURL();
  TKELDTransferenciaURL(const TKELDTransferenciaURL&) = delete;
  TKELDTransferenciaURL& operator=(const TKELDTransferenciaURL&) = delete;

  // Fetches the resource and answers true when the listener was given a complete file. The file
  // stays in the store at least until this object is freed. Never throws for a failed transfer.
  bool Executar(const TPedidoURL& Pedido, IKELDOuvinteTransferencia& Ouvinte);

  TFalhaTransferencia Falha() const { return FFalha; }
  // The last status of the server's answer (HTTP status, FTP reply), 0 when none came.
  long CodigoResposta() const { return FCodigoResposta; }

private:
  struct TEstado;
  QString BaixarPorCurl(const QByteArray& Endereco, const TPedidoURL& Pedido, TEstado& Estado,
                        const std::optional<TKELDCacheURL::TEntrada>& Anterior);
  QString LerArquivoLocal(const QString& Caminho, TEstado& Estado);
  QString Resultado(int Codigo, TEstado& Estado, const QString& Anterior);
  QString Armazenar(TEstado& Estado);

  TKELDCacheURL& FCache;
  TLimitesTransferencia FLimites;
  TFalhaTransferencia FFalha = TFalhaTransferencia::Nenhuma;
  long FCodigoResposta = 0;
  TKELDCacheURL::TReserva FReservaArquivo;
  TKELDCacheURL::TReserva FReservaAnterior;
};
