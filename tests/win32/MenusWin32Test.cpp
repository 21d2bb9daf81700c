// The pop-up menu on Windows: the system's menu shows the items as they are, is answered with
// the keyboard while Popup runs, and the choice arrives from the loop after Popup has returned.
#include "JanelasModais.h"
#include "LacoMensagens.h"
#include "platform/gui/Menus.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

constexpr UINT kMenuDoMenu = 0x01E1;  // MN_GETHMENU: the menu a menu window shows

struct TOuvinte : TObject {
  void Clicou(TObject* Sender) { Remetentes.push_back(Sender); }
  std::vector<TObject*> Remetentes;
};

// An owner with a menu of three items, the middle one disabled.
struct MenuWin32 : ::testing::Test {
  TComponent* dono = new TComponent(nullptr);
  TPopupMenu* menu = new TPopupMenu(dono);
  TMenuItem* um = Item(u"Um");
  TMenuItem* dois = Item(u"Dois");
  TMenuItem* tres = Item(u"Três");
  TOuvinte ouvinte;

  MenuWin32() { dois->SetEnabled(false); }
  ~MenuWin32() override { dono->Free(); }

  TMenuItem* Item(const char16_t* Titulo) {
    auto* item = new TMenuItem(dono);
    item->SetCaption(Titulo);
    item->OnClick = TNotifyEvent(&ouvinte, &TOuvinte::Clicou);
    menu->Add(item);
    return item;
  }

  // Opens the menu and answers it with Teclas once it shows.
  void Escolher(std::initializer_list<WPARAM> Teclas) {
    const std::vector<WPARAM> teclas(Teclas);
    TAjudante ajudante([teclas] {
      const HWND janela = EsperarJanela(L"#32768", nullptr);
      for (WPARAM tecla : teclas) Tecla(janela, tecla);
    });
    menu->Popup(40, 40);
  }
};

TEST_F(MenuWin32, TheMenuShowsTheItemsCaptionsAndStateInTheirOrder) {
  menu->Remove(um);
  menu->Add(um);
  tres->SetCaption(u"Três vezes");
  struct TEntrada {
    String Titulo;
    bool Cinza;
  };
  std::vector<TEntrada> vistas;
  {
    TAjudante ajudante([&vistas] {
      const HWND janela = EsperarJanela(L"#32768", nullptr);
      const auto nativo = reinterpret_cast<HMENU>(SendMessageW(janela, kMenuDoMenu, 0, 0));
      for (int i = 0; i < GetMenuItemCount(nativo); ++i) {
        wchar_t titulo[64] = {};
        GetMenuStringW(nativo, UINT(i), titulo, 64, MF_BYPOSITION);
        vistas.push_back({String(reinterpret_cast<const WideChar*>(titulo)),
                          (GetMenuState(nativo, UINT(i), MF_BYPOSITION) & MF_GRAYED) != 0});
      }
      Tecla(janela, VK_ESCAPE);
    });
    menu->Popup(40, 40);
  }
  ASSERT_EQ(vistas.size(), 3u);
  EXPECT_EQ(vistas[0].Titulo, String(u"Dois"));
  EXPECT_TRUE(vistas[0].Cinza);
  EXPECT_EQ(vistas[1].Titulo, String(u"Três vezes"));
  EXPECT_FALSE(vistas[1].Cinza);
  EXPECT_EQ(vistas[2].Titulo, String(u"Um"));
  ProcessarMensagens();
  EXPECT_TRUE(ouvinte.Remetentes.empty());
}

// The keys move through the entries as a user's do; a disabled entry is passed over or refuses
// Enter, and Escape closes the menu without a choice.
TEST_F(MenuWin32, TheChosenItemsClickArrivesFromTheLoopAfterPopupHasReturned) {
  const struct {
    std::initializer_list<WPARAM> Teclas;
    TMenuItem* MenuWin32::*Escolhido;
  } casos[] = {
      {{VK_DOWN, VK_RETURN}, &MenuWin32::um},
      {{VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE}, nullptr},
      {{VK_UP, VK_RETURN}, &MenuWin32::tres},
      {{VK_ESCAPE}, nullptr},
  };
  for (const auto& caso : casos) {
    ouvinte.Remetentes.clear();
    Escolher(caso.Teclas);
    EXPECT_TRUE(ouvinte.Remetentes.empty()) << "not from inside Popup";
    ProcessarMensagens();
    const std::vector<TObject*> esperado =
        caso.Escolhido ? std::vector<TObject*>{this->*caso.Escolhido} : std::vector<TObject*>{};
    EXPECT_EQ(ouvinte.Remetentes, esperado) << caso.Teclas.size() << " keys";
  }
}

// A choice on its way is dropped when the menu goes, or when its entries change, first.
TEST_F(MenuWin32, AChoiceThatHasNotArrivedGoesWithTheMenuOrItsEntries) {
  Escolher({VK_DOWN, VK_RETURN});
  menu->Add(new TMenuItem(dono));
  ProcessarMensagens();
  EXPECT_TRUE(ouvinte.Remetentes.empty());

  Escolher({VK_DOWN, VK_RETURN});
  menu->Free();
  ProcessarMensagens();
  EXPECT_TRUE(ouvinte.Remetentes.empty());
}

}  // namespace
