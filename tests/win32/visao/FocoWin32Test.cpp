// The keyboard among the view's boxes, without the host's dialog handling: a click gives the box
// the keyboard, Tab and Shift+Tab go through the boxes in tab order and wrap. The keyboard goes to
// the window in front, so these run one at a time.
#include "platform/gui/StdCtrls.h"

#include "JanelasDeTeste.h"

namespace {

// Posts a key as the keyboard sends it, and lets the box handle it.
void Teclar(HWND Janela, UINT Tecla) {
  const UINT varredura = MapVirtualKeyW(Tecla, MAPVK_VK_TO_VSC);
  PostMessageW(Janela, WM_KEYDOWN, Tecla, LPARAM(1 | (varredura << 16)));
  PostMessageW(Janela, WM_KEYUP, Tecla, LPARAM(1 | (varredura << 16) | (3u << 30)));
  Bombear();
}

// Brings the host window to the front, waiting a little for the window manager.
bool NaFrente(HWND Janela) {
  for (int i = 0; i < 100 && GetForegroundWindow() != Janela; ++i) {
    SetForegroundWindow(Janela);
    Bombear();
  }
  return GetForegroundWindow() == Janela;
}

class FocoWin32Test : public TFormaAcoplavel {
protected:
  void SetUp() override {
    TFormaAcoplavel::SetUp();
    for (int i = 0; i < 3; ++i) {
      FCaixas[i] = new TEdit(FForm.get(), FForm.get());  // the tab order is kept among owned controls
      FCaixas[i]->SetBounds(10, 10 + 30 * i, 150, 24);
    }
    for (int i = 2; i >= 0; --i) FCaixas[i]->SetTabOrder(2 - i);  // the lowest box first
    FForm->DockIntoWindow(KELDHandle(Anfitria()));
    ASSERT_TRUE(NaFrente(FAnfitrias.back()));
  }

  TEdit* FCaixas[3] = {};
};

TEST_F(FocoWin32Test, AClickGivesTheBoxTheKeyboard) {
  HWND segunda = JanelaDa(*FCaixas[1]);
  PostMessageW(segunda, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(segunda, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  Bombear();
  EXPECT_EQ(GetFocus(), segunda);
  EXPECT_EQ(FForm->ActiveControl(), FCaixas[1]);
}

TEST_F(FocoWin32Test, TabAndShiftTabFollowTheTabOrderAndWrap) {
  FCaixas[1]->SetText(String(u"meio"));
  FForm->SelectFirst(true);
  ASSERT_EQ(GetFocus(), JanelaDa(*FCaixas[2]));
  Teclar(GetFocus(), VK_TAB);
  EXPECT_EQ(GetFocus(), JanelaDa(*FCaixas[1]));
  DWORD inicio = 1, fim = 0;
  SendMessageW(GetFocus(), EM_GETSEL, WPARAM(&inicio), LPARAM(&fim));
  EXPECT_EQ(inicio, 0u);  // entered by Tab: the text is selected
  EXPECT_EQ(fim, 4u);
  Teclar(GetFocus(), VK_TAB);
  Teclar(GetFocus(), VK_TAB);
  EXPECT_EQ(GetFocus(), JanelaDa(*FCaixas[2]));  // past the last box, the first again

  BYTE teclas[256];
  GetKeyboardState(teclas);
  teclas[VK_SHIFT] = 0x80;
  SetKeyboardState(teclas);
  Teclar(GetFocus(), VK_TAB);
  teclas[VK_SHIFT] = 0;
  SetKeyboardState(teclas);
  EXPECT_EQ(GetFocus(), JanelaDa(*FCaixas[0]));  // before the first, the last
  for (TEdit* caixa : FCaixas) EXPECT_EQ(caixa->Text().Length() > 0, caixa == FCaixas[1]) << "Tab typed nothing";
}

}  // namespace
