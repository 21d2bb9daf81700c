// A docked view driven at random the way a restless user would: thousands of clicks, wheel
// turns and key presses on all three pages, with read-only mode toggled and the sheet saved and
// loaded between bursts. Nothing may crash, every saved sheet must load back to the same bytes,
// and nothing typed in read-only mode may reach the datasets.
#include "HostStreams.h"
#include "common/Componentes.h"
#include "common/FichaDoHost.h"
#include "common/Roda.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/DBCtrls.h"
#include "sheet/AmbienteVisao.h"
#include "sheet/TfrmTeste.h"
#include "sheet/ficTeste.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <random>

namespace {

using TBytes = std::vector<unsigned char>;

TBytes Salvar(TKELDFicha* ficha) {
  auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  ficha->SalvarFicha(stream.get());
  return stream->Dados();
}

void Carregar(TKELDFicha* ficha, const TBytes& dados) {
  auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(dados));
  ficha->CarregarFicha(stream.get());
}

using TFicha = TFichaDoHost<TficTeste>;

// Saves as the host does. Text a field refuses (a lone "-" left in a number box) makes the save
// fail with the field's error; the user then takes such text back with Escape, and the host
// saves again.
TBytes SalvarComoOHost(TKELDFicha* ficha, TfrmTeste& visao, int& recusas) {
  try {
    return Salvar(ficha);
  } catch (const Exception&) {
    ++recusas;
    for (TDBEdit* caixa : Filhos<TDBEdit>(visao)) {
      if (caixa->Modified()) QTest::keyClick(EditorDeLinha(*caixa), Qt::Key_Escape);
    }
    return Salvar(ficha);
  }
}

// The bytes load into a fresh sheet and save back unchanged.
void EsperarIdaEVolta(const TBytes& salvos) {
  TFicha outra;
  Carregar(outra.F, salvos);
  EXPECT_EQ(Salvar(outra.F), salvos);
}

class TUsuarioAleatorio {
public:
  TUsuarioAleatorio(TfrmTeste& visao, unsigned semente) : FVisao(visao), FSorte(semente) {}

  void Agir() {
    switch (Sortear(0, 9)) {
      case 0:
      case 1:
      case 2:
      case 3: Clicar(); break;
      case 4: Girar(); break;
      case 5: FVisao.PageControl1()->SetActivePageIndex(Sortear(0, 2)); break;
      default: Teclar(); break;
    }
  }

private:
  int Sortear(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(FSorte); }
  QWindow* Janela() const { return Widget(FVisao)->windowHandle(); }
  QPoint PontoQualquer() {
    return QPoint(Sortear(0, Widget(FVisao)->width() - 1), Sortear(0, Widget(FVisao)->height() - 1));
  }

  void Clicar() {
    const QPoint ponto = PontoQualquer();
    QTest::mouseClick(Janela(), Qt::LeftButton, Qt::NoModifier, ponto);
  }
  void Girar() {
    QWidget* alvo = Widget(FVisao)->childAt(PontoQualquer());
    GirarRoda(alvo ? alvo : Widget(FVisao), Sortear(0, 1) ? 120 : -120);
  }
  void Teclar() {
    static const Qt::Key especiais[] = {Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Backspace, Qt::Key_Escape,
                                        Qt::Key_Return, Qt::Key_Delete,  Qt::Key_Left,      Qt::Key_End};
    static const QString letras = QStringLiteral("abcxyz0123456789-+ çãé");
    if (Sortear(0, 4) == 0) {
      QTest::keyClick(Janela(), especiais[Sortear(0, 7)]);
      return;
    }
    const QChar letra = letras.at(Sortear(0, static_cast<int>(letras.size()) - 1));
    QTest::sendKeyEvent(QTest::KeyAction::Click, Janela(), Qt::Key_unknown, letra, Qt::NoModifier);
  }

  TfrmTeste& FVisao;
  std::mt19937 FSorte;
};

TEST(TfrmTesteRobustez, SurvivesRandomUseAndKeepsEverySavedSheet) {
  QWidget anfitriao;
  anfitriao.resize(900, 700);
  anfitriao.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&anfitriao));
  TFicha ficha;
  ficha.F->AcoplarVisao(static_cast<KELDHandle>(anfitriao.winId()));
  auto* visao = dynamic_cast<TfrmTeste*>(ficha.F->VisaoInstanciada());
  ASSERT_TRUE(visao);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(*visao)));
  TUsuarioAleatorio usuario(*visao, 20261221);

  constexpr int Rajadas = 30;
  constexpr int AcoesPorRajada = 100;
  bool somenteLeitura = false;
  int recusas = 0;
  int rajadasQueMudaram = 0;  // the random user must really reach the datasets
  TBytes anterior = Salvar(ficha.F);
  for (int rajada = 0; rajada < Rajadas; ++rajada) {
    const TBytes antes = somenteLeitura ? Salvar(ficha.F) : TBytes();
    for (int i = 0; i < AcoesPorRajada; ++i) {
      usuario.Agir();
      if (i % 10 == 0) QApplication::processEvents();
    }
    QApplication::processEvents();
    const TBytes salvos = SalvarComoOHost(ficha.F, *visao, recusas);
    if (somenteLeitura) {
      EXPECT_EQ(salvos, antes) << "burst " << rajada << " changed a read-only sheet";
    }
    EsperarIdaEVolta(salvos);
    rajadasQueMudaram += salvos != anterior;
    anterior = salvos;
    if (rajada % 3 == 2) Carregar(ficha.F, salvos);
    if (rajada % 4 == 3) {
      somenteLeitura = !somenteLeitura;
      ficha.F->SetFichaSomenteLeitura(somenteLeitura);
    }
  }
  ficha.F->LiberarVisao();
  EXPECT_GE(rajadasQueMudaram, Rajadas / 4);
  RecordProperty("refused_saves", recusas);
}

}  // namespace
