// The Windows build's transfers, until it has one on URL monikers: every transfer fails before
// it begins and reports nothing, with Indisponivel for an address the other builds would fetch
// and Endereco, as everywhere, for one that no build fetches.
#include "platform/net/KELDTransferenciaURL.h"

namespace {

class TTransferenciaIndisponivel : public IKELDTransferenciaURL {
public:
  bool Executar(const TPedidoURL& Pedido, IKELDOuvinteTransferencia&) override {
    FFalha = EnderecoAceito(Pedido.URL) ? TFalhaTransferencia::Indisponivel : TFalhaTransferencia::Endereco;
    return false;
  }

  TFalhaTransferencia Falha() const override { return FFalha; }
  long CodigoResposta() const override { return 0; }

private:
  TFalhaTransferencia FFalha = TFalhaTransferencia::Nenhuma;
};

}  // namespace

void IniciarTransferenciasURL() {}

void FinalizarTransferenciasURL() {}

std::unique_ptr<IKELDTransferenciaURL> CriarTransferenciaURL(const TLimitesTransferencia&) {
  return std::make_unique<TTransferenciaIndisponivel>();
}
