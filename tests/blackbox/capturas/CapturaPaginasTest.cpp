// keld-host's screenshots of the example character, one per page, probed at known places: each
// probed control shows its value where the layout puts it, and the caption that the page's
// background prints beside it is still visible, uncovered, next to it.
#include "DisposicaoFundo.h"
#include "LeitorLayout.h"
#include "LegendasFundo.h"
#include "host/ProcessoHost.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

const QString Fonte = QStringLiteral(KELD_SOURCE_DIR);

int Rodar(const std::string& comando) {
  return std::system((comando + " >/dev/null 2>&1").c_str());
}

const TLayout& Layout() {
  static const TLayout layout = LerLayout(Fonte + QStringLiteral("/src/sheet/TfrmTeste.ui"));
  return layout;
}

QImage Fundo(int pagina) {
  return QImage(Fonte + QStringLiteral("/src/sheet/fundos/pagina%1.tif").arg(pagina + 1)).convertToFormat(QImage::Format_RGB32);
}

// Page pagina's picture at twice the resolution, as a screen of pixel ratio 2 shows it.
QImage FundoDuplo(int pagina) {
  return QImage(Fonte + QStringLiteral("/src/sheet/fundos/pagina%1@2x.tif").arg(pagina + 1))
      .convertToFormat(QImage::Format_RGB32);
}

bool Perto(QRgb a, QRgb b, int Tolerancia) {
  return std::abs(qRed(a) - qRed(b)) <= Tolerancia && std::abs(qGreen(a) - qGreen(b)) <= Tolerancia &&
         std::abs(qBlue(a) - qBlue(b)) <= Tolerancia;
}

// Whether every pixel of the area is the same in both pictures, or within Tolerancia of it in
// each channel.
bool Iguais(const QImage& a, QPoint pa, const QImage& b, QPoint pb, QSize tamanho, int Tolerancia = 0) {
  for (int y = 0; y < tamanho.height(); ++y) {
    const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(pa.y() + y)) + pa.x();
    const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(pb.y() + y)) + pb.x();
    for (int x = 0; x < tamanho.width(); ++x) {
      if (!Perto(la[x], lb[x], Tolerancia)) return false;
    }
  }
  return true;
}

// Where the page's top-left corner lies in the screenshot: the picture's corner, which no
// control covers, found among the places the host's menus and tabs leave for it (at the
// screen's scale).
std::optional<QPoint> OrigemDaPagina(const QImage& captura, const QImage& fundo, double escala = 1,
                                     int Tolerancia = 0) {
  const QSize canto(40, 40);
  for (int y = 0; y + canto.height() <= std::min(captura.height(), int(300 * escala)); ++y)
    for (int x = 0; x + canto.width() <= std::min(captura.width(), int(100 * escala)); ++x)
      if (Iguais(captura, {x, y}, fundo, {0, 0}, canto, Tolerancia)) return QPoint(x, y);
  return std::nullopt;
}

const TControleLayout& Controle(int pagina, const QString& campo) {
  for (const auto& c : Layout().Paginas.at(pagina).Controles)
    if (c.Campo() == campo) return c;
  throw std::runtime_error("no control for " + campo.toStdString());
}

// The caption box of the background printed for the control bound to campo: its label or
// column head, else the heading bar of its group.
QRect Legenda(int pagina, const QString& campo) {
  const TDisposicaoFundo disposicao = DisporFundo(Layout(), pagina, DecoracaoDaPagina(pagina));
  for (bool cabecalho : {false, true})
    for (const auto& caixa : disposicao.Caixas)
      if (caixa.Campo == campo && (caixa.Estilo == TEstiloCaixa::Cabecalho) == cabecalho) return caixa.Area;
  throw std::runtime_error("no caption for " + campo.toStdString());
}

int PixelsDaCor(const QImage& imagem, const QRect& area, QColor cor) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = imagem.pixelColor(x, y);
      n += std::abs(c.red() - cor.red()) + std::abs(c.green() - cor.green()) + std::abs(c.blue() - cor.blue()) < 60;
    }
  return n;
}

struct TSonda {
  int Pagina;
  const char* Campo;
  QColor CorDoTexto;  // of the example's value in that control
};

class TCapturaPaginas : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new QTemporaryDir;
    const std::string ficha = Dir->filePath(QStringLiteral("Aelin.ficha")).toStdString();
    // As scripts/run-host does: keld-ficha makes the portrait's relative address a file:// URL.
    Construida =
        Rodar(std::string(KELD_FICHA_PATH) + " build '" KELD_SOURCE_DIR "/examples/Aelin.json' '" + ficha + "'") == 0;
    for (int p = 1; Construida && p <= 3 && std::getenv("DISPLAY"); ++p) {
      const std::string png = Dir->filePath(QStringLiteral("pagina%1.png").arg(p)).toStdString();
      const std::string argumentos = "--screenshot '" + png + "' --page " + std::to_string(p) + " '" + ficha + "'";
      Saidas[p - 1] = RodarHost("QT_QPA_PLATFORM=xcb", argumentos);
      // A shared X server can refuse a connection now and then; one more try tells that apart.
      if (Saidas[p - 1].Codigo != 0) Saidas[p - 1] = RodarHost("QT_QPA_PLATFORM=xcb", argumentos);
    }
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "screenshots need an X display";
    ASSERT_TRUE(Construida) << "keld-ficha could not build the example";
  }
  static QImage Captura(int pagina) {
    EXPECT_EQ(Saidas[pagina].Codigo, 0) << "keld-host --screenshot --page " << pagina + 1 << ": "
                                        << Saidas[pagina].Texto;
    return QImage(Dir->filePath(QStringLiteral("pagina%1.png").arg(pagina + 1))).convertToFormat(QImage::Format_RGB32);
  }
  // A page (the first unless told) at a device pixel ratio of Razao, on a private screen large
  // enough for the whole window; null when keld-host failed.
  static QImage CapturaEscalada(double Razao, int pagina = 0) {
    const QString escala = QString::number(Razao);
    const QString png = Dir->filePath(QStringLiteral("pagina%1@%2x.png").arg(pagina + 1).arg(escala));
    const std::string ficha = Dir->filePath(QStringLiteral("Aelin.ficha")).toStdString();
    Rodar("xvfb-run -a -s '-screen 0 2200x2500x24' env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=" + escala.toStdString() +
          " " + std::string(KELD_HOST_PATH) + " --screenshot '" + png.toStdString() + "' --page " +
          std::to_string(pagina + 1) + " '" + ficha + "'");
    return QImage(png).convertToFormat(QImage::Format_RGB32);
  }

  static inline QTemporaryDir* Dir = nullptr;
  static inline bool Construida = false;
  static inline TSaidaHost Saidas[3];
};

TEST_F(TCapturaPaginas, EachPageShowsItsControlsBesideTheirCaptions) {
  const TSonda sondas[] = {
      {0, "Nome", QColor(0, 128, 0)},        {0, "Experiência", QColor(0, 128, 0)},
      {0, "Mão Direita", QColor(255, 0, 0)}, {1, "Magia", QColor(0, 0, 255)},
      {1, "Tech Points Total", QColor(0, 128, 0)}, {1, "Status Duração", QColor(0, 0, 255)},
      {2, "Ítem 1", QColor(255, 0, 0)},      {2, "Equipamento 1", QColor(0, 128, 0)},
  };
  QImage capturas[3];
  std::optional<QPoint> origens[3];
  for (int p = 0; p < 3; ++p) {
    capturas[p] = Captura(p);
    ASSERT_FALSE(capturas[p].isNull()) << "page " << p + 1;
    origens[p] = OrigemDaPagina(capturas[p], Fundo(p));
    ASSERT_TRUE(origens[p]) << "page " << p + 1 << "'s background is not in its screenshot";
  }
  for (const TSonda& s : sondas) {
    const QString campo = QString::fromUtf8(s.Campo);
    const QImage& captura = capturas[s.Pagina];
    const QPoint origem = *origens[s.Pagina];
    const QRect legenda = Legenda(s.Pagina, campo);
    EXPECT_TRUE(Iguais(captura, origem + legenda.topLeft(), Fundo(s.Pagina), legenda.topLeft(), legenda.size()))
        << s.Campo << ": its caption is covered or missing";
    const QRect caixa = Controle(s.Pagina, campo).Limites.translated(origem);
    EXPECT_GT(PixelsDaCor(captura, caixa.adjusted(2, 2, -2, -2), s.CorDoTexto), 15) << s.Campo << ": no value shown";
    EXPECT_FALSE(Iguais(captura, caixa.topLeft(), Fundo(s.Pagina), caixa.topLeft() - origem, caixa.size()))
        << s.Campo << ": no control over the background";
  }
}

TEST_F(TCapturaPaginas, DotRowsShowTheirValueOnTheFirstPage) {
  const QImage captura = Captura(0);
  const auto origem = OrigemDaPagina(captura, Fundo(0));
  ASSERT_TRUE(origem);
  // "Bolinhas" holds 3 in the example: dots 1 to 3 filled, 4 and 5 hollow. A dot is 20
  // pixels wide in a 123-pixel row of five (24-pixel zones), in the band 17 to 37 below the top.
  const QRect linha = Controle(0, QStringLiteral("Bolinhas")).Limites.translated(*origem);
  for (int dot = 0; dot < 5; ++dot) {
    const QPoint centro = linha.topLeft() + QPoint(dot * 24 + 10, 27);
    const bool cheio = qGray(captura.pixel(centro)) < 40;
    EXPECT_EQ(cheio, dot < 3) << "dot " << dot + 1;
  }
}

TEST_F(TCapturaPaginas, ThePortraitShowsThePictureShippedWithTheExample) {
  const QImage captura = Captura(0);
  const auto origem = OrigemDaPagina(captura, Fundo(0));
  ASSERT_TRUE(origem);
  // The 240 x 240 portrait is centred, unscaled, in its 344 x 247 frame.
  const QRect quadro = Controle(0, QStringLiteral("Foto")).Limites.translated(*origem);
  const QPoint canto = quadro.topLeft() + QPoint((quadro.width() - 240) / 2, (quadro.height() - 240) / 2);
  EXPECT_GT(PixelsDaCor(captura, QRect(canto + QPoint(110, 97), QSize(20, 20)), QColor(233, 196, 160)), 300)
      << "no face in the middle of the portrait";
  EXPECT_GT(PixelsDaCor(captura, QRect(canto + QPoint(177, 43), QSize(10, 10)), QColor(250, 236, 180)), 80)
      << "no moon at the portrait's top right";
}

// The README's screenshots (docs/pagina1..3.png) are what keld-host shows at a device pixel ratio
// of 1: each page, its controls and the example's values on it, pixel for pixel. The host's own
// menus and tabs around the page are not compared.
TEST_F(TCapturaPaginas, At1xEachPageIsPixelForPixelTheOneTheReadmeShows) {
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const QImage captura = CapturaEscalada(1, p);
    const QImage readme =
        QImage(Fonte + QStringLiteral("/docs/pagina%1.png").arg(p + 1)).convertToFormat(QImage::Format_RGB32);
    const auto origem = OrigemDaPagina(captura, Fundo(p));
    const auto origemReadme = OrigemDaPagina(readme, Fundo(p));
    ASSERT_TRUE(origem && origemReadme);
    EXPECT_TRUE(Iguais(captura, *origem, readme, *origemReadme, Fundo(p).size()))
        << "the page differs from docs/pagina" << p + 1 << ".png; when that is meant, take it again with "
        << "keld-host --screenshot docs/pagina" << p + 1 << ".png --page " << p + 1 << " build/examples/Aelin.ficha";
  }
}

// How many pixels of R differ from the one to their right where that one starts a pair (x odd):
// a picture enlarged from half the resolution repeats every pixel, and has none.
int DetalhesFinos(const QImage& imagem, const QRect& R) {
  int n = 0;
  for (int y = R.top(); y <= R.bottom(); ++y)
    for (int x = R.left() | 1; x < R.right(); x += 2) n += imagem.pixel(x, y) != imagem.pixel(x + 1, y);
  return n;
}

// Pixels of R that are neither black nor what the page's picture has there (within Tolerancia):
// a dot's soft rim.
int PixelsDeBorda(const QImage& captura, const QRect& R, const QImage& fundo, QPoint origem, int Tolerancia = 0) {
  int n = 0;
  for (int y = R.top(); y <= R.bottom(); ++y)
    for (int x = R.left(); x <= R.right(); ++x) {
      const QRgb p = captura.pixel(x, y);
      n += qGray(p) > 30 && !Perto(p, fundo.pixel(QPoint(x, y) - origem), Tolerancia);
    }
  return n;
}

// At a device pixel ratio of 2 the captions are the page's picture at twice the resolution, pixel
// for pixel, with detail a 1x picture enlarged cannot have, and the dots have soft rims; at 1x the
// dots have none.
TEST_F(TCapturaPaginas, AtAPixelRatioOf2CaptionsAreSharpAndDotsSmooth) {
  const QImage captura = CapturaEscalada(2);
  ASSERT_FALSE(captura.isNull()) << "keld-host --screenshot at QT_SCALE_FACTOR=2 failed";
  const QImage fundo = FundoDuplo(0);
  ASSERT_EQ(fundo.size(), QSize(1994, 2080));
  const auto origem = OrigemDaPagina(captura, fundo, 2);
  ASSERT_TRUE(origem) << "the picture at twice the resolution is not in the screenshot";
  for (const char* campo : {"Nome", "Raça", "Experiência", "Mão Direita", "Bolinhas"}) {
    const QRect legenda = Legenda(0, QString::fromUtf8(campo));
    const QRect dupla(legenda.topLeft() * 2, legenda.size() * 2);
    EXPECT_TRUE(Iguais(captura, *origem + dupla.topLeft(), fundo, dupla.topLeft(), dupla.size())) << campo;
    EXPECT_GT(DetalhesFinos(captura, dupla.translated(*origem)), 20) << campo << ": enlarged from 1x";
  }
  // The first dot of "Bolinhas" (filled): 40 device pixels wide at 2 x (top + 17).
  const QRect linha = Controle(0, QStringLiteral("Bolinhas")).Limites;
  const QRect ponto((linha.left() + 2) * 2, (linha.top() + 17) * 2, 40, 40);
  EXPECT_GT(PixelsDeBorda(captura, ponto.translated(*origem), fundo, *origem), 20) << "a jagged dot";
  const QImage simples = Captura(0);
  const auto origemSimples = OrigemDaPagina(simples, Fundo(0));
  ASSERT_TRUE(origemSimples);
  const QRect pontoSimples(linha.left() + 2, linha.top() + 17, 20, 20);
  EXPECT_EQ(PixelsDeBorda(simples, pontoSimples.translated(*origemSimples), Fundo(0), *origemSimples), 0)
      << "at 1x a dot stays as the platform draws it";
}

// The mean difference, in levels of grey, between R of the screenshot (from the page's origin)
// and R of a picture of the page.
double Distancia(const QImage& captura, QPoint origem, const QImage& fundo, const QRect& R) {
  double soma = 0;
  for (int y = R.top(); y <= R.bottom(); ++y)
    for (int x = R.left(); x <= R.right(); ++x)
      soma += std::abs(qGray(captura.pixel(origem + QPoint(x, y))) - qGray(fundo.pixel(x, y)));
  return soma / (R.width() * R.height());
}

// At a device pixel ratio of 1.5 the captions are the page's picture at twice the resolution
// averaged down: within a level of it on average (Qt's averaging here, ours in the view), and
// several from the 1x picture enlarged, whose edges are soft. The dots have soft rims there too.
TEST_F(TCapturaPaginas, AtAPixelRatioOf1Point5CaptionsComeFromTheFinerPicture) {
  const QImage captura = CapturaEscalada(1.5);
  ASSERT_FALSE(captura.isNull()) << "keld-host --screenshot at QT_SCALE_FACTOR=1.5 failed";
  const QSize tamanho(1496, 1560);  // 997 x 1040 at 1.5
  const QImage fina = FundoDuplo(0).scaled(tamanho, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage ampliada = Fundo(0).scaled(tamanho, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const auto origem = OrigemDaPagina(captura, fina, 1.5, 8);
  ASSERT_TRUE(origem) << "the page's picture is not in the screenshot";
  for (const char* campo : {"Nome", "Raça", "Experiência", "Mão Direita", "Bolinhas"}) {
    const QRect legenda = Legenda(0, QString::fromUtf8(campo));
    const QRect R(legenda.topLeft() * 1.5 + QPoint(1, 1), legenda.size() * 1.5 - QSize(2, 2));
    const double daFina = Distancia(captura, *origem, fina, R);
    const double daAmpliada = Distancia(captura, *origem, ampliada, R);
    EXPECT_LT(daFina, 1.0) << campo;
    EXPECT_GT(daAmpliada, 3.0) << campo << ": enlarged from 1x";
  }
  const QRect linha = Controle(0, QStringLiteral("Bolinhas")).Limites;
  const QRect ponto((linha.left() + 2) * 3 / 2, (linha.top() + 17) * 3 / 2, 30, 30);
  EXPECT_GT(PixelsDeBorda(captura, ponto.translated(*origem), fina, *origem, 24), 15) << "a jagged dot";
}

TEST_F(TCapturaPaginas, APageTheViewLacksIsRefusedWithItsCount) {
  const std::string png = Dir->filePath(QStringLiteral("nenhuma.png")).toStdString();
  const TSaidaHost saida = RodarHost("QT_QPA_PLATFORM=xcb", "--screenshot '" + png + "' --page 4");
  EXPECT_EQ(saida.Codigo, 1) << saida.Texto;
  EXPECT_NE(saida.Texto.find("não tem a página 4 (tem 3)"), std::string::npos) << saida.Texto;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(png)));
}

}  // namespace
