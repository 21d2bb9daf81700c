// Edit boxes and memos on EDIT windows: keys posted to the box as the keyboard would send them
// reach the control's hooks in order and then the EDIT; the length limit, read-only, a paste
// that no key announced, and the text surviving its host window.
#include "platform/gui/StdCtrls.h"

#include "JanelasDeTeste.h"

#include <string>

namespace {

// Logs its hooks; drops digits in KeyPress and consumes Key 'Q' in KeyDown.
class TCaixa : public TEdit {
public:
  TCaixa(TControl* Parent, int Top) : TEdit(nullptr, Parent) { SetBounds(10, Top, 150, 24); }
  std::u16string Registro;
  bool AceitaEdicao = true;
  int Mudancas = 0;

  bool PeerBeforeEdit() noexcept override {
    Registro += u"?";
    return AceitaEdicao;
  }

protected:
  void Change() override {
    ++Mudancas;
    TEdit::Change();
  }
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override {
    Registro += u"d";
    Registro += char16_t(Key);
    if (Key == 'Q') Key = 0;
    TEdit::KeyDown(Key, Shift);
  }
  void KeyPress(char16_t& Key) override {
    Registro += u"p";
    Registro += Key;
    if (Key >= u'0' && Key <= u'9') Key = 0;
    TEdit::KeyPress(Key);
  }
};

HWND JanelaDoControle(TControl& Controle) {
  return reinterpret_cast<HWND>(static_cast<IWinControlPeer*>(Controle.Peer())->Handle());
}

// Posts the key of each character (letters and digits, lower case) as key down and up, one key
// at a time as a typist's keys come (each key's character is queued before the next key).
void Digitar(HWND Caixa, const char* Texto) {
  for (const char* c = Texto; *c; ++c) {
    const UINT tecla = UINT(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
    const UINT varredura = MapVirtualKeyW(tecla, MAPVK_VK_TO_VSC);
    PostMessageW(Caixa, WM_KEYDOWN, tecla, LPARAM(1 | (varredura << 16)));
    PostMessageW(Caixa, WM_KEYUP, tecla, LPARAM(1 | (varredura << 16) | (3u << 30)));
    Bombear();
  }
}

String Texto(const char16_t* T) {
  return String(T);
}

class StdCtrlsWin32Test : public TFormaAcoplavel {
protected:
  void SetUp() override {
    TFormaAcoplavel::SetUp();
    FPrimeira = new TCaixa(FForm.get(), 10);
    FSegunda = new TCaixa(FForm.get(), 40);
    FForm->DockIntoWindow(KELDHandle(Anfitria()));
    Bombear();
  }

  TCaixa* FPrimeira = nullptr;
  TCaixa* FSegunda = nullptr;
};

TEST_F(StdCtrlsWin32Test, KeysReachTheHooksInOrderBeforeTheEditActs) {
  Digitar(JanelaDoControle(*FPrimeira), "a1qb");
  EXPECT_EQ(FPrimeira->Text(), Texto(u"ab"));
  EXPECT_EQ(FPrimeira->Registro, u"dApad1p1dQdBpb");
  EXPECT_TRUE(FPrimeira->Modified());
}

TEST_F(StdCtrlsWin32Test, LengthLimitAndReadOnlyHoldForTyping) {
  FPrimeira->SetMaxLength(3);
  Digitar(JanelaDoControle(*FPrimeira), "abcde");
  EXPECT_EQ(FPrimeira->Text(), Texto(u"abc"));

  FPrimeira->SetReadOnly(true);
  EXPECT_TRUE(GetWindowLongPtrW(JanelaDoControle(*FPrimeira), GWL_STYLE) & ES_READONLY);
  Digitar(JanelaDoControle(*FPrimeira), "x");
  EXPECT_EQ(FPrimeira->Text(), Texto(u"abc"));
}

TEST_F(StdCtrlsWin32Test, APasteThatNoKeyAnnouncedIsAskedFirstAndCanBeRefused) {
  FPrimeira->SetText(Texto(u"antes"));
  FPrimeira->AceitaEdicao = false;
  SendMessageW(JanelaDoControle(*FPrimeira), WM_CLEAR, 0, 0);
  SendMessageW(JanelaDoControle(*FPrimeira), EM_SETSEL, 0, -1);
  SendMessageW(JanelaDoControle(*FPrimeira), WM_CLEAR, 0, 0);
  EXPECT_EQ(FPrimeira->Text(), Texto(u"antes"));
  EXPECT_EQ(FPrimeira->Registro, u"??");
  FPrimeira->AceitaEdicao = true;
  SendMessageW(JanelaDoControle(*FPrimeira), WM_CLEAR, 0, 0);
  EXPECT_EQ(FPrimeira->Text(), Texto(u""));
}

TEST_F(StdCtrlsWin32Test, SetTextAnnouncesTheChangeOnce) {
  FPrimeira->SetText(Texto(u"Aelin"));
  FPrimeira->SetText(Texto(u"Aelin"));
  EXPECT_EQ(FPrimeira->Mudancas, 1);
  wchar_t lido[16]{};
  GetWindowTextW(JanelaDoControle(*FPrimeira), lido, 16);
  EXPECT_EQ(std::wstring(lido), L"Aelin");
}

// The EDIT draws its own text in the box's colours: some pixel where the text is is neither
// the box's background nor missing.
TEST_F(StdCtrlsWin32Test, TheBoxShowsItsText) {
  FPrimeira->SetFontHeight(-16);
  FPrimeira->SetFontColor(0x0000FF);
  FPrimeira->SetText(Texto(u"MMMM"));
  Bombear();
  HWND caixa = JanelaDoControle(*FPrimeira);
  int escritos = 0;
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 20; ++y)
      if ((PixelPintado(caixa, x, y) & 0xFFFFFF) == 0x0000FF) ++escritos;
  EXPECT_GT(escritos, 20);
}

TEST_F(StdCtrlsWin32Test, TypedTextSurvivesTheHostWindowDying) {
  Digitar(JanelaDoControle(*FPrimeira), "xy");
  DestroyWindow(FAnfitrias.back());
  FAnfitrias.pop_back();
  EXPECT_EQ(FPrimeira->Text(), Texto(u"xy"));
  FForm->DockIntoWindow(KELDHandle(Anfitria()));
  EXPECT_TRUE(IsWindow(JanelaDoControle(*FPrimeira)));
  EXPECT_EQ(FPrimeira->Text(), Texto(u"xy"));
}

}  // namespace
