// The controls' tests run with the download registry started, a download cache of their own in a
// temporary directory, no proxy (only the tests' own server on 127.0.0.1 is contacted) and the
// picture decoders registered.
#include "pictures/KELDURLGetter.h"
#include "platform/gui/Imaging.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

class TAmbienteControles : public ::testing::Environment {
public:
  void SetUp() override {
    FCache = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(FCache->isValid());
    qputenv("XDG_CACHE_HOME", FCache->path().toLocal8Bit());
    for (const char* nome : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                             "FTP_PROXY", "ALL_PROXY"})
      qunsetenv(nome);
    RegisterImageFormats();
    IniciarKELDURLGetter();
  }

  void TearDown() override {
    FinalizarKELDURLGetter();
    UnregisterImageFormats();
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (WorkersVivos() > 0 && std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(WorkersVivos(), 0);
  }

private:
  std::unique_ptr<QTemporaryDir> FCache;
};

[[maybe_unused]] ::testing::Environment* const Ambiente = ::testing::AddGlobalTestEnvironment(new TAmbienteControles);

}  // namespace
