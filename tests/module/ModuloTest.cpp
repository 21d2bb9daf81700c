/*
 * Checks how the module calls its registered callbacks back, how it counts references, and how the
 * entry point hands out the singleton. The callbacks write to one shared log, so comparing that
 * log with a list checks both the calls and their order. The fixture's tests use a module of their
 * own, while the EntryPoint tests work on ModuloGlobal and must leave it null for whatever runs
 * next.
 */
#include "module/KELDModuloDLL.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Registro = std::vector<std::string>;

// A named callback owner that writes "<name>+" or "<name>-" into a shared log.
struct TOuvinte {
  std::string Nome;
  Registro* Log;
  void Notificar(bool ativar) { Log->push_back(Nome + (ativar ? "+" : "-")); }
  TMetodoNotificarModulo Metodo() { return TMetodoNotificarModulo(this, &TOuvinte::Notificar); }
};

class ModuloTest : public ::testing::Test {
protected:
  // Takes the test's own reference, so that one _Release destroys the module.
  ModuloTest() : Modulo(Construct<TNativeKELDModulo>()) { Modulo->_AddRef(); }
  ~ModuloTest() override {
    // Null when the test has released the module itself. This runs while Log and the listeners
    // still exist, since destroying an active module calls them back.
    if (Modulo) Modulo->_Release();
  }

  Registro Log;
  TOuvinte A{"A", &Log}, B{"B", &Log}, C{"C", &Log};
  TNativeKELDModulo* Modulo;
};

TEST_F(ModuloTest, ActivationCallsEachCallbackOnceInRegistrationOrder) {
  Modulo->RegistrarMetodoNotify(A.Metodo());
  Modulo->RegistrarMetodoNotify(B.Metodo());
  Modulo->RegistrarMetodoNotify(C.Metodo());
  EXPECT_TRUE(Log.empty());  // registered while inactive: not called yet
  Modulo->Ativar();
  Modulo->Ativar();
  EXPECT_EQ(Log, (Registro{"A+", "B+", "C+"}));
  Log.clear();
  // Deactivation keeps the registration order; only destruction reverses it.
  Modulo->Desativar();
  Modulo->Desativar();
  EXPECT_EQ(Log, (Registro{"A-", "B-", "C-"}));
}

TEST_F(ModuloTest, DestructionOfAnActiveModuleCallsBackInReverseOrder) {
  Modulo->RegistrarMetodoNotify(A.Metodo());
  Modulo->RegistrarMetodoNotify(B.Metodo());
  Modulo->RegistrarMetodoNotify(C.Metodo());
  Modulo->Ativar();
  Log.clear();
  Modulo->_Release();
  Modulo = nullptr;
  EXPECT_EQ(Log, (Registro{"C-", "B-", "A-"}));
}

TEST_F(ModuloTest, RegistrationWhileActiveCallsAtOnce) {
  Modulo->Ativar();
  Modulo->RegistrarMetodoNotify(A.Metodo());
  EXPECT_EQ(Log, (Registro{"A+"}));
}

TEST_F(ModuloTest, UnregisteringRemovesOnlyTheLatestCopy) {
  Modulo->RegistrarMetodoNotify(A.Metodo());
  Modulo->RegistrarMetodoNotify(B.Metodo());
  Modulo->RegistrarMetodoNotify(A.Metodo());
  // From A, B, A the last A goes, leaving A, B; dropping the first would log B+ before A+. No A-
  // is logged, because the module is inactive.
  Modulo->DesregistrarMetodoNotify(A.Metodo());
  EXPECT_EQ(Modulo->QuantidadeMetodos(), 2);
  Modulo->Ativar();
  EXPECT_EQ(Log, (Registro{"A+", "B+"}));
}

TEST_F(ModuloTest, UnregisteringAnUnknownCallbackWhileActiveStillCallsItWithFalse) {
  Modulo->RegistrarMetodoNotify(A.Metodo());
  Modulo->Ativar();
  Log.clear();
  Modulo->DesregistrarMetodoNotify(B.Metodo());
  EXPECT_EQ(Log, (Registro{"B-"}));
  EXPECT_EQ(Modulo->QuantidadeMetodos(), 1);
}

// A callback that unregisters itself and the one after it while the array is being walked.
struct TEncolhedor {
  TNativeKELDModulo* Modulo;
  TOuvinte* Seguinte;
  Registro* Log;
  void Notificar(bool ativar) {
    Log->push_back(ativar ? "X+" : "X-");
    if (!ativar) return;
    Modulo->DesregistrarMetodoNotify(TMetodoNotificarModulo(Seguinte, &TOuvinte::Notificar));
    Modulo->DesregistrarMetodoNotify(TMetodoNotificarModulo(this, &TEncolhedor::Notificar));
  }
};

TEST_F(ModuloTest, ACallbackThatShrinksTheListDuringActivationIsSafe) {
  TEncolhedor x{Modulo, &B, &Log};
  Modulo->RegistrarMetodoNotify(A.Metodo());
  Modulo->RegistrarMetodoNotify(TMetodoNotificarModulo(&x, &TEncolhedor::Notificar));
  Modulo->RegistrarMetodoNotify(B.Metodo());
  // The walk logs A+ and X+; inside X's call, removing B logs B- and removing X logs X-, which
  // leaves A alone. x is a local, so it must be off the list before the fixture destroys the
  // module.
  Modulo->Ativar();
  EXPECT_EQ(Modulo->QuantidadeMetodos(), 1);
  // B was removed before the walk reached it: it hears only its own removal.
  EXPECT_EQ(Log, (Registro{"A+", "X+", "B-", "X-"}));
}

TEST_F(ModuloTest, SetCentralKeepsOneCountedReference) {
  struct TCentral : IKELDCentral {
    int Refs = 0;
    HRESULT KELD_STDCALL QueryInterface(const TGUID&, void** o) override { *o = nullptr; return E_KELD_NOINTERFACE; }
    KELDInteger KELD_STDCALL _AddRef() override { return ++Refs; }
    KELDInteger KELD_STDCALL _Release() override { return --Refs; }
  } um, dois;
  Modulo->SetCentral(&um);
  EXPECT_EQ(um.Refs, 1);
  Modulo->SetCentral(&dois);
  EXPECT_EQ(um.Refs, 0);
  EXPECT_EQ(dois.Refs, 1);
  EXPECT_EQ(Modulo->Central(), &dois);
  // dois is a local too: the module must let go of it before the test ends.
  Modulo->SetCentral(nullptr);
  EXPECT_EQ(dois.Refs, 0);
  EXPECT_TRUE(Log.empty());
}

TEST(EntryPoint, ReturnsTheSingletonWithOneReferencePerCall) {
  IniciarKELDModuloDLL();
  // Not a valid object: the entry point must overwrite the pointer without using its old value.
  IKELDModulo* primeiro = reinterpret_cast<IKELDModulo*>(0x1);
  IKELDModulo* segundo = nullptr;
  EntryPointKELDModulo(&primeiro);
  EntryPointKELDModulo(&segundo);
  ASSERT_NE(primeiro, nullptr);
  EXPECT_EQ(primeiro, segundo);
  // One reference of the library's own plus one for each of the two calls.
  EXPECT_EQ(ModuloGlobal->RefCount(), 3);
  primeiro->_Release();
  segundo->_Release();
  EXPECT_EQ(ModuloGlobal->RefCount(), 1);  // the library's own reference keeps it alive
  EntryPointKELDModulo(&primeiro);
  EXPECT_EQ(primeiro, segundo);
  primeiro->_Release();

  FinalizarKELDModuloDLL();
  EXPECT_EQ(ModuloGlobal, nullptr);
  EntryPointKELDModulo(&primeiro);
  EXPECT_EQ(primeiro, nullptr);
}

TEST(EntryPoint, ShutDownWhileTheHostHoldsTheModuleIsRefusedAndKeepsItAlive) {
  IniciarKELDModuloDLL();
  IKELDModulo* modulo = nullptr;
  EntryPointKELDModulo(&modulo);
  EXPECT_THROW(FinalizarKELDModuloDLL(), EInvalidPointer);
  ASSERT_NE(ModuloGlobal, nullptr);
  modulo->Ativar();  // still usable
  // The refused shut-down has still given up the library's reference, so this release is the last
  // and destroys the module.
  modulo->_Release();
  EXPECT_EQ(ModuloGlobal, nullptr);
}

}  // namespace
