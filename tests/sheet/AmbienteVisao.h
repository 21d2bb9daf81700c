// The view's tests run as the library runs a view: the download registry started (the portrait
// loads its address), a download cache of their own in a temporary directory, no proxy, and the
// picture decoders registered.
#pragma once

#include "pictures/KELDURLGetter.h"
#include "platform/gui/Imaging.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TAmbienteVisao : public ::testing::Environment {
public:
  void SetUp() override {
    FCache = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(FCache->isValid());
    qputenv("XDG_CACHE_HOME", FCache->path().toLocal8Bit());
    for (const char* nome : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
      qunsetenv(nome);
    RegisterImageFormats();
    IniciarKELDURLGetter();
  }
  void TearDown() override {
    FinalizarKELDURLGetter();
    UnregisterImageFormats();
  }

private:
  std::unique_ptr<QTemporaryDir> FCache;
};

// One registration per test program, whichever of its files include this.
inline ::testing::Environment* const AmbienteVisao = ::testing::AddGlobalTestEnvironment(new TAmbienteVisao);
