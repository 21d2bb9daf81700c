/*
 * Tests pages and their page control from both sides: the component's own list of pages and the
 * native Qt tabs, which have to agree after each change. The fixture gives the pages, the page
 * control and the form one common owner, so freeing that owner ends each test. A page joins
 * through SetPageControl, and being in a page control is separate from being owned, which is why
 * pages outlive a page control that is freed first.
 */
#include "common/Componentes.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Forms.h"

#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

struct PaginasDeUmDono : ::testing::Test {
  // The order of these members matters: each initialiser uses the ones above it, and NovaPagina
  // needs both dono and paginas.
  TComponent* dono = new TComponent(nullptr);
  TForm* janela = new TForm(dono);
  TPageControl* paginas = new TPageControl(dono, janela);
  TTabSheet* primeira = NovaPagina(QStringLiteral("Página 1"));
  TTabSheet* segunda = NovaPagina(QStringLiteral("Página 2"));
  TTabSheet* terceira = NovaPagina(QStringLiteral("Página 3"));

  TTabSheet* NovaPagina(const QString& titulo) {
    auto* pagina = new TTabSheet(dono);
    pagina->SetCaption(titulo);
    pagina->SetPageControl(paginas);
    return pagina;
  }
  // Frees whatever is left. Objects a test has already freed must have left the owner by then, or
  // they would be freed twice.
  ~PaginasDeUmDono() override { dono->Free(); }
};

TEST_F(PaginasDeUmDono, PagesAreTabsInOrderAndTheFirstIsShown) {
  ASSERT_EQ(paginas->PageCount(), 3);
  EXPECT_EQ(paginas->Pages(1), segunda);
  EXPECT_EQ(terceira->PageIndex(), 2);
  EXPECT_EQ(AbasNativas(*paginas)->tabText(1), QStringLiteral("Página 2"));
  EXPECT_EQ(AbasNativas(*paginas)->tabPosition(), QTabWidget::North);
  EXPECT_EQ(paginas->ActivePage(), primeira);

  paginas->SetActivePage(terceira);
  EXPECT_EQ(paginas->ActivePageIndex(), 2);
  segunda->SetCaption(QStringLiteral("Outra"));
  EXPECT_EQ(AbasNativas(*paginas)->tabText(1), QStringLiteral("Outra"));
}

TEST_F(PaginasDeUmDono, AFreedPageLeavesItsTabsAndAFreedPageControlLeavesItsPagesToTheirOwner) {
  segunda->Free();
  ASSERT_EQ(paginas->PageCount(), 2);
  EXPECT_EQ(paginas->Pages(1), terceira);

  // Reads as null once the page dies, so the check below does not have to touch a freed object.
  TPonteiroVigiado<TTabSheet> sobrevivente(primeira);
  paginas->Free();
  ASSERT_FALSE(sobrevivente.isNull());
  EXPECT_EQ(primeira->PageControl(), nullptr);
  EXPECT_EQ(primeira->PageIndex(), -1);
}

// A page moved to another place takes its tab there; the native tabs follow.
TEST_F(PaginasDeUmDono, APageMovesToTheIndexItIsGiven) {
  // The order becomes 3, 1, 2, which puts the first page at index 1. Sending that page to 99 then
  // gives 3, 2, 1, so index 1 is the second page when it is activated below.
  terceira->SetPageIndex(0);
  EXPECT_EQ(paginas->Pages(0), terceira);
  EXPECT_EQ(AbasNativas(*paginas)->tabText(0), QStringLiteral("Página 3"));
  EXPECT_EQ(primeira->PageIndex(), 1);
  primeira->SetPageIndex(99);  // past the end: the last place
  EXPECT_EQ(paginas->Pages(2), primeira);
  EXPECT_EQ(paginas->Pages(2), primeira);

  paginas->SetActivePageIndex(1);
  EXPECT_EQ(paginas->ActivePageIndex(), 1);
  EXPECT_EQ(paginas->ActivePage(), segunda);
  EXPECT_EQ(paginas->PageCount(), 3);
  // Owned by dono but in no page control, so it has no place to move to and its index stays -1.
  auto* solta = new TTabSheet(dono);
  solta->SetPageIndex(0);  // outside a page control: nothing
  EXPECT_EQ(solta->PageIndex(), -1);
}

}  // namespace
