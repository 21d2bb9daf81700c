// The form's windows on Win32, in this process: docking into a window of the test's own, what the
// windowless controls paint, presses on overlapping controls, the
// host window dying, and the vertical scroll requests.
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GraphicControls.h"

#include "JanelasDeTeste.h"

#include <gtest/gtest.h>
#include <memory>
#include <windows.h>

#include <commctrl.h>

namespace {

// A filled rectangle that counts its presses.
class TBloco : public TGraphicControl {
public:
  // Limites holds edges, not sizes: TRect(10, 10, 60, 40) becomes a control 50 wide and 30 high at
  // (10, 10).
  TBloco(TControl* Parent, TRect Limites, TColor Cor) : TGraphicControl(nullptr, Parent), FCor(Cor) {
    // The counters below are already initialised when this body runs, so a Resize caused here is
    // counted; tests must compare with an earlier count, not with zero.
    SetBounds(Limites.Left, Limites.Top, Limites.Width(), Limites.Height());
  }
  int Pressoes = 0;
  int Redimensionamentos = 0;

protected:
  void Paint() override {
    // TColor keeps red in the low byte, so 0x0000FF paints red and 0xFF0000 blue.
    Canvas()->Brush()->SetColor(FCor);
    // Painting uses the control's own coordinates, with (0, 0) at its top left corner wherever it
    // lies on the form.
    Canvas()->FillRect(TRect(0, 0, Width(), Height()));
  }
  // The press counts on button down, so a test needs no matching button up.
  void MouseDown(TMouseButton, TShiftState, int, int) override { ++Pressoes; }
  void Resize() override { ++Redimensionamentos; }

private:
  TColor FCor;
};

using FormsWin32Test = TFormaAcoplavel;

TEST_F(FormsWin32Test, DockedFormIsABorderlessChildOfTheHostAndMovesToASecondHost) {
  HWND primeira = Anfitria();
  // Both limits are below the host's 400 by 300, so the size checks further down can tell the
  // form's constraints from the host's size.
  FForm->Constraints().SetMaxWidth(300);
  FForm->Constraints().SetMaxHeight(200);
  FForm->DockIntoWindow(KELDHandle(primeira));
  HWND janela = JanelaDa(*FForm);
  EXPECT_EQ(GetParent(janela), primeira);
  const LONG_PTR estilo = GetWindowLongPtrW(janela, GWL_STYLE);
  EXPECT_TRUE(estilo & WS_CHILD);
  // The mask must come out as zero: a single one of these style bits fails the check.
  EXPECT_FALSE(estilo & (WS_POPUP | WS_CAPTION | WS_BORDER | WS_THICKFRAME));
  EXPECT_TRUE(IsWindowVisible(janela));
  RECT r;
  GetWindowRect(janela, &r);
  // GetWindowRect answers in screen coordinates, so the host's client origin is converted to the
  // screen before the two are compared.
  POINT origem{0, 0};
  ClientToScreen(primeira, &origem);
  EXPECT_EQ(r.left, origem.x);
  EXPECT_EQ(r.top, origem.y);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);

  // Placed at x 450, clear of the first host, which ends at 400.
  HWND segunda = Anfitria(450, 0);
  FForm->DockIntoWindow(KELDHandle(segunda));
  // The form's window is asked for again, so the check holds whether docking moves the window or
  // makes another.
  EXPECT_EQ(GetParent(JanelaDa(*FForm)), segunda);
}

TEST_F(FormsWin32Test, DockingRefusesAHandleThatNamesNoWindow) {
  EXPECT_THROW(FForm->DockIntoWindow(KELDHandle(0x7FFF0)), EInvalidOperation);
}

TEST_F(FormsWin32Test, WindowlessControlsPaintOnTheFormInCreationOrder) {
  HWND anfitria = Anfitria();
  FForm->SetColor(0x00FF00);                                  // green
  new TBloco(FForm.get(), TRect(10, 10, 60, 40), 0x0000FF);   // red
  new TBloco(FForm.get(), TRect(40, 20, 100, 60), 0xFF0000);  // blue, over the red one
  FForm->DockIntoWindow(KELDHandle(anfitria));
  Bombear();
  HWND conteudo = ConteudoDa(*FForm);
  struct TCaso {
    int X, Y;
    COLORREF Esperada;
  };
  // (20, 20) lies in the red block alone, (50, 30) in both, where the later blue one must win, and
  // (90, 50) in the blue alone; the last two points miss both and show the form's green.
  for (const TCaso& caso : {TCaso{20, 20, RGB(255, 0, 0)}, TCaso{50, 30, RGB(0, 0, 255)}, TCaso{90, 50, RGB(0, 0, 255)},
                            TCaso{5, 5, RGB(0, 255, 0)}, TCaso{200, 150, RGB(0, 255, 0)}})
    EXPECT_EQ(PixelPintado(conteudo, caso.X, caso.Y), caso.Esperada) << caso.X << "," << caso.Y;
}

TEST_F(FormsWin32Test, APressInAnOverlapGoesToTheLaterControl) {
  HWND anfitria = Anfitria();
  auto* baixo = new TBloco(FForm.get(), TRect(10, 10, 60, 40), 0x0000FF);
  auto* cima = new TBloco(FForm.get(), TRect(40, 20, 100, 60), 0xFF0000);
  FForm->DockIntoWindow(KELDHandle(anfitria));
  HWND conteudo = ConteudoDa(*FForm);
  // (50, 30) is in both blocks and must count for cima alone, (20, 15) is in baixo alone, and
  // (150, 150) is in neither, which leaves one press each.
  SendMessageW(conteudo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 30));
  SendMessageW(conteudo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 15));
  SendMessageW(conteudo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 150));
  EXPECT_EQ(cima->Pressoes, 1);
  EXPECT_EQ(baixo->Pressoes, 1);
}

TEST_F(FormsWin32Test, ANewSizeRunsResizeOnceAndAMoveDoesNot) {
  auto* bloco = new TBloco(FForm.get(), TRect(10, 10, 60, 40), 0x0000FF);
  FForm->DockIntoWindow(KELDHandle(Anfitria()));
  // Taken after docking, so resizes from construction and docking stay out of the comparison.
  const int antes = bloco->Redimensionamentos;
  // Still 50 by 30, as constructed: the position alone changes.
  bloco->SetBounds(20, 20, 50, 30);
  EXPECT_EQ(bloco->Redimensionamentos, antes);
  bloco->SetBounds(20, 20, 80, 30);
  EXPECT_EQ(bloco->Redimensionamentos, antes + 1);
}

TEST_F(FormsWin32Test, AfterTheHostWindowDiesTheFormDocksAgainAndPaints) {
  HWND primeira = Anfitria();
  new TBloco(FForm.get(), TRect(10, 10, 60, 40), 0x0000FF);
  FForm->DockIntoWindow(KELDHandle(primeira));
  HWND antiga = JanelaDa(*FForm);
  // Windows destroys child windows along with their parent, so the form loses its window while the
  // TForm object lives on.
  DestroyWindow(primeira);
  EXPECT_FALSE(IsWindow(antiga));

  HWND segunda = Anfitria(0, 320);
  FForm->DockIntoWindow(KELDHandle(segunda));
  Bombear();
  EXPECT_EQ(GetParent(JanelaDa(*FForm)), segunda);
  // (20, 20) is inside the red block, so this proves that the windowless control paints again in
  // the new window.
  EXPECT_EQ(PixelPintado(ConteudoDa(*FForm), 20, 20), RGB(255, 0, 0));
}

TEST_F(FormsWin32Test, VerticalScrollRequestsMoveTheContent) {
  HWND anfitria = Anfitria();
  FForm->Constraints().SetMaxHeight(300);
  FForm->SetAutoScroll(true);
  // The block's bottom edge at 1000 sets the scroll range, far beyond the 300 the form may be
  // high.
  new TBloco(FForm.get(), TRect(0, 900, 50, 1000), 0x0000FF);
  FForm->DockIntoWindow(KELDHandle(anfitria));
  HWND janela = JanelaDa(*FForm);
  SendMessageW(janela, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(FForm->VertScrollBar().Position(), 8);
  RECT r;
  GetWindowRect(ConteudoDa(*FForm), &r);
  POINT p{r.left, r.top};
  ScreenToClient(janela, &p);
  // Scrolling down by 8 moves the content window up by 8, hence the negative top in the form's
  // client coordinates.
  EXPECT_EQ(p.y, -8);
  SendMessageW(janela, WM_VSCROLL, SB_BOTTOM, 0);
  // The last position leaves one full page in view, so it is the content height of 1000 less the
  // page size.
  EXPECT_EQ(FForm->VertScrollBar().Position(), 1000 - FForm->VertScrollBar().PageSize());
  EXPECT_EQ(GetScrollPos(janela, SB_VERT), FForm->VertScrollBar().Position());
}

TEST_F(FormsWin32Test, APageControlShowsOnePageAtATimeAndAClickOnATabTurnsIt) {
  HWND anfitria = Anfitria();
  auto* paginas = new TPageControl(FForm.get());
  paginas->SetBounds(0, 0, 300, 200);
  // The sheets are locals without an owner, destroyed when the test body ends, before TearDown
  // frees the form; the last line detaches them first.
  TTabSheet primeira(nullptr);
  TTabSheet segunda(nullptr);
  for (TTabSheet* pagina : {&primeira, &segunda}) pagina->SetPageControl(paginas);
  primeira.SetCaption(String(u"Um"));
  segunda.SetCaption(String(u"Dois"));
  // Each block is larger than the 300 by 200 page control, so it fills its page and the colour
  // tells which page was painted.
  new TBloco(&primeira, TRect(0, 0, 400, 400), 0x0000FF);
  new TBloco(&segunda, TRect(0, 0, 400, 400), 0xFF0000);
  FForm->DockIntoWindow(KELDHandle(anfitria));
  Bombear();
  HWND abas = JanelaDa(*paginas);
  HWND janelaUm = JanelaDa(primeira);
  HWND janelaDois = JanelaDa(segunda);
  EXPECT_EQ(GetParent(janelaUm), abas);
  EXPECT_TRUE(IsWindowVisible(janelaUm));
  EXPECT_FALSE(IsWindowVisible(janelaDois));
  RECT area{0, 0, 300, 200};
  // With FALSE the tab control turns its window rectangle, in place, into the area left for a page
  // below the tabs.
  SendMessageW(abas, TCM_ADJUSTRECT, FALSE, LPARAM(&area));
  RECT pagina;
  GetWindowRect(janelaUm, &pagina);
  // The null source window means screen coordinates, and the RECT is converted as two points.
  MapWindowPoints(nullptr, abas, reinterpret_cast<POINT*>(&pagina), 2);
  EXPECT_EQ(pagina.left, area.left);
  EXPECT_EQ(pagina.top, area.top);
  EXPECT_EQ(pagina.right, area.right);
  EXPECT_EQ(pagina.bottom, area.bottom);
  EXPECT_EQ(PixelPintado(janelaUm, 10, 10), RGB(255, 0, 0));

  RECT aba;
  // Tab indexes start at zero, so 1 is the second tab; the click goes to its centre.
  SendMessageW(abas, TCM_GETITEMRECT, 1, LPARAM(&aba));
  const LPARAM ponto = MAKELPARAM((aba.left + aba.right) / 2, (aba.top + aba.bottom) / 2);
  PostMessageW(abas, WM_LBUTTONDOWN, MK_LBUTTON, ponto);
  PostMessageW(abas, WM_LBUTTONUP, 0, ponto);
  // Posted messages wait in the queue, so the page has not turned until this pump runs.
  Bombear();
  EXPECT_EQ(paginas->ActivePageIndex(), 1);
  EXPECT_FALSE(IsWindowVisible(janelaUm));
  EXPECT_TRUE(IsWindowVisible(janelaDois));
  EXPECT_EQ(PixelPintado(janelaDois, 10, 10), RGB(0, 0, 255));

  paginas->SetActivePageIndex(0);
  EXPECT_TRUE(IsWindowVisible(janelaUm));
  // A page turned from code must also move the selection of the native tab control.
  EXPECT_EQ(SendMessageW(abas, TCM_GETCURSEL, 0, 0), 0);
  for (TTabSheet* p : {&primeira, &segunda}) p->SetPageControl(nullptr);
}

}  // namespace
