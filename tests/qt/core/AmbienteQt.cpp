// The message windows of the Qt backend run in the calling thread's Qt event loop, which needs
// a core application.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TAmbienteQt : public ::testing::Environment {
public:
  void SetUp() override { FAplicacao = std::make_unique<QCoreApplication>(FArgc, FArgv); }
  void TearDown() override { FAplicacao.reset(); }

private:
  int FArgc = 1;
  char FNome[12] = "test_qtcore";
  char* FArgv[2] = {FNome, nullptr};
  std::unique_ptr<QCoreApplication> FAplicacao;
};

[[maybe_unused]] ::testing::Environment* const Ambiente = ::testing::AddGlobalTestEnvironment(new TAmbienteQt);

}  // namespace
