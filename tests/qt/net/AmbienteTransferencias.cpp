// The transfers' environment: libcurl's process-wide state made for the whole program, a cache
// location of its own for CriarTransferenciaURL, and no proxy.
#include "common/RedeIsolada.h"
#include "platform/net/KELDTransferenciaURL.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TAmbienteTransferencias : public ::testing::Environment {
public:
  void SetUp() override {
    FRede = std::make_unique<TRedeIsolada>();
    ASSERT_TRUE(FRede->Valida());
    IniciarTransferenciasURL();
  }

  void TearDown() override { FinalizarTransferenciasURL(); }

private:
  std::unique_ptr<TRedeIsolada> FRede;
};

[[maybe_unused]] ::testing::Environment* const Ambiente =
    ::testing::AddGlobalTestEnvironment(new TAmbienteTransferencias);

}  // namespace
