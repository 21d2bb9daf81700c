#include "common/GravadorURLGetter.h"
#include "common/ServidorHTTPLocal.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Each test shuts the registry down and starts a new one for the tests that follow.
class FinalizacaoDownloads : public ::testing::Test {
protected:
  void TearDown() override {
    FinalizarKELDURLGetter();
    IniciarKELDURLGetter();
  }

  static std::chrono::milliseconds Cronometrar(const std::function<void()>& Acao) {
    const auto inicio = std::chrono::steady_clock::now();
    Acao();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  }

  TServidorHTTPLocal FServidor;
};

TEST_F(FinalizacaoDownloads, StopsRunningTransfersWithinTheWaitAndStartsNoWaitingOne) {
  TRespostaTeste semFim;
  semFim.Corpo = QByteArray(1 << 20, 'z');
  semFim.TamanhoPedaco = 64;
  semFim.Pausa = 100ms;
  semFim.NuncaTerminar = true;
  FServidor.Definir("/sem-fim", semFim);
  std::vector<std::unique_ptr<TGravadorURLGetter>> gravadores;
  for (int i = 0; i <= kMaximoWorkers; ++i) {
    gravadores.push_back(std::make_unique<TGravadorURLGetter>());
    gravadores.back()->Getter->CarregarURL(FServidor.URL(QStringLiteral("/sem-fim?n=%1").arg(i)));
  }
  ASSERT_TRUE(ProcessarAte([&] { return FServidor.Pedidos().size() == kMaximoWorkers; }));

  const auto duracao = Cronometrar(&FinalizarKELDURLGetter);
  EXPECT_LT(duracao, kEsperaFinalizacao + 500ms);
  EXPECT_EQ(WorkersVivos(), 0) << "every worker thread has ended once the shut-down returns";
  EXPECT_EQ(FServidor.PedidosPara("/sem-fim?n=5"), 0) << "a waiting job is not started by the shut-down";
  gravadores.clear();  // jobs of a registry that is shut down can still be cancelled
}

// The requester's thread shuts the registry down while a worker waits in the send of the file's
// path to it: the shut-down handles that send, so the worker ends within the wait and the file
// still reaches the requester. (A worker that truly cannot end is waited for at most the limit:
// the scripted transfers' tests.)
TEST_F(FinalizacaoDownloads, AWorkerSendingItsFileToTheThreadThatShutsDownEndsWithinTheWait) {
  TRespostaTeste pequeno;
  pequeno.Corpo = "pequeno";
  FServidor.Definir("/pequeno.png", pequeno);
  auto gravador = std::make_unique<TGravadorURLGetter>();
  gravador->Getter->CarregarURL(FServidor.URL(QStringLiteral("/pequeno.png")));
  // Without the event loop the worker's send of the file's path is not handled: it waits.
  while (FServidor.PedidosPara("/pequeno.png") == 0 || FServidor.ConexoesAtivas() > 0)
    std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(gravador->ConteudoLido.empty());

  FinalizarKELDURLGetter();
  EXPECT_EQ(WorkersVivos(), 0) << "the shut-down's wait ended without the worker";
  EXPECT_EQ(gravador->ConteudoLido, "pequeno") << "the send was handled during the wait";
  EXPECT_TRUE(ProcessarAte([&] { return gravador->Houve("fim"); }));
}

}  // namespace
