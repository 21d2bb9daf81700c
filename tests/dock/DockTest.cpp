// Docking forms into real X11 windows made by another client, the way a host does, checked
// with Xlib's own view of the window tree.
#include "common/Componentes.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

#include "HostX11.h"

#include <QScreen>
#include <memory>

namespace {

// Lets a unique_ptr release the form through Free.
struct TFormDeleter {
  void operator()(TForm* form) const { form->Free(); }
};

class Acoplar : public HostX11 {
protected:
  // The form has no owner, so this pointer alone releases it. As a member it goes before the base
  // class closes the host's connection.
  std::unique_ptr<TForm, TFormDeleter> FForm{new TForm(nullptr)};

  Window JanelaDaForm() const { return static_cast<Window>(Widget(*FForm)->winId()); }
  static QSize AreaDeTrabalho() { return QGuiApplication::primaryScreen()->availableGeometry().size(); }
};

TEST_F(Acoplar, TheFormBecomesAVisibleChildAtTheOriginWithTheWorkAreaSize) {
  // A position and size that docking must discard: the form ends at 0, 0 with the size of the work
  // area.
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
  // The second host is smaller, 600 by 500, but the size comes from the work area and must not
  // change with the host.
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
  // No new docking follows: the change of the constraint itself has to resize the window, and 0
  // brings the full width back.
  FForm->Constraints().SetMaxWidth(300);
  EXPECT_EQ(Geometria(JanelaDaForm()), QRect(0, 0, 300, AreaDeTrabalho().height()));

  FForm->Constraints().SetMaxWidth(0);
  EXPECT_EQ(Geometria(JanelaDaForm()), QRect(QPoint(0, 0), AreaDeTrabalho()));
}

TEST_F(Acoplar, AHandleThatNamesNoWindowIsRefusedAndTheFormStaysUsable) {
  const Window morta = NovaJanela();
  XDestroyWindow(FDisplay, morta);
  XSync(FDisplay, False);
  // Two kinds of bad handle: zero, and the number of a window that existed until a moment ago.
  for (KELDHandle invalida : {KELDHandle(0), static_cast<KELDHandle>(morta)})
    EXPECT_THROW(FForm->DockIntoWindow(invalida), EInvalidOperation) << invalida;
  // A refused docking must not leave the handle behind as the parent.
  EXPECT_EQ(FForm->ParentWindow(), 0u);

  const Window a = NovaJanela();
  FForm->DockIntoWindow(a);
  EXPECT_EQ(Filhos(a), std::vector<Window>{JanelaDaForm()});
}

TEST_F(Acoplar, AHostWindowThatDiesLeavesTheFormReadyForTheNextDock) {
  // Puts a child control in the form, so the host's death is tried with more than a bare window.
  // The form owns it and frees it.
  new TEdit(FForm.get(), FForm.get());
  const Window a = NovaJanela(), b = NovaJanela();
  FForm->DockIntoWindow(a);
  // The X server destroys the subwindows along with a window, so the form loses its native window
  // without having asked for it.
  XDestroyWindow(FDisplay, a);
  XSync(FDisplay, False);
  Processar();
  // Asks for a repaint when the old window is already gone, and the next call runs it: this must
  // not bring the program down.
  Widget(*FForm)->update();
  Processar();

  FForm->DockIntoWindow(b);
  ASSERT_EQ(Filhos(b), std::vector<Window>{JanelaDaForm()});
  EXPECT_TRUE(Mapeada(JanelaDaForm()));
  EXPECT_EQ(Geometria(JanelaDaForm()), QRect(QPoint(0, 0), AreaDeTrabalho()));

  XDestroyWindow(FDisplay, b);  // and freeing a form whose host died is just as safe
  XSync(FDisplay, False);
  Processar();
  // Freed here, while the host's connection is still open and after the events of its death were
  // handled.
  FForm.reset();
}

TEST_F(Acoplar, FreeingADockedFormTakesItsWindowOutOfTheHost) {
  const Window a = NovaJanela();
  FForm->DockIntoWindow(a);
  ASSERT_EQ(Filhos(a).size(), 1u);
  // The host's window lives on and must have no child left.
  FForm.reset();
  EXPECT_TRUE(Filhos(a).empty());
}

}  // namespace
