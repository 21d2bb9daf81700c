#include "library/KELDBiblioteca.h"
#include "module/KELDModuloDLL.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StartUpSequence, ModuleSingletonComesFirst) {
  ASSERT_FALSE(PassosBiblioteca().empty());
  EXPECT_EQ(std::string(PassosBiblioteca().front().Unidade), "KELDModuloDLL");
}

TEST(StartUpSequence, RunsOnceAndShutsDownInReverse) {
  IniciarBiblioteca();
  TNativeKELDModulo* modulo = ModuloGlobal;
  ASSERT_NE(modulo, nullptr);
  IniciarBiblioteca();
  EXPECT_EQ(ModuloGlobal, modulo);
  FinalizarBiblioteca();
  EXPECT_EQ(ModuloGlobal, nullptr);
  FinalizarBiblioteca();  // nothing left to shut down
}

TEST(StartUpSequence, ShutDownWhileTheHostHoldsTheModuleDoesNotThrow) {
  IniciarBiblioteca();
  IKELDModulo* modulo = nullptr;
  EntryPointKELDModulo(&modulo);
  EXPECT_NO_THROW(FinalizarBiblioteca());
  modulo->_Release();
  EXPECT_EQ(ModuloGlobal, nullptr);
}

}  // namespace
