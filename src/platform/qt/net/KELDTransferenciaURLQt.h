// The transfer on libcurl. The resource goes into the local store (TKELDCacheURL); a file:
// address (or a plain absolute path) is read from the disk into the store, and only when it
// names a regular file; redirects go to http and https only. A copy stored earlier is
// revalidated with the server's validators, and served when the server cannot be reached, so a
// resource seen once is there offline. Every limit of TLimitesTransferencia is kept here: the
// body's size (never stored beyond it), the wait for an answer, the speed once the answer flows
// and the total time.
//
// CriarTransferenciaURL makes these on the store of the user's cache folder, which the first
// transfer after each start-up opens (IniciarTransferenciasURL).
#pragma once

#include "platform/net/KELDTransferenciaURL.h"
#include "platform/qt/net/KELDCacheURL.h"

#include <QByteArray>
#include <QString>

#include <optional>

class TKELDTransferenciaURLQt : public IKELDTransferenciaURL {
public:
  explicit TKELDTransferenciaURLQt(TKELDCacheURL& Cache, TLimitesTransferencia Limites = {});
  ~TKELDTransferenciaURLQt() override;
  TKELDTransferenciaURLQt(const TKELDTransferenciaURLQt&) = delete;
  TKELDTransferenciaURLQt& operator=(const TKELDTransferenciaURLQt&) = delete;

  bool Executar(const TPedidoURL& Pedido, IKELDOuvinteTransferencia& Ouvinte) override;
  TFalhaTransferencia Falha() const override { return FFalha; }
  long CodigoResposta() const override { return FCodigoResposta; }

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
