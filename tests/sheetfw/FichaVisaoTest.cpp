// The sheet's view side: built once through the sheet's view class, with the sheet's name
// resolving to this sheet while the view is built, capped in size only once it exists.
#include "FichaFixture.h"

#include <gtest/gtest.h>

namespace {

class TVisaoDeTeste : public TFrmBaseVisaoFicha {
public:
  TVisaoDeTeste(TComponent* AOwner, KELDHandle AcoplarEm) : TFrmBaseVisaoFicha(AOwner, AcoplarEm) {
    ResolvidoNaCriacao = FindGlobalComponent(QStringLiteral("fichaComVisao"));
  }
  TComponent* ResolvidoNaCriacao;
};

class TFichaComVisao : public TFichaPequena {
public:
  using TFichaPequena::TFichaPequena;
  TFrmBaseVisaoFichaClass GetClasseVisao() override { return ClasseVisao<TVisaoDeTeste>(); }
};

TEST(TKELDFichaVisao, IsBuiltOnceResolvesItsSheetAndIsCappedOnlyOnceItExists) {
  TFichaComVisao* ficha = nullptr;
  TRef<IKELDFicha> referencia = NovaFicha(ficha);
  TRef<IKELDFichaVisao> visao = referencia.Como<IKELDFichaVisao>();
  visao->SetTamanhoMaximo(300, 200);  // no view yet: not remembered
  EXPECT_EQ(ficha->GetVisao(0, false), nullptr);
  auto* criada = static_cast<TVisaoDeTeste*>(ficha->GetVisao(0, true));
  ASSERT_NE(criada, nullptr);
  EXPECT_EQ(criada->ResolvidoNaCriacao, ficha);
  EXPECT_EQ(FindGlobalComponent(QStringLiteral("fichaComVisao")), nullptr);  // the lookup is gone again
  EXPECT_EQ(criada->Constraints().MaxWidth(), 0);
  EXPECT_EQ(ficha->GetVisao(0, true), criada);
  EXPECT_EQ(criada->Owner(), ficha);
  visao->SetTamanhoMaximo(300, 200);
  EXPECT_EQ(criada->Constraints().MaxWidth(), 300);
  EXPECT_EQ(criada->Constraints().MaxHeight(), 200);
  visao->LiberarVisao();
  EXPECT_EQ(ficha->VisaoInstanciada(), nullptr);
  ficha->GetVisao(0, true);
  visao.Reset();
  referencia.Reset();  // frees the sheet and its view
}

}  // namespace
