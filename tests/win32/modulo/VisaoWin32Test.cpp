// The sheet's view in the Windows DLL as a host sees it: docked into the host's window as a child
// window, gone again when the host releases it, the sheet going on working.
#include "HostCentral.h"
#include "HostChamada.h"
#include "HostStreams.h"
#include "KELDModuleLoader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <windows.h>

namespace {

TEST(MarwenGladeDll, TheViewDocksAsAChildOfTheHostWindowAndGoesWhenReleased) {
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
    HWND janela = CreateWindowExW(0, L"STATIC", L"anfitriã", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(janela, nullptr);
    ChamarModulo([&] { visao->AcoplarVisao(static_cast<KELDHandle>(reinterpret_cast<std::uintptr_t>(janela))); });
    HWND filha = FindWindowExW(janela, nullptr, nullptr, nullptr);
    ASSERT_NE(filha, nullptr);
    EXPECT_TRUE(GetWindowLongW(filha, GWL_STYLE) & WS_CHILD);
    ChamarModulo([&] { visao->LiberarVisao(); });
    EXPECT_EQ(FindWindowExW(janela, nullptr, nullptr, nullptr), nullptr);
    DestroyWindow(janela);
    auto salvo = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
    ChamarModulo([&] { ficha->SalvarFicha(salvo.get()); });
    EXPECT_EQ(salvo->Dados().size(), 74u);
  }
  modulo->Desativar();
  modulo->SetCentral(nullptr);
}

}  // namespace
