// The view's background pictures (src/sheet/fundos) and the generator that paints them from
// the layout: stored as the view expects them, each caption printed beside its control and
// nothing printed where a control draws.
#include "DisposicaoFundo.h"
#include "LeitorLayout.h"
#include "platform/core/Resources.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

void RegistrarRecursos_fundos();  // the view's embedded backgrounds

namespace {

const QString Fonte = QStringLiteral(KELD_SOURCE_DIR "/src/sheet/");

const TLayout& Layout() {
  static const TLayout layout = LerLayout(Fonte + "TfrmTeste.ui");
  return layout;
}

const QImage& Fundo(int pagina) {
  static const QImage fundos[3] = {
      QImage(Fonte + "fundos/pagina1.tif"), QImage(Fonte + "fundos/pagina2.tif"),
      QImage(Fonte + "fundos/pagina3.tif")};
  return fundos[pagina];
}

// The value of a short TIFF tag in the first directory of `dados`, or -1.
int EtiquetaTiff(const QByteArray& dados, quint16 etiqueta) {
  if (dados.size() < 8 || !dados.startsWith("II")) return -1;  // Qt writes little-endian
  const auto* bytes = reinterpret_cast<const uchar*>(dados.constData());
  const quint32 diretorio = qFromLittleEndian<quint32>(bytes + 4);
  if (diretorio + 2 > quint32(dados.size())) return -1;
  const quint16 entradas = qFromLittleEndian<quint16>(bytes + diretorio);
  for (quint16 i = 0; i < entradas; ++i) {
    const quint32 entrada = diretorio + 2 + 12u * i;
    if (entrada + 12 > quint32(dados.size())) return -1;
    if (qFromLittleEndian<quint16>(bytes + entrada) == etiqueta) {
      return qFromLittleEndian<quint16>(bytes + entrada + 8);
    }
  }
  return -1;
}

TEST(FundosDaVisao, AreOpaqueLosslessTiffsOfThePagesSize) {
  for (int pagina = 1; pagina <= 3; ++pagina) {
    SCOPED_TRACE(pagina);
    QFile arquivo(Fonte + QStringLiteral("fundos/pagina%1.tif").arg(pagina));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray dados = arquivo.readAll();
    EXPECT_EQ(EtiquetaTiff(dados, 259), 5);  // LZW
    EXPECT_EQ(EtiquetaTiff(dados, 277), 4);  // red, green, blue, alpha
    EXPECT_EQ(EtiquetaTiff(dados, 338), 2);  // unassociated alpha

    const QImage& fundo = Fundo(pagina - 1);
    ASSERT_FALSE(fundo.isNull()) << "the Qt TIFF plug-in (qt6-image-formats-plugins) is missing";
    EXPECT_EQ(fundo.size(), QSize(997, 1040));
    ASSERT_TRUE(fundo.hasAlphaChannel());
    int translucidos = 0;
    for (int y = 0; y < fundo.height(); ++y) {
      for (int x = 0; x < fundo.width(); ++x) translucidos += qAlpha(fundo.pixel(x, y)) != 255;
    }
    EXPECT_EQ(translucidos, 0);
  }
}

// Each page also comes at twice the resolution: read with the pixel ratio of its name, it is the
// same page, so that halved it is the picture of 1x but for the finer edges of its drawing.
TEST(FundosDaVisao, EachPageComesAlsoAtTwiceTheResolution) {
  for (int pagina = 1; pagina <= 3; ++pagina) {
    SCOPED_TRACE(pagina);
    QImageReader leitor(Fonte + QStringLiteral("fundos/pagina%1@2x.tif").arg(pagina));
    const QImage fundo = leitor.read();
    ASSERT_FALSE(fundo.isNull()) << leitor.errorString().toStdString();
    EXPECT_EQ(fundo.size(), QSize(2 * 997, 2 * 1040));
    EXPECT_EQ(fundo.devicePixelRatio(), 2.0);
    const QImage metade =
        fundo.convertToFormat(QImage::Format_RGB32).scaled(997, 1040, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage simples = Fundo(pagina - 1).convertToFormat(QImage::Format_RGB32);
    qint64 diferenca = 0;
    int distantes = 0;
    for (int y = 0; y < 1040; ++y) {
      for (int x = 0; x < 997; ++x) {
        const QRgb a = metade.pixel(x, y);
        const QRgb b = simples.pixel(x, y);
        const int d =
            std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        diferenca += d;
        distantes += d > 96;
      }
    }
    EXPECT_LT(double(diferenca) / (997 * 1040), 4.0);
    EXPECT_LT(distantes, 997 * 1040 / 200);
  }
}

// The library embeds each page's picture at both resolutions byte for byte as stored, under the
// name the layout gives it (Designer's ":/fundos/..." without the ":/").
TEST(FundosDaVisao, TheLibraryEmbedsThePicturesTheLayoutNamesAsTheyAreStored) {
  RegistrarRecursos_fundos();
  for (int pagina = 0; pagina < 3; ++pagina) {
    const auto& imagem = Layout().Paginas[pagina].Controles.at(pagina == 1 ? 1 : 0);
    ASSERT_EQ(imagem.Classe, QStringLiteral("TImage"));
    const QString nome = QStringLiteral("fundos/pagina%1.tif").arg(pagina + 1);
    EXPECT_EQ(imagem.Propriedade("picture"), QStringLiteral(":/") + nome);
    for (const QString& recurso : {nome, QString(nome).replace(QStringLiteral(".tif"), QStringLiteral("@2x.tif"))}) {
      SCOPED_TRACE(recurso.toStdString());
      QFile arquivo(Fonte + recurso);
      ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
      const auto embutido = FindResource(recurso);
      ASSERT_TRUE(embutido);
      EXPECT_TRUE(arquivo.readAll() ==
                  QByteArrayView(reinterpret_cast<const char*>(embutido->data()), qsizetype(embutido->size())));
    }
  }
}

bool TemTinta(const QImage& imagem, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (qGray(imagem.pixel(x, y)) < 100) return true;
    }
  }
  return false;
}

// Blank: no ink and none of the white of the label boxes; the parchment and the faded
// illustration only.
std::string PrimeiraMarca(const QImage& imagem, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = imagem.pixel(x, y);
      if (qGray(p) < 150 || (p & 0xFFFFFF) == 0xFFFFFF) {
        return QStringLiteral("#%1 at %2,%3").arg(p & 0xFFFFFF, 6, 16, QChar(u'0')).arg(x).arg(y).toStdString();
      }
    }
  }
  return {};
}

const TControleLayout& Controle(int pagina, const char* campo) {
  const auto* c = Layout().ControleDoCampo(pagina, QString::fromUtf8(campo), QRect(0, 0, 997, 1040));
  if (!c) throw std::runtime_error(std::string("no control bound to ") + campo);
  return *c;
}

enum class TLado { Esquerda, Acima };

struct TSonda {
  int Pagina;
  const char* Campo;
  TLado Lado;
};

TEST(FundosDaVisao, EachCaptionIsPrintedBesideItsControl) {
  const TSonda sondas[] = {
      {0, "Nome", TLado::Esquerda},          {0, "PVs Atuais", TLado::Esquerda},
      {0, "DefesaMágicaReal", TLado::Esquerda}, {0, "ForçaModif", TLado::Acima},
      {0, "Bolinhas 9", TLado::Esquerda},    {0, "Bolinhas 17", TLado::Esquerda},
      {0, "Proteção", TLado::Esquerda},      {0, "Experiência", TLado::Acima},
      {0, "Progressão", TLado::Acima},       {0, "Dinheiro", TLado::Acima},
      {1, "Magia PM 1", TLado::Acima},       {1, "GF 1", TLado::Acima},
      {1, "Status Antídoto", TLado::Esquerda}, {1, "Status Efeito", TLado::Esquerda},
      {1, "Tech Points Gastos", TLado::Acima}, {1, "LB Nível 1", TLado::Acima},
      {2, "Ítem 1", TLado::Acima},           {2, "Relíquia X 1", TLado::Acima},
      {2, "Equipamento 1", TLado::Acima},    {2, "História", TLado::Acima},
  };
  for (const auto& s : sondas) {
    const QRect v = ParteVisivel(Controle(s.Pagina, s.Campo));
    const QRect ao_lado = s.Lado == TLado::Esquerda
                              ? QRect(v.x() - 4 - std::min(60, v.x() - 14), v.y(), std::min(60, v.x() - 14), v.height())
                              : QRect(v.x(), v.y() - 28, v.width(), 24);
    EXPECT_TRUE(TemTinta(Fundo(s.Pagina), ao_lado)) << s.Campo;
  }
}

TEST(FundosDaVisao, NothingIsPrintedWhereAControlDraws) {
  for (int pagina = 0; pagina < 3; ++pagina) {
    for (const auto& c : Layout().Paginas[pagina].Controles) {
      // Single dots sit on their printed ovals on purpose.
      if (c.Campo().isEmpty() || c.Classe == u"TKDBBolinhaBooleana") continue;
      const QRect v = ParteVisivel(c) & QRect(0, 0, 997, 1040);
      if (v.isEmpty()) continue;  // below the picture
      EXPECT_EQ(PrimeiraMarca(Fundo(pagina), v), "") << c.Campo().toStdString();
    }
  }
}

// A one-page layout with two edit boxes 20 pixels apart on one row.
const QByteArray LayoutPequeno = R"(<ui version="4.0"><class>T</class>
<widget class="QWidget" name="f"><widget class="TPageControl" name="p">
<widget class="QWidget" name="s"><attribute name="title"><string>P</string></attribute>
<widget class="TDBEdit" name="a"><property name="geometry"><rect><x>100</x><y>100</y><width>100</width><height>30</height></rect></property>
<property name="dataField" stdset="0"><string>A</string></property></widget>
<widget class="TDBEdit" name="b"><property name="geometry"><rect><x>220</x><y>100</y><width>100</width><height>30</height></rect></property>
<property name="dataField" stdset="0"><string>B</string></property></widget>
</widget></widget></widget></ui>)";

TEST(GeradorDeFundos, RefusesDecorationsThatCannotBePlaced) {
  const TLayout layout = LerLayoutDeTexto(LayoutPequeno, QStringLiteral("pequeno.ui"));
  TDecoracaoPagina cabe;
  cabe.Legendas = {{"A", "A"}};
  cabe.Colunas = {{"B", {"B1", "B2"}, {40}}};
  cabe.Cabecalhos = {{"Grupo", {"A", "B"}}};
  const auto disposicao = DisporFundo(layout, 0, cabe);
  ASSERT_EQ(disposicao.Caixas.size(), 4);
  EXPECT_EQ(disposicao.Caixas[0].Area, QRect(10, 100, 86, 30));  // from the margin up to A
  EXPECT_EQ(disposicao.Caixas[2].Area, QRect(260, 72, 60, 24));  // the rest of B's width
  EXPECT_EQ(disposicao.Caixas[3].Area, QRect(10, 40, 310, 28));   // over A, its caption and B

  TDecoracaoPagina semCampo;
  semCampo.Legendas = {{"C", "C"}};
  TDecoracaoPagina semEspaco;
  semEspaco.Legendas = {{"B", "B"}};  // 20 pixels between A and B
  TDecoracaoPagina sinalEstreito;
  sinalEstreito.Sinais = {{"+", "A", "B"}};
  TDecoracaoPagina colunasLargas;
  colunasLargas.Colunas = {{"A", {"A1", "A2"}, {120}}};
  for (const auto* decoracao : {&semCampo, &semEspaco, &sinalEstreito, &colunasLargas}) {
    EXPECT_THROW(DisporFundo(layout, 0, *decoracao), std::runtime_error);
  }
  EXPECT_THROW(DisporFundo(layout, 1, cabe), std::runtime_error);
}

TEST(GeradorDeFundos, ReportsAFileThatIsNoLayout) {
  const std::pair<const char*, const char*> casos[] = {
      {"<ui><widget class='QWidget' name='f'>", "pequeno.ui:1:"},  // cut short
      {"<ui><widget class='QWidget' name='f'/></ui>", "no page control"},
      {"<form/>", "not a .ui file"},
  };
  for (const auto& [texto, mensagem] : casos) {
    try {
      LerLayoutDeTexto(texto, QStringLiteral("pequeno.ui"));
      ADD_FAILURE() << texto;
    } catch (const std::runtime_error& erro) {
      EXPECT_NE(std::string(erro.what()).find(mensagem), std::string::npos) << erro.what();
    }
  }
  EXPECT_THROW(LerLayout(QStringLiteral("/nonexistent/TfrmTeste.ui")), std::runtime_error);
}

}  // namespace
