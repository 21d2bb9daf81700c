// Docking forms into real X11 windows made by another client, the way a host does, checked
// with Xlib's own view of the window tree.
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#undef None
#undef Bool
#undef Status

namespace {

int IgnorarErrosX(Display*, XErrorEvent*) {
  return 0;  // a window that a test destroyed on purpose may be asked about afterwards
}

// The host's side: its own connection to the X server and top-level windows on it.
class HostX11 : public ::testing::Test {
protected:
  Display* FDisplay = XOpenDisplay(nullptr);

  HostX11() { XSetErrorHandler(&IgnorarErrosX); }
  ~HostX11() override { XCloseDisplay(FDisplay); }

  void SetUp() override { ASSERT_NE(FDisplay, nullptr) << "needs an X server (scripts/test runs one)"; }

  Window NovaJanela(int largura = 900, int altura = 700) {
    Window janela = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 50, 40, largura,
                                        altura, 0, 0, 0);
    XMapWindow(FDisplay, janela);
    XSync(FDisplay, False);
    return janela;
  }

  std::vector<Window> Filhos(Window janela) {
    XSync(FDisplay, False);
    Window raiz = 0, pai = 0, *filhos = nullptr;
    unsigned quantos = 0;
    std::vector<Window> lista;
    if (!XQueryTree(FDisplay, janela, &raiz, &pai, &filhos, &quantos)) return lista;
    lista.assign(filhos, filhos + quantos);
    if (filhos) XFree(filhos);
    return lista;
  }

  QRect Geometria(Window janela) {
    XWindowAttributes atributos{};
    if (!XGetWindowAttributes(FDisplay, janela, &atributos)) return QRect();
    return QRect(atributos.x, atributos.y, atributos.width, atributos.height);
  }

  bool Mapeada(Window janela) {
    XWindowAttributes atributos{};
    return XGetWindowAttributes(FDisplay, janela, &atributos) && atributos.map_state == IsViewable;
  }

  static void Processar() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
};

struct TFormDeleter {
  void operator()(TForm* form) const { form->Free(); }
};

class Acoplar : public HostX11 {
protected:
  std::unique_ptr<TForm, TFormDeleter> FForm{new TForm(nullptr)};

  Window JanelaDaForm() const { return static_cast<Window>(FForm->winId()); }
  static QSize AreaDeTrabalho() { return QGuiApplication::primaryScreen()->availableGeometry().size(); }
};

TEST_F(Acoplar, TheFormBecomesAVisibleChildAtTheOriginWithTheWorkAreaSize) {
  FForm->SetBounds(509, 206, 472, 243);
  const Window a = NovaJanela();
  FForm->DockIntoWindow(a);

  EXPECT_EQ(Filhos(a), std::vector<Window>{JanelaDaForm()});
  EXPECT_EQ(Geometria(JanelaDaForm()), QRect(QPoint(0, 0), AreaDeTrabalho()));
  EXPECT_TRUE(Mapeada(JanelaDaForm()));
  EXPECT_EQ(FForm->ParentWindow(), static_cast<KELDHandle>(a));
}

TEST_F(Acoplar, DockingAgainMovesTheFormIntoTheNewWindowOnlyAtTheSameSize) {
  const Window a = NovaJanela(), b = NovaJanela(600, 500);
  FForm->DockIntoWindow(a);
  const QRect antes = Geometria(JanelaDaForm());
  FForm->DockIntoWindow(b);

  EXPECT_TRUE(Filhos(a).empty());
  EXPECT_EQ(Filhos(b), std::vector<Window>{JanelaDaForm()});
  EXPECT_EQ(Geometria(JanelaDaForm()), antes);
  EXPECT_TRUE(Mapeada(JanelaDaForm()));
}

TEST_F(Acoplar, AMaximumWidthNarrowsTheDockedFormAtOnceAndZeroLiftsIt) {
  const Window a = NovaJanela();
  FForm->DockIntoWindow(a);
  FForm->Constraints().SetMaxWidth(300);
  EXPECT_EQ(Geometria(JanelaDaForm()), QRect(0, 0, 300, AreaDeTrabalho().height()));

  FForm->Constraints().SetMaxWidth(0);
  EXPECT_EQ(Geometria(JanelaDaForm()), QRect(QPoint(0, 0), AreaDeTrabalho()));
}

TEST_F(Acoplar, AHandleThatNamesNoWindowIsRefusedAndTheFormStaysUsable) {
  const Window morta = NovaJanela();
  XDestroyWindow(FDisplay, morta);
  XSync(FDisplay, False);
  for (KELDHandle invalida : {KELDHandle(0), static_cast<KELDHandle>(morta)})
    EXPECT_THROW(FForm->DockIntoWindow(invalida), EInvalidOperation) << invalida;
  EXPECT_EQ(FForm->ParentWindow(), 0u);

  const Window a = NovaJanela();
  FForm->DockIntoWindow(a);
  EXPECT_EQ(Filhos(a), std::vector<Window>{JanelaDaForm()});
}

TEST_F(Acoplar, AHostWindowThatDiesLeavesTheFormReadyForTheNextDock) {
  new TEdit(FForm.get(), FForm.get());
  const Window a = NovaJanela(), b = NovaJanela();
  FForm->DockIntoWindow(a);
  XDestroyWindow(FDisplay, a);
  XSync(FDisplay, False);
  Processar();
  FForm->update();
  Processar();

  FForm->DockIntoWindow(b);
  ASSERT_EQ(Filhos(b), std::vector<Window>{JanelaDaForm()});
  EXPECT_TRUE(Mapeada(JanelaDaForm()));
  EXPECT_EQ(Geometria(JanelaDaForm()), QRect(QPoint(0, 0), AreaDeTrabalho()));

  XDestroyWindow(FDisplay, b);  // and freeing a form whose host died is just as safe
  XSync(FDisplay, False);
  Processar();
  FForm.reset();
}

TEST_F(Acoplar, FreeingADockedFormTakesItsWindowOutOfTheHost) {
  const Window a = NovaJanela();
  FForm->DockIntoWindow(a);
  ASSERT_EQ(Filhos(a).size(), 1u);
  FForm.reset();
  EXPECT_TRUE(Filhos(a).empty());
}

}  // namespace
