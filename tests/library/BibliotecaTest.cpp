/*
 * Starts and shuts down the whole library and checks the global state this sets up and drops: the
 * module singleton, the colour scheme and the Qt application. That state belongs to the process,
 * so a test that starts the library also shuts it down before it ends. The tests here lean on
 * this, as some expect nothing to exist at their start.
 */
#include "library/KELDBiblioteca.h"
#include "module/KELDModuloDLL.h"
#include "pictures/KELDColorScheme.h"
#include "platform/gui/Forms.h"

#include <QApplication>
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
  // Starts are not counted: one shut-down undoes both.
  FinalizarBiblioteca();
  EXPECT_EQ(ModuloGlobal, nullptr);
  FinalizarBiblioteca();  // nothing left to shut down
}

TEST(StartUpSequence, FillsTheColourSchemeAndDropsItAtShutDown) {
  IniciarBiblioteca();
  // Addresses tell a separate, equal copy from the default object itself, which ColorScheme()
  // falls back to after shut-down.
  EXPECT_NE(&ColorScheme(), &ColorSchemePadrao());
  EXPECT_EQ(ColorScheme(), ColorSchemePadrao());
  FinalizarBiblioteca();
  EXPECT_EQ(&ColorScheme(), &ColorSchemePadrao());
}

TEST(StartUpSequence, ShutDownWhileTheHostHoldsTheModuleDoesNotThrow) {
  IniciarBiblioteca();
  IKELDModulo* modulo = nullptr;
  EntryPointKELDModulo(&modulo);
  EXPECT_NO_THROW(FinalizarBiblioteca());
  // The host's reference was the last one.
  modulo->_Release();
  EXPECT_EQ(ModuloGlobal, nullptr);
}

// This program, like a host that is not a Qt application, starts without one.
TEST(StartUpSequence, TheFirstFormMakesTheQtApplicationAndShutDownFreesIt) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  IniciarBiblioteca();
  EXPECT_FALSE(MessageBoxHookIsDefault());  // the on-screen message box, before any view
  auto* form = new TForm(nullptr);
  EXPECT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
  form->Free();
  FinalizarBiblioteca();
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
  EXPECT_TRUE(MessageBoxHookIsDefault());
}

}  // namespace
