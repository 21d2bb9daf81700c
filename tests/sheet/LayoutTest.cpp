// The view's declarative layout (src/sheet/TfrmTeste.ui): what it holds, where, and in which
// creation and focus order.
#include "LeitorLayout.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const TLayout& Layout() {
  static const TLayout layout = LerLayout(QStringLiteral(KELD_SOURCE_DIR "/src/sheet/TfrmTeste.ui"));
  return layout;
}

const QRect Tudo(-10000, -10000, 20000, 20000);

// The control of page `pagina` (0-based) bound to `campo`; with two, the one at `topo`.
const TControleLayout& Controle(int pagina, const QString& campo, int topo = -1) {
  for (const auto& c : Layout().Paginas.at(pagina).Controles) {
    if (c.Campo() == campo && (topo < 0 || c.Limites.y() == topo)) return c;
  }
  throw std::runtime_error("no control bound to " + campo.toStdString());
}

int ContarClasse(const QString& classe) {
  int n = 0;
  for (const auto& pagina : Layout().Paginas) {
    for (const auto& c : pagina.Controles) n += c.Classe == classe;
  }
  return n;
}

TEST(TfrmTesteLayout, HoldsEveryControlOfTheViewOnThreePages) {
  const auto& layout = Layout();
  EXPECT_EQ(layout.Classe, QStringLiteral("TfrmTeste"));
  EXPECT_EQ(layout.NomeForm, QStringLiteral("frmTeste"));
  EXPECT_EQ(layout.LimitesForm, QRect(-37, 0, 1032, 780));
  EXPECT_EQ(layout.NomePageControl, QStringLiteral("PageControl1"));
  EXPECT_EQ(layout.LimitesPageControl, QRect(-1, 0, 1000, 1065));
  ASSERT_EQ(layout.Paginas.size(), 3);
  const QStringList titulos = {"Página 1", "Página 2", "Página 3"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(layout.Paginas[i].Nome, QStringLiteral("TabSheet%1").arg(i + 1));
    EXPECT_EQ(layout.Paginas[i].Titulo, titulos[i]);
  }
  const std::vector<std::pair<QString, int>> contagens = {
      {"TDBEdit", 217}, {"TDBMemo", 3}, {"TKDBBolinhaNumerica", 22},
      {"TKDBBolinhaBooleana", 3}, {"TKDBUrlImage", 1}, {"TImage", 3}};
  int total = 0;
  for (const auto& [classe, esperado] : contagens) {
    EXPECT_EQ(ContarClasse(classe), esperado) << classe.toStdString();
    total += esperado;
  }
  int controles = 0;
  for (const auto& pagina : layout.Paginas) controles += pagina.Controles.size();
  EXPECT_EQ(controles, total) << "a control of another class slipped in";
}

TEST(TfrmTesteLayout, PromotesTheModulesOwnClassesFromTheirHeaders) {
  const QHash<QString, QString> esperados = {
      {"TDBEdit", "platform/gui/DBCtrls.h"},
      {"TDBMemo", "platform/gui/DBCtrls.h"},
      {"TKDBBolinhaNumerica", "controls/KELDDBControls.h"},
      {"TKDBBolinhaBooleana", "controls/KELDDBControls.h"},
      {"TKDBUrlImage", "controls/KELDDBControls.h"},
      {"TPageControl", "platform/gui/ComCtrls.h"},
      {"TImage", "platform/gui/ExtCtrls.h"}};
  EXPECT_EQ(Layout().Cabecalhos, esperados);
}

TEST(TfrmTesteLayout, NamesAreUniqueIdentifiers) {
  const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  QSet<QString> nomes = {Layout().NomeForm, Layout().NomePageControl};
  int total = 2;
  for (const auto& pagina : Layout().Paginas) {
    nomes.insert(pagina.Nome);
    ++total;
    for (const auto& c : pagina.Controles) {
      EXPECT_TRUE(identificador.match(c.Nome).hasMatch()) << c.Nome.toStdString();
      nomes.insert(c.Nome);
      ++total;
    }
  }
  EXPECT_EQ(nomes.size(), total);
}

TEST(TfrmTesteLayout, EveryEditBoxIs30HighWithAHandCursorAndAFontOfItsOwn) {
  for (const auto& pagina : Layout().Paginas) {
    for (const auto& c : pagina.Controles) {
      if (c.Classe != u"TDBEdit") continue;
      SCOPED_TRACE(c.Campo().toStdString());
      EXPECT_EQ(c.Limites.height(), 30);
      EXPECT_EQ(c.Propriedade("cursor"), QStringLiteral("PointingHandCursor"));
      EXPECT_FALSE(c.Propriedade("font.family").isEmpty());
      EXPECT_GT(c.Propriedade("fontPixelSize").toInt(), 0);
    }
  }
}

TEST(TfrmTesteLayout, EveryFieldIsBoundThroughItsPagesDataSource) {
  const QStringList fontes = {"CaixadeTexto", "Página2", "Página3"};
  const QList<int> campos = {93, 100, 51};
  for (int i = 0; i < 3; ++i) {
    QSet<QString> distintos;
    int ligacoes = 0;
    for (const auto& c : Layout().Paginas[i].Controles) {
      if (c.Campo().isEmpty()) continue;
      EXPECT_EQ(c.FonteDados(), fontes[i]) << c.Campo().toStdString();
      distintos.insert(c.Campo());
      ++ligacoes;
    }
    EXPECT_EQ(distintos.size(), campos[i]) << fontes[i].toStdString();
    // Only "Dinheiro" has two controls.
    EXPECT_EQ(ligacoes, campos[i] + (i == 0 ? 1 : 0)) << fontes[i].toStdString();
  }
}

struct TPosicao {
  int Pagina;
  const char* Campo;
  QRect Limites;
};

TEST(TfrmTesteLayout, ControlsSitWhereTheSheetPutsThem) {
  const TPosicao posicoes[] = {
      {0, "Nome", {119, 74, 512, 30}},
      {0, "PMs Atuais", {533, 225, 98, 30}},
      {0, "Foto", {644, 8, 344, 247}},
      {0, "AgilidadeModf", {200, 377, 48, 30}},
      {0, "Habilidade 7", {644, 528, 302, 30}},
      {0, "Habilidade Nível 11", {952, 679, 36, 30}},
      {0, "Mão Esquerda Descrição", {352, 792, 342, 30}},
      {0, "Progressão", {704, 830, 282, 114}},
      {0, "Bolinhas  10", {511, 453, 123, 55}},
      {0, "Bolinhas 22", {843, 978, 123, 55}},
      {0, "Limit Breack 1", {24, 997, 30, 22}},
      {0, "Limit Breack 2", {61, 997, 30, 22}},
      {1, "Magia 8", {10, 439, 379, 30}},
      {1, "Magia X 9", {396, 439, 39, 30}},
      {1, "Magia PM 9", {448, 438, 39, 30}},  // one pixel above its row
      {1, "Magia PM 10", {448, 475, 39, 30}},
      {1, "Status Antídoto", {360, 694, 127, 30}},
      {1, "GF 9", {509, 438, 377, 30}},
      {1, "GF PM 10", {944, 475, 40, 30}},
      {1, "MP Extra Gastos", {698, 732, 114, 30}},
      {1, "LB X 4 ", {876, 955, 44, 30}},
      {1, "LB Nível 5", {935, 991, 45, 30}},
      {2, "Ítem 1", {10, 150, 423, 30}},
      {2, "Relíquia X 11", {937, 510, 39, 30}},
      {2, "Equipamento 5", {10, 769, 971, 30}},
      {2, "Anotações", {502, 848, 477, 177}},
  };
  for (const auto& p : posicoes) {
    EXPECT_EQ(Controle(p.Pagina, QString::fromUtf8(p.Campo)).Limites, p.Limites) << p.Campo;
  }
  EXPECT_EQ(Controle(0, "Dinheiro", 992).Limites, QRect(358, 992, 336, 30));
  EXPECT_EQ(Controle(0, "Dinheiro", 1051).Limites, QRect(358, 1051, 336, 30));
  for (const auto& pagina : Layout().Paginas) {
    EXPECT_EQ(pagina.Controles.at(pagina.Nome == u"TabSheet2" ? 1 : 0).Limites, QRect(0, 0, 997, 1040));
  }
}

struct TAparencia {
  int Pagina;
  const char* Campo;
  const char* Familia;
  int Altura;
  const char* Negrito;
  const char* Texto;
  const char* Fundo;      // palette.Base, empty for the window background
  const char* CorFundo;   // dynamic "color"
};

TEST(TfrmTesteLayout, FontsAndColoursFollowEachRow) {
  const TAparencia aparencias[] = {
      {0, "Nome", "Matrix", 24, "true", "#008000", "", ""},
      {0, "Raça", "Matrix", 21, "false", "#008000", "", ""},
      {0, "Idade", "ModMatrix", 21, "false", "#008000", "", ""},
      {0, "ForçaModif", "ModMatrix", 21, "false", "#0000ff", "", ""},
      {0, "Habilidade 1", "ModMatrix", 21, "true", "#008000", "", ""},
      {0, "Mão Direita Descrição", "ModMatrix", 21, "true", "#ff0000", "", ""},
      {0, "Progressão", "ModMatrix", 21, "true", "#008000", "", ""},
      {1, "Magia 3", "ModMatrix", 21, "false", "#0000ff", "", "clInfoBk"},
      {1, "Magia X 3", "ModMatrix", 21, "false", "#ff0000", "", ""},
      {1, "Tech Points Total", "ModMatrix", 21, "false", "#008000", "", "clInfoBk"},
      {1, "LB 2", "ModMatrix", 21, "false", "#ff0000", "", "clInfoBk"},
      {1, "LB Nível 2", "ModMatrix", 21, "false", "#0000ff", "", ""},
      {2, "Item X 4", "ModMatrix", 21, "false", "#0000ff", "#fffbf0", ""},
      {2, "Equipamento 2", "ModMatrix", 21, "false", "#008000", "#fffbf0", ""},
      {2, "História", "Lucida Calligraphy", 16, "false", "#800000", "", ""},
  };
  for (const auto& a : aparencias) {
    const auto& c = Controle(a.Pagina, QString::fromUtf8(a.Campo));
    SCOPED_TRACE(a.Campo);
    EXPECT_EQ(c.Propriedade("font.family"), QString::fromUtf8(a.Familia));
    EXPECT_EQ(c.Propriedade("fontPixelSize").toInt(), a.Altura);
    EXPECT_EQ(c.Propriedade("font.bold"), QString::fromUtf8(a.Negrito));
    EXPECT_EQ(c.Propriedade("palette.Text"), QString::fromUtf8(a.Texto));
    EXPECT_EQ(c.Propriedade("palette.Base"), QString::fromUtf8(a.Fundo));
    EXPECT_EQ(c.Propriedade("color"), QString::fromUtf8(a.CorFundo));
  }
  EXPECT_EQ(Layout().PropriedadesForm.value("font.family"), QStringLiteral("Tahoma"));
  EXPECT_EQ(Layout().PropriedadesForm.value("fontPixelSize"), QStringLiteral("11"));
  const auto& pagina2 = Layout().Paginas[1].Propriedades;
  EXPECT_EQ(pagina2.value("fontPixelSize"), QStringLiteral("21"));
  EXPECT_EQ(pagina2.value("palette.WindowText"), QStringLiteral("#008000"));
}

TEST(TfrmTesteLayout, DotsAndPortraitCarryTheirSettings) {
  const auto& linha = Controle(0, "Bolinhas 5");
  EXPECT_EQ(linha.Propriedade("numeroMaximo"), QStringLiteral("5"));
  EXPECT_EQ(linha.Propriedade("espacamento"), QStringLiteral("4"));
  EXPECT_EQ(linha.Propriedade("brushVerdadeiro"), QStringLiteral("SolidPattern #000000"));
  EXPECT_EQ(linha.Propriedade("brushFalso"), QStringLiteral("NoBrush #ffffff"));
  EXPECT_EQ(linha.Propriedade("brushFundo"), QStringLiteral("NoBrush #ffffff"));
  EXPECT_EQ(linha.Propriedade("cursor"), QStringLiteral("PointingHandCursor"));

  const auto& retrato = Controle(0, "Foto");
  EXPECT_EQ(retrato.Classe, QStringLiteral("TKDBUrlImage"));
  EXPECT_EQ(retrato.Propriedade("popupMenu"), QStringLiteral("PopupMenu1"));
  EXPECT_EQ(retrato.Propriedade("center"), QStringLiteral("true"));
  EXPECT_EQ(retrato.Propriedade("stretch"), QStringLiteral("false"));
  EXPECT_EQ(retrato.Propriedade("proporcional"), QStringLiteral("false"));
  EXPECT_EQ(retrato.Propriedade("otimizarDesenho"), QStringLiteral("true"));

  // The unbound dot of page 2: default cursor, no binding, the same brushes.
  const auto& oculta = Layout().Paginas[1].Controles.first();
  EXPECT_EQ(oculta.Classe, QStringLiteral("TKDBBolinhaBooleana"));
  EXPECT_EQ(oculta.Limites, QRect(56, 997, 30, 22));
  EXPECT_TRUE(oculta.FonteDados().isEmpty());
  EXPECT_TRUE(oculta.Campo().isEmpty());
  EXPECT_TRUE(oculta.Propriedade("cursor").isEmpty());
  EXPECT_EQ(oculta.Propriedade("brushFalso"), QStringLiteral("NoBrush #ffffff"));
  for (const auto& [pagina, campo] : {std::pair{0, "Progressão"}, {2, "História"}, {2, "Anotações"}}) {
    const auto& memo = Controle(pagina, QString::fromUtf8(campo));
    EXPECT_EQ(memo.Propriedade("verticalScrollBarPolicy"), QStringLiteral("Qt::ScrollBarAlwaysOn"));
    EXPECT_TRUE(memo.Propriedade("cursor").isEmpty()) << campo;
  }
}

// The classes of a page's controls in creation order, collapsed into runs: "TImage x1, ...".
QStringList Sequencia(const TPaginaLayout& pagina) {
  QStringList corridas;
  QString anterior;
  int n = 0;
  auto fechar = [&] { corridas << QStringLiteral("%1 x%2").arg(anterior).arg(n); };
  for (const auto& c : pagina.Controles) {
    if (c.Classe != anterior && n > 0) {
      fechar();
      n = 0;
    }
    anterior = c.Classe;
    ++n;
  }
  fechar();
  return corridas;
}

TEST(TfrmTesteLayout, ControlsAreCreatedInTheSheetsOrder) {
  const auto& paginas = Layout().Paginas;
  EXPECT_EQ(Sequencia(paginas[0]).mid(0, 4),
            (QStringList{"TImage x1", "TKDBUrlImage x1", "TKDBBolinhaNumerica x22", "TKDBBolinhaBooleana x2"}));
  EXPECT_EQ(Sequencia(paginas[1]), (QStringList{"TKDBBolinhaBooleana x1", "TImage x1", "TDBEdit x100"}));
  EXPECT_EQ(Sequencia(paginas[2]).first(), QStringLiteral("TImage x1"));

  const QStringList primeirasBolinhas = {"Bolinhas 19", "Bolinhas 20", "Bolinhas 21", "Bolinhas 22",
                                         "Bolinhas 2", "Bolinhas", "Bolinhas 4", "Bolinhas 3"};
  for (int i = 0; i < primeirasBolinhas.size(); ++i) {
    EXPECT_EQ(paginas[0].Controles[2 + i].Campo(), primeirasBolinhas[i]);
  }
  EXPECT_EQ(paginas[0].Controles[24].Campo(), QStringLiteral("Limit Breack 2"));
  EXPECT_EQ(paginas[0].Controles[25].Campo(), QStringLiteral("Limit Breack 1"));
  EXPECT_EQ(paginas[1].Controles.last().Campo(), QStringLiteral("Status Antídoto"));
}

// The fields of the focus chain of page `pagina`, in order.
QStringList CamposEmOrdemDeTab(int pagina) {
  QHash<QString, QString> campoDoNome;
  for (const auto& c : Layout().Paginas[pagina].Controles) campoDoNome.insert(c.Nome, c.Campo());
  QStringList campos;
  for (const auto& nome : Layout().OrdemTab) {
    if (campoDoNome.contains(nome)) campos << campoDoNome.value(nome);
  }
  return campos;
}

TEST(TfrmTesteLayout, FocusMovesThroughEachPageInItsTabOrder) {
  EXPECT_EQ(Layout().OrdemTab.size(), 220);  // every edit box and memo, once
  const QStringList pagina1 = CamposEmOrdemDeTab(0);
  ASSERT_EQ(pagina1.size(), 69);
  EXPECT_EQ(pagina1.mid(10, 4), (QStringList{"Nível", "Progressão", "ForçaReal", "ForçaModif"}));
  EXPECT_EQ(pagina1.mid(33, 3), (QStringList{"DefesaMágicaModif", "Habilidade Nível 1", "Habilidade 2"}));
  EXPECT_EQ(pagina1.mid(44, 3), (QStringList{"Habilidade 11", "Habilidade 1", "Habilidade Nível 2"}));
  EXPECT_EQ(pagina1.mid(66, 3), (QStringList{"Experiência", "Dinheiro", "Dinheiro"}));
  // From "Experiência" the focus goes into the box below the page first.
  const int oculto = Layout().OrdemTab.indexOf(Controle(0, "Dinheiro", 1051).Nome);
  EXPECT_EQ(Layout().OrdemTab.value(oculto - 1), Controle(0, "Experiência").Nome);
  EXPECT_EQ(Layout().OrdemTab.value(oculto + 1), Controle(0, "Dinheiro", 992).Nome);

  const QStringList pagina2 = CamposEmOrdemDeTab(1);
  ASSERT_EQ(pagina2.size(), 100);
  EXPECT_EQ(pagina2.mid(0, 4), (QStringList{"Magia", "Magia X 1", "Magia PM 1", "Magia 1"}));
  EXPECT_EQ(pagina2.mid(15, 6), (QStringList{"Magia 13", "Status ", "Status Duração", "Status Efeito",
                                             "Magia X 2", "Magia PM 2"}));
  EXPECT_EQ(pagina2.mid(44, 4), (QStringList{"Magia PM 14", "GF 1", "GF X 1", "GF PM 1"}));
  EXPECT_EQ(pagina2.mid(81, 3), (QStringList{"MP Extra Gastos", "MP Extra Acumulados", "MP Extra Total"}));
  EXPECT_EQ(pagina2.mid(90, 2), (QStringList{"LB 5", "LB X 2"}));
  EXPECT_EQ(pagina2.last(), QStringLiteral("Status Antídoto"));

  const QStringList pagina3 = CamposEmOrdemDeTab(2);
  ASSERT_EQ(pagina3.size(), 51);
  EXPECT_EQ(pagina3.mid(10, 8), (QStringList{"Item 11", "Equipamento 1", "Equipamento 2", "Equipamento 3",
                                             "Equipamento 4", "Equipamento 5", "História", "Anotações"}));
  EXPECT_EQ(pagina3.mid(28, 2), (QStringList{"Item X 11", "Relíquia 1"}));
  EXPECT_EQ(pagina3.last(), QStringLiteral("Relíquia X 11"));
}

}  // namespace
