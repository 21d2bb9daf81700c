// Shared URL pictures against the local HTTP server: sharing and the registry, size limits, the
// download states, decoding, renditions, placement, the progress bar and the status texts. What
// is drawn is checked pixel by pixel on a magenta bitmap, so that anything painted, or left
// unpainted, shows.
#include "common/EsperaDownloads.h"
#include "common/ImagensTeste.h"
#include "common/ImpressaoQt.h"
#include "common/ServidorHTTPLocal.h"
#include "pictures/KELDUrlPicture.h"
#include "platform/gui/Imaging.h"
#include "platform/qt/gui/GraphicsQt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <memory>

namespace {

constexpr QRgb kFundo = 0xFF00FF;  // what DesenharEm leaves untouched
constexpr QRgb kAzul = 0x2050C0;
constexpr QRgb kVermelho = 0xE02010;
constexpr QRgb kPreto = 0x000000;
constexpr QRgb kBranco = 0xFFFFFF;
constexpr QRgb kVerde = 0x008000;

const QString kDimensoesInvalidas = QString::fromUtf8("Dimensões inválidas");

class TAmbienteImagens : public ::testing::Environment {
public:
  void SetUp() override { RegisterImageFormats(); }
  void TearDown() override { UnregisterImageFormats(); }
};

[[maybe_unused]] ::testing::Environment* const Ambiente = ::testing::AddGlobalTestEnvironment(new TAmbienteImagens);

// Counts a front object's events.
class TOuvinte : public TObject {
public:
  explicit TOuvinte(TURLPicture& Frente) {
    Frente.SetOnChange(TNotifyEvent(this, &TOuvinte::Mudou));
    Frente.SetOnPictureLoadedChange(TNotifyEvent(this, &TOuvinte::Trocou));
  }
  int Mudancas = 0;
  int Trocas = 0;
  std::function<void()> AoMudar;

private:
  void Mudou(TObject*) {
    ++Mudancas;
    if (AoMudar) AoMudar();
  }
  void Trocou(TObject*) { ++Trocas; }
};

// An inner picture whose download reports a test can make up.
class TInnerControlado : public TInnerUrlPicture {
public:
  using TInnerUrlPicture::URLGetterDados;
  using TInnerUrlPicture::URLGetterInicio;
  using TInnerUrlPicture::URLGetterProgresso;
};

QImage Desenhar(TURLPicture& Frente, int Largura, int Altura, const TRect& Regiao, bool Stretch, bool Center,
                bool Proporcional, bool BoaQualidade = true) {
  TBitmap alvo(Largura, Altura);
  alvo.Canvas()->Brush()->SetColor(kFundo);
  alvo.Canvas()->FillRect(Rect(0, 0, Largura, Altura));
  Frente.DesenharEm(alvo.Canvas(), Regiao, Stretch, Center, Proporcional, BoaQualidade);
  return BitmapToQImage(alvo).copy();
}

bool SoFundo(const QImage& Imagem) {
  return ContarCor(Imagem, kFundo, Imagem.rect()) == Imagem.width() * Imagem.height();
}

// The status text: the region in white but for its last column and row, dark glyphs in a band
// around its middle, nothing drawn outside it.
void EsperarTextoDeStatus(const QImage& Imagem, const QRect& Regiao) {
  const QRect fundo(Regiao.topLeft(), Regiao.size() - QSize(1, 1));
  int escuros = 0;
  int claros = 0;
  for (int y = fundo.top(); y <= fundo.bottom(); ++y)
    for (int x = fundo.left(); x <= fundo.right(); ++x) {
      const QRgb p = Imagem.pixel(x, y);
      escuros += qGray(p) < 96;
      claros += (p & 0xFFFFFF) == kBranco;
      ASSERT_NE(p & 0xFFFFFF, kFundo) << "unpainted at " << x << "," << y;
    }
  EXPECT_GT(escuros, 20);
  EXPECT_GT(claros, fundo.width() * fundo.height() / 2);
  const QRect tinta = CaixaDaCor(Imagem, kPreto, 90);
  EXPECT_TRUE(fundo.contains(tinta)) << "text outside the region";
  EXPECT_LT(qAbs(tinta.center().y() - fundo.center().y()), 4) << "text not centred vertically";
  EXPECT_EQ(ContarCor(Imagem, kFundo, QRect(Regiao.right(), Regiao.top(), 1, Regiao.height())), Regiao.height());
  EXPECT_EQ(ContarCor(Imagem, kFundo, QRect(Regiao.left(), Regiao.bottom(), Regiao.width(), 1)), Regiao.width());
}

class FotosURL : public ::testing::Test {
protected:
  void TearDown() override {
    for (const auto& portao : FPortoes) portao->Abrir();
    EXPECT_EQ(InnerPictures(), nullptr) << "an inner picture outlived its front objects";
  }

  QString Servir(const QByteArray& Caminho, const QByteArray& Corpo, TRespostaTeste Resposta = {}) {
    Resposta.Corpo = Corpo;
    Servidor.Definir(Caminho, Resposta);
    return Servidor.URL(QString::fromLatin1(Caminho));
  }

  QString ServirImagem(const QByteArray& Caminho, const QImage& Imagem, const char* Formato = "png") {
    return Servir(Caminho, Codificar(Imagem, Formato));
  }

  // An answer held back until the test ends.
  QString ServirRetido(const QByteArray& Caminho) {
    TRespostaTeste resposta;
    resposta.Portao = FPortoes.emplace_back(std::make_shared<TPortao>());
    return Servir(Caminho, Codificar(ImagemSolida(8, 8, kAzul), "png"), resposta);
  }

  static bool EsperarCarregada(const TURLPicture& Frente) {
    const bool ok = ProcessarAte([&] { return Frente.PictureLoaded(); });
    EsperarDownloads();
    return ok;
  }

  // Until the picture is shown or the download has ended in a status of its own.
  static bool EsperarFim(const TURLPicture& Frente) {
    const bool ok = ProcessarAte([&] {
      return Frente.PictureLoaded() ||
             (Frente.Inner() && !Frente.Downloading() && !Frente.Inner()->TextoStatus().StartsWith(u"Carregando"));
    });
    EsperarDownloads();
    return ok;
  }

  TServidorHTTPLocal Servidor;
  std::vector<std::shared_ptr<TPortao>> FPortoes;
};

// ---------------------------------------------------------------------------------------------
// Sharing and the registry

TEST_F(FotosURL, TwoFrontObjectsShareOneDownloadOneBitmapAndOneRendition) {
  const QString url = ServirImagem("/retrato.png", ImagemSolida(40, 30, kAzul));
  auto a = std::make_unique<TURLPicture>();
  auto b = std::make_unique<TURLPicture>();
  TOuvinte oa(*a);
  TOuvinte ob(*b);
  a->OtimizarDesenhoPara(20, 20, true, false, false);
  b->OtimizarDesenhoPara(20, 20, true, false, false);
  a->SetURL(url);
  b->SetURL(url);
  ASSERT_NE(a->Inner(), nullptr);
  ASSERT_EQ(a->Inner(), b->Inner());
  EXPECT_EQ(a->Inner()->CountReferencia(), 2);
  ASSERT_TRUE(EsperarCarregada(*a));

  EXPECT_EQ(Servidor.PedidosPara("/retrato.png"), 1);
  EXPECT_TRUE(b->PictureLoaded());
  EXPECT_EQ(a->Picture(), b->Picture());
  EXPECT_EQ(oa.Mudancas, ob.Mudancas);  // both heard every change of the shared picture
  EXPECT_GT(ob.Mudancas, 2);
  ASSERT_EQ(a->Inner()->PicturesDesejados().size(), 1u);
  EXPECT_EQ(a->Inner()->PicturesDesejados()[0]->ContadorReferencia(), 2);

  a.reset();
  ASSERT_EQ(b->Inner()->PicturesDesejados().size(), 1u);
  EXPECT_EQ(b->Inner()->PicturesDesejados()[0]->ContadorReferencia(), 1);
  const QImage imagem = Desenhar(*b, 40, 30, Rect(0, 0, 40, 30), false, false, false);
  EXPECT_EQ(CaixaDaCor(imagem, kAzul), QRect(0, 3, 20, 15));  // 20 x 15, centred in the announced 20 x 20
  b.reset();
  EXPECT_EQ(InnerPictures(), nullptr);

  TURLPicture c;
  c.SetURL(url);
  ASSERT_TRUE(EsperarCarregada(c));
  EXPECT_EQ(Servidor.PedidosPara("/retrato.png"), 2);
}

TEST_F(FotosURL, UrlsThatDifferOnlyInLetterCaseAreDifferentPictures) {
  TURLPicture a;
  TURLPicture b;
  a.SetURL(ServirImagem("/Foto.png", ImagemSolida(4, 4, kAzul)));
  b.SetURL(ServirImagem("/foto.png", ImagemSolida(4, 4, kVermelho)));
  EXPECT_NE(a.Inner(), b.Inner());
  EXPECT_EQ(LocalizarInnerPicture(Servidor.URL(QStringLiteral("/FOTO.png"))), nullptr);
  ASSERT_TRUE(EsperarCarregada(a));
  ASSERT_TRUE(EsperarCarregada(b));
  EXPECT_EQ(Servidor.PedidosPara("/Foto.png"), 1);
  EXPECT_EQ(Servidor.PedidosPara("/foto.png"), 1);
  EXPECT_EQ(CaixaDaCor(Desenhar(b, 4, 4, Rect(0, 0, 4, 4), false, false, false), kVermelho), QRect(0, 0, 4, 4));
}

TEST_F(FotosURL, SizeLimitsDecideWhichInnerPictureIsShared) {
  const QString url = ServirRetido("/limite.png");
  struct TCaso {
    int Primeiro;
    int Segundo;
    bool Compartilha;
  };
  const TCaso casos[] = {{0, 0, true},       {0, 1000, false},    {1000, 0, false},
                         {1000, 2000, true}, {1000, 500, false},  {1000, 1000, true}};
  for (const TCaso& caso : casos) {
    TURLPicture a;
    a.SetMaxBytes(caso.Primeiro);
    a.SetURL(url);
    TURLPicture b;
    b.SetMaxBytes(caso.Segundo);
    b.SetURL(url);
    EXPECT_EQ(a.Inner() == b.Inner(), caso.Compartilha) << caso.Primeiro << " then " << caso.Segundo;
    EXPECT_EQ(b.Inner()->MaxBytes(), caso.Compartilha ? caso.Primeiro : caso.Segundo);
  }

  // Only the first inner picture of a URL is considered, even when a later one would do.
  TURLPicture semLimite;
  semLimite.SetURL(url);
  TURLPicture mil;
  mil.SetMaxBytes(1000);
  mil.SetURL(url);
  TURLPicture doisMil;
  doisMil.SetMaxBytes(2000);
  doisMil.SetURL(url);
  EXPECT_NE(doisMil.Inner(), mil.Inner());
  EXPECT_NE(doisMil.Inner(), semLimite.Inner());
  EXPECT_EQ(InnerPictures()->size(), 3u);
}

TEST_F(FotosURL, EmptyUrlDrawsNothingAndReportsTheChange) {
  TURLPicture f;
  EXPECT_TRUE(SoFundo(Desenhar(f, 30, 30, Rect(0, 0, 30, 30), false, true, false)));  // never had a URL
  TOuvinte ouvinte(f);
  f.SetURL(ServirImagem("/vai.png", ImagemSolida(30, 30, kAzul)));
  ASSERT_TRUE(EsperarCarregada(f));
  const int mudancas = ouvinte.Mudancas;
  const int trocas = ouvinte.Trocas;
  EXPECT_GE(trocas, 1);

  f.SetURL(QString());
  EXPECT_EQ(ouvinte.Mudancas, mudancas + 1);
  EXPECT_EQ(ouvinte.Trocas, trocas + 1);
  EXPECT_EQ(f.Inner(), nullptr);
  EXPECT_FALSE(f.PictureLoaded());
  EXPECT_EQ(f.Picture(), nullptr);
  EXPECT_TRUE(SoFundo(Desenhar(f, 30, 30, Rect(0, 0, 30, 30), false, true, false)));
  EXPECT_EQ(InnerPictures(), nullptr);
}

TEST_F(FotosURL, AUrlChangeWhileDownloadingCancelsTheDownloadWithoutLeaks) {
  TURLPicture f;
  f.SetURL(ServirRetido("/lenta.png"));
  TInnerUrlPicture* primeira = f.Inner();
  ASSERT_TRUE(f.Downloading());
  ASSERT_TRUE(ProcessarAte([&] { return Servidor.PedidosPara("/lenta.png") == 1; }));

  f.SetURL(ServirImagem("/rapida.png", ImagemSolida(10, 10, kVermelho)));
  EXPECT_NE(f.Inner(), primeira);
  ASSERT_EQ(InnerPictures()->size(), 1u);
  ASSERT_TRUE(EsperarCarregada(f));
  ASSERT_TRUE(EsperarDownloads());  // the held transfer stopped: no worker is left behind
  EXPECT_EQ(EstadoDownloads().WorkersEmExecucao, 0);
  EXPECT_EQ(CaixaDaCor(Desenhar(f, 10, 10, Rect(0, 0, 10, 10), false, false, false), kVermelho), QRect(0, 0, 10, 10));
}

// A control's handler may free front objects, its own included, while the shared picture tells
// its subscribers that it has decoded the file; the last holder may free the shared picture so.
TEST_F(FotosURL, HandlersMayFreeFrontObjectsDuringANotification) {
  const QString url = ServirImagem("/livre.png", ImagemSolida(6, 6, kAzul));
  auto a = std::make_unique<TURLPicture>();
  auto b = std::make_unique<TURLPicture>();
  auto c = std::make_unique<TURLPicture>();
  TOuvinte ob(*b);
  TOuvinte oa(*a);
  ob.AoMudar = [&] {
    if (b->PictureLoaded()) b.reset();
  };
  oa.AoMudar = [&] {
    if (a->PictureLoaded()) c.reset();
  };
  b->SetURL(url);
  a->SetURL(url);
  c->SetURL(url);
  ASSERT_TRUE(EsperarCarregada(*a));
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(a->Inner()->CountReferencia(), 1);

  auto ultima = std::make_unique<TURLPicture>();
  TOuvinte ou(*ultima);
  ou.AoMudar = [&] {
    if (ultima->PictureLoaded()) ultima.reset();
  };
  ultima->SetURL(ServirImagem("/ultima.png", ImagemSolida(6, 6, kVermelho)));
  ASSERT_TRUE(ProcessarAte([&] { return ultima == nullptr; }));
  EsperarDownloads();
  EXPECT_EQ(InnerPictures()->size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Sizes and renditions

TEST_F(FotosURL, InvalidSizesAreRefusedAndZeroByZeroWithdrawsTheRequest) {
  TURLPicture f;
  f.SetURL(ServirRetido("/tamanho.png"));
  f.OtimizarDesenhoPara(50, 40, true, false, false);
  ASSERT_EQ(f.Inner()->PicturesDesejados().size(), 1u);

  const std::pair<int, int> invalidos[] = {{0, 50}, {50, 0}, {-1, 5}, {5, -1}, {-3, -3}};
  for (const auto& [largura, altura] : invalidos) {
    try {
      f.OtimizarDesenhoPara(largura, altura, true, false, false);
      ADD_FAILURE() << largura << " x " << altura << " was accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), kDimensoesInvalidas);
    }
    EXPECT_EQ(f.TamanhoDesejado(), Point(50, 40));
    ASSERT_EQ(f.Inner()->PicturesDesejados().size(), 1u);
  }

  f.OtimizarDesenhoPara(0, 0, true, false, false);
  EXPECT_EQ(f.TamanhoDesejado(), Point(0, 0));
  EXPECT_TRUE(f.Inner()->PicturesDesejados().empty());
}

// A 400 x 100 picture for a control that announced 200 x 200 is a 200 x 50 rendition, centred in
// the announced size at the region's corner, whatever the flags; the caller's region size and
// flags do not matter then.
TEST_F(FotosURL, AnAnnouncedSizeIsDrawnFromACentredRendition) {
  const QString url = ServirImagem("/largo.png", ImagemSolida(400, 100, kAzul));
  for (const bool stretch : {false, true}) {
    TURLPicture f;
    f.OtimizarDesenhoPara(200, 200, true, stretch, false);
    f.SetURL(url);
    ASSERT_TRUE(EsperarCarregada(f));
    const TInnerDesejadoPicture* desejado = f.Inner()->LocalizarDesejado(200, 200, true, stretch, false);
    ASSERT_NE(desejado, nullptr);
    EXPECT_TRUE(desejado->PictureCarregado());
    EXPECT_EQ(desejado->Picture()->Width(), 200);
    EXPECT_EQ(desejado->Picture()->Height(), 50);

    const QImage imagem = Desenhar(f, 230, 230, Rect(10, 20, 400, 400), true, false, true);
    EXPECT_EQ(CaixaDaCor(imagem, kAzul, 0), QRect(10, 20 + 75, 200, 50)) << "stretch " << stretch;
    EXPECT_EQ(ContarCor(imagem, kFundo, imagem.rect()), 230 * 230 - 200 * 50);
  }

  // Without an announcement, Stretch alone fills the region.
  TURLPicture g;
  g.SetURL(url);
  ASSERT_TRUE(EsperarCarregada(g));
  EXPECT_EQ(CaixaDaCor(Desenhar(g, 200, 200, Rect(0, 0, 200, 200), true, false, false), kAzul), QRect(0, 0, 200, 200));
}

// For a screen of a higher pixel ratio the rendition holds the device's pixels: the same fitted
// size times the ratio, made from the picture itself, and a canvas of that ratio lays it one to
// one, centred as before; each ratio has a rendition of its own.
TEST_F(FotosURL, OnAFinerScreenTheRenditionHoldsTheDevicesPixels) {
  QImage listrada(400, 100, QImage::Format_RGB32);
  for (int x = 0; x < 400; ++x)
    for (int y = 0; y < 100; ++y) listrada.setPixel(x, y, x % 2 ? kAzul : kVermelho);  // 1-pixel stripes
  const QString url = ServirImagem("/listrada.png", listrada);
  TURLPicture simples, fina;
  fina.SetEscalaDesenho(2);
  for (TURLPicture* f : {&simples, &fina}) {
    f->OtimizarDesenhoPara(200, 200, true, false, false);
    f->SetURL(url);
  }
  ASSERT_TRUE(EsperarCarregada(fina));
  EXPECT_EQ(simples.Inner(), fina.Inner());
  ASSERT_EQ(fina.Inner()->PicturesDesejados().size(), 2u);
  const TInnerDesejadoPicture* desejado = fina.Inner()->LocalizarDesejado(200, 200, true, false, false, 2);
  ASSERT_NE(desejado, nullptr);
  EXPECT_EQ(desejado->Picture()->Width(), 400) << "200 x 50 at twice the pixels";
  EXPECT_EQ(desejado->Picture()->Height(), 100);
  EXPECT_EQ(QImage(BitmapToQImage(*desejado->Picture()->Bitmap())).copy(0, 40, 4, 1), listrada.copy(0, 40, 4, 1))
      << "the picture's own pixels, not the 1x rendition's averages";

  QImage tela(460, 460, QImage::Format_RGB32);
  tela.fill(kFundo);
  tela.setDevicePixelRatio(2);
  {
    QPainter pintor(&tela);
    TQtCanvasPeer superficie(pintor);
    TCanvas canvas;
    canvas.SetPeer(&superficie);
    fina.DesenharEm(&canvas, Rect(10, 20, 400, 400), false, true, false, true);
  }
  EXPECT_EQ(CaixaDaCor(tela, kAzul, 0) | CaixaDaCor(tela, kVermelho, 0), QRect(20, 40 + 150, 400, 100));
  EXPECT_EQ(tela.copy(20, 190, 400, 100).convertToFormat(QImage::Format_RGB32), listrada);

  fina.SetEscalaDesenho(1);  // back on a plain screen: its rendition goes, the shared one stays
  EXPECT_EQ(fina.Inner()->PicturesDesejados().size(), 1u);
  EXPECT_EQ(fina.Inner()->PicturesDesejados().front()->ContadorReferencia(), 2);
}

TEST_F(FotosURL, PlacementFollowsStretchCenterAndProporcional) {
  const QString largo = ServirImagem("/100x50.png", ImagemSolida(100, 50, kAzul));
  const QString quadrado = ServirImagem("/50x50.png", ImagemSolida(50, 50, kAzul));
  const QString alto = ServirImagem("/50x100.png", ImagemSolida(50, 100, kAzul));
  struct TCaso {
    const QString& URL;
    bool Stretch, Center, Proporcional, BoaQualidade;
    QRect Esperado;  // in a 140 x 120 bitmap, region (10, 20) to (70, 80)
  };
  const TCaso casos[] = {
      {largo, false, true, true, true, QRect(10, 35, 60, 30)},
      {largo, false, false, true, true, QRect(10, 20, 60, 30)},
      {largo, true, true, true, false, QRect(10, 35, 60, 30)},
      {largo, false, false, false, true, QRect(10, 20, 100, 50)},   // natural size, past the region
      {largo, false, true, false, true, QRect(0, 25, 90, 50)},      // centred natural size, clipped at 0
      {largo, true, false, false, true, QRect(10, 20, 60, 60)},
      {largo, true, false, false, false, QRect(10, 20, 60, 60)},
      {quadrado, false, true, true, true, QRect(15, 25, 50, 50)},   // never enlarged without Stretch
      {quadrado, true, true, true, true, QRect(10, 20, 60, 60)},
      {quadrado, false, false, false, false, QRect(10, 20, 50, 50)},
      {alto, false, true, true, true, QRect(25, 20, 30, 60)},
  };
  std::vector<std::unique_ptr<TURLPicture>> frentes;
  for (const QString* url : {&largo, &quadrado, &alto}) {
    frentes.push_back(std::make_unique<TURLPicture>());
    frentes.back()->SetURL(*url);
    ASSERT_TRUE(EsperarCarregada(*frentes.back()));
  }
  for (const TCaso& caso : casos) {
    TURLPicture f;
    f.SetURL(caso.URL);
    ASSERT_TRUE(f.PictureLoaded());
    const QImage imagem =
        Desenhar(f, 140, 120, Rect(10, 20, 70, 80), caso.Stretch, caso.Center, caso.Proporcional, caso.BoaQualidade);
    const QRect caixa = CaixaDaCor(imagem, kAzul);
    EXPECT_EQ(caixa, caso.Esperado) << caso.URL.toStdString() << " stretch " << caso.Stretch << " center "
                                    << caso.Center << " proporcional " << caso.Proporcional;
    EXPECT_EQ(ContarCor(imagem, kFundo, imagem.rect()), 140 * 120 - caixa.width() * caixa.height());
  }
}

// ---------------------------------------------------------------------------------------------
// Download states as drawn

// The bar is Nearest(0.75 W) wide, its fill Nearest(width x percent / 100), halves to even.
TEST_F(FotosURL, ProgressBarFillsTheNearestNumberOfColumns) {
  struct TCaso {
    int Largura;
    int Total;
    int Recebidos;  // 0: the answer is held, the download has just started
    int BarraEsperada;
    int PreenchidaEsperada;
  };
  const TCaso casos[] = {
      {200, 200, 0, 150, 0},    // 0 %: outline only
      {200, 200, 100, 150, 75}, // 50 %: columns X0 + 1 to X0 + 74
      {200, 150, 1, 150, 1},    // F = 1: nothing filled
      {208, 800, 300, 156, 58}, // 58.5 goes to 58
      {206, 800, 100, 154, 19}, // 154.5 goes to 154
  };
  int n = 0;
  for (const TCaso& caso : casos) {
    const QByteArray caminho = "/progresso" + QByteArray::number(++n) + ".png";
    TRespostaTeste resposta;
    resposta.TamanhoPedaco = caso.Recebidos;
    resposta.NuncaTerminar = true;
    if (caso.Recebidos == 0) resposta.Portao = FPortoes.emplace_back(std::make_shared<TPortao>());
    TURLPicture f;
    f.SetURL(Servir(caminho, QByteArray(caso.Total, 'x'), resposta));
    const double percentual = double(caso.Recebidos) / double(caso.Total) * 100.0;
    ASSERT_TRUE(ProcessarAte([&] { return f.Downloading() && f.PictureLoadProgresso() == percentual; }))
        << caminho.constData();

    const int w = caso.Largura;
    const QImage imagem = Desenhar(f, w, 60, Rect(0, 0, w, 60), false, true, false);
    const int bw = caso.BarraEsperada;
    const int x0 = w / 2 - bw / 2;
    QImage esperada(w, 60, QImage::Format_RGB32);
    esperada.fill(kFundo);
    for (int x = x0; x < x0 + bw; ++x) esperada.setPixel(x, 20, kPreto), esperada.setPixel(x, 39, kPreto);
    for (int y = 20; y < 40; ++y) esperada.setPixel(x0, y, kPreto), esperada.setPixel(x0 + bw - 1, y, kPreto);
    for (int x = x0 + 1; x <= x0 + caso.PreenchidaEsperada - 1; ++x)
      for (int y = 21; y < 39; ++y) esperada.setPixel(x, y, kVerde);
    EXPECT_EQ(imagem.convertToFormat(QImage::Format_RGB32), esperada) << caminho.constData();
  }
}

// A server that sends more than it announced makes the fill run past the outline, up to the
// region's right edge and no further; absurd counts change nothing else.
TEST(ProgressoAlemDoAnunciado, FillRunsPastTheOutlineButStaysInsideTheRegion) {
  auto* inner = Construct<TInnerControlado>();
  inner->URLGetterInicio(nullptr);
  for (const auto& [posicao, maximo] : {std::pair{300, 200}, std::pair{std::numeric_limits<std::int32_t>::max(), 1}}) {
    inner->URLGetterProgresso(posicao, maximo);
    TBitmap alvo(230, 60);
    alvo.Canvas()->Brush()->SetColor(kFundo);
    alvo.Canvas()->FillRect(Rect(0, 0, 230, 60));
    inner->DesenharEm(alvo.Canvas(), Rect(0, 0, 200, 60), false, true, false, true);
    const QImage imagem = BitmapToQImage(alvo);
    EXPECT_EQ(CaixaDaCor(imagem, kVerde, 0), QRect(26, 21, 200 - 26, 18)) << posicao << "/" << maximo;
    EXPECT_EQ(ContarCor(imagem, kFundo, QRect(200, 0, 30, 60)), 30 * 60);
  }
  inner->Free();
}

// The file is sent ahead of progress reports posted before it. A late report leaves a decoded
// or failed picture as it is, unless it announces a size above the limit: then the picture is
// dropped and the download stopped.
TEST(RelatoriosAtrasados, ChangeNothingButStillEnforceTheSizeLimit) {
  QTemporaryDir pasta;
  const QString boa = pasta.filePath(QStringLiteral("boa.png"));
  const QString ruim = pasta.filePath(QStringLiteral("ruim.png"));
  for (const auto& [caminho, bytes] : {std::pair{boa, Codificar(ImagemSolida(4, 4, kAzul), "png")},
                                       std::pair{ruim, QByteArray("not a picture")}}) {
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(bytes);
  }
  auto* inner = Construct<TInnerControlado>();
  inner->URLGetterInicio(nullptr);
  inner->URLGetterDados(ruim);
  inner->URLGetterProgresso(10, 100);
  EXPECT_EQ(inner->TextoStatus(), QStringLiteral("Erro ao carregar imagem"));
  EXPECT_FALSE(inner->Downloading());

  inner->SetMaxBytes(1000);
  inner->URLGetterInicio(nullptr);
  inner->URLGetterDados(boa);
  ASSERT_TRUE(inner->PictureLoaded());
  inner->URLGetterProgresso(10, 1000);
  EXPECT_TRUE(inner->PictureLoaded()) << "within the limit";
  EXPECT_THROW(inner->URLGetterProgresso(10, 5000), EAbort);
  EXPECT_FALSE(inner->PictureLoaded());
  EXPECT_EQ(inner->Picture()->Graphic(), nullptr);
  inner->Free();
}

// A size limit stops a download whose announced size is above it, however the reports arrive
// (the file may be decoded before the report that announces the size is handled); a download
// whose size is not announced is never stopped by it.
TEST_F(FotosURL, SizeLimitAbortsOnlyDownloadsThatAnnounceALargerSize) {
  QImage ruido(40, 40, QImage::Format_RGB32);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ruido.setPixel(x, y, QRandomGenerator::global()->generate() | 0xFF000000u);
  const QByteArray png = Codificar(ruido, "png");
  ASSERT_GT(png.size(), 4000);
  struct TCaso {
    const char* Caminho;
    bool DeclararTamanho;
    bool Fragmentado;
    qint64 Pedaco;
    bool Abortado;
  };
  const TCaso casos[] = {
      {"/grande-rapida.png", true, false, 0, true},
      {"/grande-lenta.png", true, false, 500, true},
      {"/sem-tamanho.png", false, false, 0, false},
      {"/fragmentada.png", false, true, 700, false},
  };
  for (const TCaso& caso : casos) {
    TRespostaTeste resposta;
    resposta.DeclararTamanho = caso.DeclararTamanho;
    resposta.Fragmentado = caso.Fragmentado;
    resposta.TamanhoPedaco = caso.Pedaco;
    resposta.Pausa = std::chrono::milliseconds(caso.Pedaco ? 20 : 0);
    TURLPicture f;
    f.SetMaxBytes(1000);
    f.SetURL(Servir(caso.Caminho, png, resposta));
    ASSERT_TRUE(EsperarFim(f)) << caso.Caminho;
    EXPECT_FALSE(f.Downloading()) << caso.Caminho;
    const QImage imagem = Desenhar(f, 200, 100, Rect(0, 0, 200, 100), false, true, false);
    if (caso.Abortado) {
      EXPECT_FALSE(f.PictureLoaded()) << caso.Caminho;
      EXPECT_EQ(f.Inner()->TextoStatus(), QStringLiteral("Download Abortado")) << caso.Caminho;
      EsperarTextoDeStatus(imagem, QRect(0, 0, 200, 100));
    } else {
      EXPECT_TRUE(f.PictureLoaded()) << caso.Caminho;
      EXPECT_EQ(imagem.copy(80, 30, 40, 40), ruido) << caso.Caminho;
    }
  }
}

TEST_F(FotosURL, EveryFormatDecodesIntoAnOpaqueBitmap) {
  struct TCaso {
    const char* Caminho;
    const char* Formato;
    int Tolerancia;
  };
  const TCaso casos[] = {
      {"/a.png", "png", 0},   {"/a.jpg", "jpeg", 6},  {"/a.jpeg", "jpeg", 6}, {"/a.bmp", "bmp", 0},
      {"/a.ico", "ico", 0},   {"/a.tif", "tiff", 0},  {"/a.tiff", "tiff", 0}, {"/A.PNG", "png", 0},
      {"/a.webp", "webp", 6},
  };
  for (const TCaso& caso : casos) {
    TURLPicture f;
    f.SetURL(ServirImagem(caso.Caminho, ImagemSolida(32, 24, kVermelho), caso.Formato));
    ASSERT_TRUE(EsperarCarregada(f)) << caso.Caminho;
    auto* bitmap = dynamic_cast<TBitmap*>(f.Picture()->Graphic());
    ASSERT_NE(bitmap, nullptr) << caso.Caminho;
    EXPECT_EQ(bitmap->Width(), 32);
    EXPECT_EQ(bitmap->Height(), 24);
    EXPECT_EQ(BitmapToQImage(*bitmap).format(), QImage::Format_RGB32);
    EXPECT_EQ(CaixaDaCor(BitmapToQImage(*bitmap), kVermelho, caso.Tolerancia), QRect(0, 0, 32, 24)) << caso.Caminho;
  }
}

TEST_F(FotosURL, TransparentPngIsShownOnWhite) {
  QImage imagem(20, 10, QImage::Format_ARGB32);
  imagem.fill(Qt::transparent);
  for (int y = 0; y < 10; ++y)
    for (int x = 10; x < 20; ++x) imagem.setPixel(x, y, 0xFF000000u | kVermelho);
  imagem.setPixel(0, 0, qRgba(0, 0, 0, 128));
  TURLPicture f;
  f.SetURL(ServirImagem("/transparente.png", imagem));
  ASSERT_TRUE(EsperarCarregada(f));

  const QImage desenho = Desenhar(f, 20, 10, Rect(0, 0, 20, 10), false, false, false);
  EXPECT_EQ(desenho.pixel(0, 0) & 0xFFFFFF, 0x7F7F7Fu);  // half black over white
  EXPECT_EQ(ContarCor(desenho, kBranco, QRect(0, 0, 10, 10)), 99);
  EXPECT_EQ(ContarCor(desenho, kVermelho, QRect(10, 0, 10, 10)), 100);
}

// A picture that says what it is decodes whatever its name or the server's type says: the file's
// leading bytes choose the reader, the extension (from the server's type, else the address) only
// when they name none.
TEST_F(FotosURL, TheLeadingBytesChooseTheDecoderBeforeTheNameOrTheServersType) {
  const QImage vermelha = ImagemSolida(32, 24, kVermelho);
  struct TCaso {
    const char* Caminho;
    QByteArray Corpo;
    QByteArray Tipo;
    int Tolerancia;
  };
  const TCaso casos[] = {
      {"/png-servido-como-jpeg", Codificar(vermelha, "png"), "image/jpeg", 0},
      {"/png-disfarcado.jpg", Codificar(vermelha, "png"), "application/octet-stream", 0},
      {"/jpeg-disfarcado.png", Codificar(vermelha, "jpeg"), "image/png", 6},
      {"/png-disfarcado.tif", Codificar(vermelha, "png"), "application/octet-stream", 0},
      {"/tiff-disfarcado.ico", Codificar(vermelha, "tiff"), "application/octet-stream", 0},
      {"/bmp-disfarcado.png", Codificar(vermelha, "bmp"), "application/octet-stream", 0},
      {"/gif-disfarcado.jpg", GifAnimado(32, 24, {kVermelho}), "image/jpeg", 0},
      {"/webp-disfarcado.png", Codificar(vermelha, "webp"), "image/png", 6},
      {"/figura.wmf", Codificar(vermelha, "png"), "application/octet-stream", 0},
      {"/sem-extensao", Codificar(vermelha, "png"), "application/octet-stream", 0},
  };
  for (const TCaso& caso : casos) {
    TRespostaTeste resposta;
    resposta.TipoConteudo = caso.Tipo;
    TURLPicture f;
    f.SetURL(Servir(caso.Caminho, caso.Corpo, resposta));
    ASSERT_TRUE(EsperarFim(f)) << caso.Caminho;
    ASSERT_TRUE(f.PictureLoaded()) << caso.Caminho << ": " << f.Inner()->TextoStatus();
    EXPECT_EQ(CaixaDaCor(BitmapToQImage(*f.Picture()->Bitmap()), kVermelho, caso.Tolerancia), QRect(0, 0, 32, 24))
        << caso.Caminho;
  }
}

TEST_F(FotosURL, AnAnimatedGifShowsItsFirstFrame) {
  TURLPicture f;
  f.SetURL(Servir("/animado.gif", GifAnimado(20, 10, {kAzul, kVermelho, kVerde})));
  ASSERT_TRUE(EsperarCarregada(f));
  const QImage imagem = BitmapToQImage(*f.Picture()->Bitmap());
  EXPECT_EQ(imagem.size(), QSize(20, 10));
  EXPECT_EQ(CaixaDaCor(imagem, kAzul, 0), QRect(0, 0, 20, 10));
}

// A phone photo stores its pixels as the sensor saw them and says in its EXIF orientation how to
// turn them: the left half of the stored picture (red) ends where the turn takes it.
TEST_F(FotosURL, PhotosAreTurnedAsTheirExifOrientationSays) {
  QImage armazenada = ImagemSolida(40, 20, kAzul);
  QPainter(&armazenada).fillRect(0, 0, 20, 20, QColor(kVermelho));
  const QByteArray jpeg = Codificar(armazenada, "jpeg");
  struct TCaso {
    quint16 Orientacao;
    QSize Tamanho;
    QRect Vermelho;
  };
  const TCaso casos[] = {
      {1, {40, 20}, {0, 0, 20, 20}},
      {3, {40, 20}, {20, 0, 20, 20}},
      {6, {20, 40}, {0, 0, 20, 20}},
      {8, {20, 40}, {0, 20, 20, 20}},
  };
  for (const TCaso& caso : casos) {
    TURLPicture f;
    f.SetURL(Servir(QByteArray("/foto-") + QByteArray::number(caso.Orientacao) + ".jpg",
                    ComOrientacaoExif(jpeg, caso.Orientacao)));
    ASSERT_TRUE(EsperarCarregada(f)) << caso.Orientacao;
    const QImage imagem = BitmapToQImage(*f.Picture()->Bitmap());
    EXPECT_EQ(imagem.size(), caso.Tamanho) << caso.Orientacao;
    EXPECT_TRUE(CorPerto(imagem.pixel(caso.Vermelho.center()), kVermelho, 12)) << caso.Orientacao;
    EXPECT_TRUE(CorPerto(imagem.pixel(imagem.rect().center() * 2 - caso.Vermelho.center()), kAzul, 12))
        << caso.Orientacao;
  }
}

// A 40-megapixel photo is above the decode limit: it is decoded at half its size, which fits,
// with its proportions and its content where they were. (No rendition is announced: scaling a
// picture this large runs on Qt's own thread pool, which ThreadSanitizer cannot follow.)
TEST_F(FotosURL, APictureAboveTheDecodeLimitIsShownAtAReducedSizeThatFits) {
  QImage foto = ImagemSolida(8000, 5000, kAzul);
  QPainter(&foto).fillRect(0, 0, 2000, 5000, QColor(kVermelho));
  TURLPicture f;
  f.SetURL(Servir("/foto-grande.jpg", Codificar(foto, "jpeg")));
  foto = QImage();
  ASSERT_TRUE(EsperarCarregada(f)) << f.Inner()->TextoStatus();
  const QImage imagem = BitmapToQImage(*f.Picture()->Bitmap());
  EXPECT_EQ(imagem.size(), QSize(4000, 2500));
  EXPECT_TRUE(CorPerto(imagem.pixel(990, 1250), kVermelho, 12));
  EXPECT_TRUE(CorPerto(imagem.pixel(1010, 1250), kAzul, 12));
}

// Files that lie about their type, truncated or empty files, pictures declaring enormous sizes,
// unsupported kinds and failed transfers all end in the error status, shown in parentheses.
TEST_F(FotosURL, UnusablePicturesEndInTheErrorStatus) {
  const QByteArray png = Codificar(ImagemSolida(64, 64, kAzul), "png");
  const QByteArray jpeg = Codificar(ImagemSolida(64, 64, kAzul), "jpeg");
  const QByteArray ruido = QByteArray("Marwen Glade: nenhuma figura aqui").repeated(8);
  TRespostaTeste cortada;
  cortada.CortarEm = 10;
  TRespostaTeste ausente;
  ausente.Status = 404;
  struct TCaso {
    const char* Caminho;
    QByteArray Corpo;
    TRespostaTeste Resposta;
  };
  const TCaso casos[] = {
      {"/ruido.png", ruido, {}},
      {"/ruido.jpg", ruido, {}},
      {"/ruido.gif", ruido, {}},
      {"/ruido.webp", ruido, {}},
      {"/ruido.bmp", ruido, {}},
      {"/cortado.png", png.left(png.size() / 2), {}},
      {"/cortado.jpg", jpeg.left(40), {}},
      {"/vazio.png", QByteArray(), {}},
      {"/vazio.jpg", QByteArray(), {}},
      {"/zero.png", PngGigante(0, 0), {}},
      {"/gigante.png", PngGigante(100000, 100000), {}},
      {"/grande-demais-para-reduzir.png", PngGigante(12000, 12000), {}},
      {"/gigante.bmp", BmpGigante(40000, 40000), {}},
      {"/sem-extensao", ruido, {}},
      {"/figura.wmf", ruido, {}},
      {"/figura.emf", ruido, {}},
      {"/interrompido.png", png, cortada},
      {"/ausente.png", png, ausente},
  };
  for (const TCaso& caso : casos) {
    TURLPicture f;
    f.SetURL(Servir(caso.Caminho, caso.Corpo, caso.Resposta));
    ASSERT_TRUE(EsperarFim(f)) << caso.Caminho << " " << f.Inner()->TextoStatus() << " downloading " << f.Downloading()
                               << " loaded " << f.PictureLoaded();
    EXPECT_FALSE(f.PictureLoaded()) << caso.Caminho;
    EXPECT_FALSE(f.Downloading()) << caso.Caminho;
    EXPECT_EQ(f.Picture()->Graphic(), nullptr) << caso.Caminho;
    EXPECT_EQ(f.Inner()->TextoStatus(), QStringLiteral("Erro ao carregar imagem")) << caso.Caminho;
    SCOPED_TRACE(caso.Caminho);
    EsperarTextoDeStatus(Desenhar(f, 180, 90, Rect(0, 0, 180, 90), false, true, false), QRect(0, 0, 180, 90));
  }
}

}  // namespace
