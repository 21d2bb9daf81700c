// Drives the built module library the way a host does: only through the boundary header.
#include "ElfExports.h"
#include "HostCentral.h"
#include "KELDModuleLoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The whole list is compared, so an extra exported symbol fails the test just as a missing entry
// point does.
TEST(ModuleLibrary, ExportsExactlyTheEntryPoint) {
  EXPECT_EQ(SimbolosExportados(KELD_MODULE_PATH), std::vector<std::string>{"EntryPointKELDModulo"});
}

TEST(ModuleLibrary, EntryPointReturnsOneModuleWithAReferencePerCall) {
  TKELDModuleLoader loader(KELD_MODULE_PATH);
  TRef<IKELDModulo> a = loader.Modulo();
  TRef<IKELDModulo> b = loader.Modulo();
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->_AddRef(), 4);  // the library's, a's, b's and this one
  // Gives back the reference taken above only to read the count; a and b release their own when
  // they go out of scope.
  a->_Release();
}

TEST(ModuleLibrary, ModuleAnswersOnlyItsOwnInterfaces) {
  TKELDModuleLoader loader(KELD_MODULE_PATH);
  TRef<IKELDModulo> modulo = loader.Modulo();
  EXPECT_TRUE(modulo.Como<IKELDModulo>());
  EXPECT_TRUE(modulo.Como<IInterface>());
  // Como gives an empty reference for an interface the module does not answer, and that tests as
  // false.
  EXPECT_FALSE(modulo.Como<IKELDFicha>());
  EXPECT_FALSE(modulo.Como<IKELDPluginFicha>());
}

TEST(ModuleLibrary, ActivationCycleWithAndWithoutACentral) {
  TKELDModuleLoader loader(KELD_MODULE_PATH);
  TRef<IKELDModulo> modulo = loader.Modulo();
  modulo->Ativar();  // no central yet: silently registers nothing
  modulo->Desativar();

  auto central = TRef<THostCentral>::Emprestado(new THostCentral);
  modulo->SetCentral(central.get());
  EXPECT_EQ(central->RefCount(), 2);  // ours and the module's
  modulo->Ativar();
  modulo->Desativar();
  // Compares totals, so each registration needs its removal, however many plug-ins the module
  // registers.
  EXPECT_EQ(central->Registros(), central->Desregistros());
  // A null central makes the module drop its reference, taking the count from 2 back to 1.
  modulo->SetCentral(nullptr);
  EXPECT_EQ(central->RefCount(), 1);
}

TEST(ModuleLoader, ReportsALibraryThatCannotBeLoadedOrIsNoModule) {
  EXPECT_THROW(TKELDModuleLoader("/nonexistent/MarwenGlade.so"), EModuloNaoCarregado);
  // libc loads but has no such entry point. The exception is caught by hand because its message
  // must name the missing symbol.
  try {
    TKELDModuleLoader("libc.so.6");
    FAIL();
  } catch (const EModuloNaoCarregado& e) {
    EXPECT_NE(std::string(e.what()).find("EntryPointKELDModulo"), std::string::npos);
  }
}

TEST(KeldHost, ListRunsAgainstTheBuiltModule) {
  const std::string comando = std::string(KELD_HOST_PATH) + " --module " + KELD_MODULE_PATH + " --list 2>&1";
  std::FILE* saida = popen(comando.c_str(), "r");
  ASSERT_NE(saida, nullptr);
  std::string texto;
  // A line longer than 255 characters arrives in pieces, which the appending joins again.
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, saida)) texto += buffer;
  // Zero means a normal exit with code 0; the output, stderr included, is shown otherwise.
  EXPECT_EQ(pclose(saida), 0) << texto;
  EXPECT_NE(texto.find("plug-in"), std::string::npos) << texto;
}

TEST(KeldHostConsole, NewAndRoundTripWriteTheSameThreeEmptyBlocks) {
  const std::string novo = testing::TempDir() + "novo.ficha";
  const std::string copia = testing::TempDir() + "copia.ficha";
  // Asserted, since the round trip reads the file written here.
  ASSERT_EQ(std::system((std::string(KELD_HOST_PATH) + " --new " + novo).c_str()), 0);
  ASSERT_EQ(std::system((std::string(KELD_HOST_PATH) + " --roundtrip " + novo + " " + copia).c_str()), 0);
  std::ifstream a(novo, std::ios::binary), b(copia, std::ios::binary);
  const std::string bytesA((std::istreambuf_iterator<char>(a)), {}), bytesB((std::istreambuf_iterator<char>(b)), {});
  // The fixed size keeps two unreadable files, both read as empty, from passing as equal.
  EXPECT_EQ(bytesA.size(), 74u);
  EXPECT_EQ(bytesA, bytesB);
}

}  // namespace
