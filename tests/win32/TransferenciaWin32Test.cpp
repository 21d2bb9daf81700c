// The Windows build's transfer until the one on URL monikers comes: it fails every transfer,
// before anything is reported, and says why.
#include "platform/net/KELDTransferenciaURL.h"

#include <gtest/gtest.h>

namespace {

struct TOuvinteContador : IKELDOuvinteTransferencia {
  void InicioTransferencia() override { ++Chamadas; }
  bool AbortarTransferencia() override { return ++Chamadas, false; }
  void ProgressoTransferencia(std::int64_t, std::int64_t) override { ++Chamadas; }
  void ArquivoTransferencia(const String&) override { ++Chamadas; }
  void FimTransferencia() override { ++Chamadas; }
  int Chamadas = 0;
};

TEST(TransferenciaWin32, FailsEveryTransferBeforeItBeginsAndSaysWhy) {
  const std::pair<const char16_t*, TFalhaTransferencia> casos[] = {
      {u"http://127.0.0.1:8080/retrato.png", TFalhaTransferencia::Indisponivel},
      {u"https://exemplo/retrato.png", TFalhaTransferencia::Indisponivel},
      {u"file:///tmp/retrato.png", TFalhaTransferencia::Indisponivel},
      {u"gopher://exemplo/retrato.png", TFalhaTransferencia::Endereco},
  };
  IniciarTransferenciasURL();
  for (const auto& [url, falha] : casos) {
    SCOPED_TRACE(String(url).ToUtf8());
    TOuvinteContador ouvinte;
    const std::unique_ptr<IKELDTransferenciaURL> transferencia = CriarTransferenciaURL();
    EXPECT_FALSE(transferencia->Executar({url, {}, {}}, ouvinte));
    EXPECT_EQ(transferencia->Falha(), falha);
    EXPECT_EQ(ouvinte.Chamadas, 0);
  }
  FinalizarTransferenciasURL();
}

}  // namespace
