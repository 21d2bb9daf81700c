// The sheet's view in the Windows DLL: until the view is built on Win32, docking it is refused
// with a clear error, and the sheet itself goes on working.
#include "HostCentral.h"
#include "HostChamada.h"
#include "HostStreams.h"
#include "KELDModuleLoader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <windows.h>

namespace {

constexpr std::uint32_t CodigoFalhaDoModulo = 0xE04B4C44;

TEST(MarwenGladeDll, DockingTheViewIsRefusedWithAClearErrorAndTheSheetStillSaves) {
  TKELDModuleLoader loader(KELD_MODULE_PATH);
  TRef<IKELDModulo> modulo = loader.Modulo();
  auto central = TRef<THostCentral>::Emprestado(new THostCentral);
  modulo->SetCentral(central.get());
  modulo->Ativar();
  {
    TRef<IKELDFicha> ficha;
    central->Plugins().at(0)->CriarFicha(ficha.Saida());
    TRef<IKELDFichaVisao> visao = ficha.Como<IKELDFichaVisao>();
    ASSERT_TRUE(visao);
    HWND janela = CreateWindowExW(0, L"STATIC", L"anfitriã", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(janela, nullptr);
    try {
      ChamarModulo([&] { visao->AcoplarVisao(static_cast<KELDHandle>(reinterpret_cast<std::uintptr_t>(janela))); });
      ADD_FAILURE() << "docked";
    } catch (const EFalhaDoModulo& e) {
      EXPECT_EQ(e.Codigo(), CodigoFalhaDoModulo);
      EXPECT_FALSE(e.Silenciosa());
      EXPECT_NE(std::string(e.what()).find("nesta versão para Windows"), std::string::npos) << e.what();
    }
    DestroyWindow(janela);
    auto salvo = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
    ChamarModulo([&] { ficha->SalvarFicha(salvo.get()); });
    EXPECT_EQ(salvo->Dados().size(), 74u);
  }
  modulo->Desativar();
  modulo->SetCentral(nullptr);
}

}  // namespace
