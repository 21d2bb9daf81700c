// The download registry of the whole program; at the end no worker may outlive it.
#include "pictures/KELDURLGetter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class TAmbienteRoteiro : public ::testing::Environment {
public:
  void SetUp() override { IniciarKELDURLGetter(); }

  void TearDown() override {
    FinalizarKELDURLGetter();
    EXPECT_EQ(WorkersVivos(), 0);
  }
};

[[maybe_unused]] ::testing::Environment* const Ambiente = ::testing::AddGlobalTestEnvironment(new TAmbienteRoteiro);

}  // namespace
