// The environment of every test program that downloads, as the library runs downloads: the
// download registry started, a download cache of its own in a temporary directory, no proxy
// (nothing but the tests' own server on 127.0.0.1 is ever contacted), and, when asked, the
// picture decoders registered. At the end no worker may outlive the program's objects.
#pragma once

#include "common/RedeIsolada.h"
#include "pictures/KELDURLGetter.h"
#include "platform/gui/Imaging.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

class TAmbienteDownloads : public ::testing::Environment {
public:
  enum class TDecodificadores { Nenhum, Registrados };

  explicit TAmbienteDownloads(TDecodificadores Decodificadores) : FDecodificadores(Decodificadores) {}

  void SetUp() override {
    FRede = std::make_unique<TRedeIsolada>();
    ASSERT_TRUE(FRede->Valida());
    if (FDecodificadores == TDecodificadores::Registrados) RegisterImageFormats();
    IniciarKELDURLGetter();
  }

  void TearDown() override {
    FinalizarKELDURLGetter();
    if (FDecodificadores == TDecodificadores::Registrados) UnregisterImageFormats();
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (WorkersVivos() > 0 && std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(WorkersVivos(), 0);
  }

  // Registers the environment with the test program; call once per program.
  static ::testing::Environment* Registrar(TDecodificadores Decodificadores) {
    return ::testing::AddGlobalTestEnvironment(new TAmbienteDownloads(Decodificadores));
  }

private:
  const TDecodificadores FDecodificadores;
  std::unique_ptr<TRedeIsolada> FRede;
};
