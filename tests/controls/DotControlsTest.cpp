/*
 * Exercises two data-bound controls, a row of dots holding a number and a single dot holding a yes
 * or no, against a real dataset. TPagina builds the dataset, its fields and a data source; TLinha
 * adds a form and a bound row. Tests send mouse events and then read the field, the control's
 * value and the dataset state, which tells a refused click (dsBrowse) from an accepted one (dsEdit
 * or dsInsert). Painting is checked on rendered images, where magenta marks the pixels nothing has
 * drawn on.
 */
#include "common/Campos.h"
#include "common/Componentes.h"
#include "common/MouseEvents.h"
#include "common/PixelArt.h"
#include "controls/KELDDBControls.h"
#include "data/KELDDataSet.h"
#include "platform/core/MessageBox.h"
#include "platform/db/DataLinks.h"
#include "platform/db/Fields.h"
#include "platform/qt/gui/GraphicsQt.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr QRgb Magenta = 0xFF00FF;
constexpr QRgb Preto = 0x000000;

// A sheet page with one integer and one string field, open and empty, behind a data source.
struct TPagina {
  // Declaration order matters: the later members are built from the ones above them, and the
  // fields must exist before the constructor opens the dataset.
  TComponent Dono{nullptr};
  TKELDDataSet* DS = new TKELDDataSet(&Dono);
  TIntegerField* Bolinhas = NovoCampo<TIntegerField>(DS, "Bolinhas");
  TStringField* Limite = NovoCampo<TStringField>(DS, "Limit Breack 1");
  TDataSource* Fonte = new TDataSource(&Dono);

  TPagina() {
    // The name serves the binding test, which looks it up as a component that is not a data
    // source.
    DS->SetName(QStringLiteral("CaixadeTexto"));
    DS->Open();
    Fonte->SetDataSet(DS);
  }

  // One posted record with these values (no value: null).
  void Gravar(std::optional<int> Valor, std::optional<QString> Texto = std::nullopt) {
    // Post leaves the dataset in browse state, so a later dsEdit can only come from what the test
    // does next.
    DS->Append();
    if (Valor) Bolinhas->SetAsInteger(*Valor);
    if (Texto) Limite->SetAsString(*Texto);
    DS->Post();
  }
};

// A dot row as the sheet's view lays them out: 123 x 55, bound to "Bolinhas".
struct TLinha {
  // Members are destroyed in reverse order, so the control goes before its form and before the
  // data source it is bound to.
  TPagina Pagina;
  TForm Janela{nullptr};
  TKDBBolinhaNumerica Controle{nullptr, &Janela};

  explicit TLinha(std::optional<int> Valor = std::nullopt) {
    // Without a value no record is added at all, which differs from a record whose field is null;
    // call Pagina.Gravar(std::nullopt) for that.
    if (Valor) Pagina.Gravar(Valor);
    Controle.SetBounds(0, 0, 123, 55);
    Controle.SetDataSource(Pagina.Fonte);
    Controle.SetDataField(QStringLiteral("Bolinhas"));
  }
  // Sends the press alone, with no release. The default Y of 30 falls within the dots, which span
  // rows 17 to 36.
  void Pressionar(int X, int Y = 30) {
    EnviarMouse(Widget(Controle), QEvent::MouseButtonPress, QPoint(X, Y), Qt::LeftButton);
  }
  std::optional<int> Campo() const {
    if (Pagina.Bolinhas->IsNull()) return std::nullopt;
    return Pagina.Bolinhas->AsInteger();
  }
};

// The columns and rows holding non-magenta pixels inside [X0, X1) of the image.
TRect Tinta(const QImage& Imagem, int X0, int X1) {
  // Starts inside out, so the first inked pixel sets all four sides. Right and Bottom are
  // exclusive. With no ink the starting value comes back: a 55-pixel-high image searched from 118
  // to 123 gives (123, 55, 118, 0).
  TRect r(X1, Imagem.height(), X0, 0);
  for (int y = 0; y < Imagem.height(); ++y)
    for (int x = X0; x < X1; ++x)
      if (Rgb(Imagem, x, y) != Magenta)
        r = TRect(std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1));
  return r;
}

// The numbers follow from the width: 123 div 5 is a step of 24, less the gap of 4 leaves dots of
// 20. They start half a gap in, at X 2, and are centred vertically at (55 - 20) div 2 = 17.
TEST(TKDBBolinhaNumerica, RowOf123x55PaintsFiveDotsOf20FromX2AtY17) {
  TLinha linha(2);
  int d = 0, altura = 0;
  linha.Controle.GetTamanhoBolinha(d, altura);
  EXPECT_EQ(d, 20);
  EXPECT_EQ(altura, 20);

  const QImage imagem = Renderizar(*Widget(linha.Controle));
  const int xs[] = {2, 26, 50, 74, 98};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // The searched window is one 24-pixel step, the dot with half a gap on either side, so a
    // neighbour's ink cannot enter it.
    EXPECT_EQ(Tinta(imagem, xs[i] - 2, xs[i] + 22), Rect(xs[i], 17, xs[i] + 20, 37));
    // Two filled, three hollow black circles, and nothing painted as background.
    EXPECT_EQ(Rgb(imagem, xs[i] + 10, 27), i < 2 ? Preto : Magenta);
    // The leftmost point at mid-height lies on the outline, which filled and hollow dots both
    // have.
    EXPECT_EQ(Rgb(imagem, xs[i], 27), Preto);
  }
  // The last dot ends at 98 + 20 = 118; the expected value is what Tinta returns when it finds no
  // ink.
  EXPECT_EQ(Tinta(imagem, 118, 123), Rect(123, 55, 118, 0)) << "the row ends short of the right edge";
}

TEST(TKDBBolinhaNumerica, EachDotIsTheCanvasCircleInItsBox) {
  TLinha linha(1);
  const QImage imagem = Renderizar(*Widget(linha.Controle));
  TBitmap cheia(20, 20), vazia(20, 20);
  for (TBitmap* b : {&cheia, &vazia}) {
    // FillRect paints with the brush, so the magenta ground has to be laid before the brush turns
    // black, and before it is cleared for the hollow circle.
    b->Canvas()->Brush()->SetColor(RGB(255, 0, 255));
    b->Canvas()->FillRect(Rect(0, 0, 20, 20));
    b->Canvas()->Brush()->SetColor(clBlack);
  }
  cheia.Canvas()->Ellipse(0, 0, 20, 20);
  vazia.Canvas()->Brush()->SetStyle(TBrushStyle::bsClear);
  vazia.Canvas()->Ellipse(0, 0, 20, 20);
  // With a value of 1 the first box, at X 2, is filled and the second, at X 26, is hollow. The
  // comparison is pixel by pixel.
  EXPECT_EQ(imagem.copy(2, 17, 20, 20), BitmapToQImage(cheia));
  EXPECT_EQ(imagem.copy(26, 17, 20, 20), BitmapToQImage(vazia));
}

TEST(TKDBBolinhaNumerica, ClickZonesOfARowOfFive) {
  // A zone is one 24-pixel step, gap included, so the dot is X div 24 + 1: 23 gives 1 and 24 gives
  // 2. The three pixels left over, 120 to 122, would give 6 but count as the fifth dot.
  const std::pair<int, int> casos[] = {{0, 1},  {23, 1},  {24, 2},  {47, 2},  {48, 3},
                                       {96, 5}, {119, 5}, {120, 5}, {122, 5}};
  for (auto [x, valor] : casos) {
    TLinha linha;  // an empty page: the click inserts its first record
    // The remainder varies the height along with X, from 0 to 48, to show that rows above and
    // below the dots respond too.
    linha.Pressionar(x, x % 55);
    EXPECT_EQ(linha.Campo(), valor) << "X = " << x;
    EXPECT_EQ(linha.Controle.ValorAtual(), valor) << "X = " << x;
    EXPECT_EQ(linha.Pagina.DS->State(), dsInsert) << "a click does not post";
  }
}

TEST(TKDBBolinhaNumerica, FirstDotTogglesBetweenOneAndZeroAndTheLastFilledDotDoesNothing) {
  TLinha um(1);
  um.Pressionar(5);
  EXPECT_EQ(um.Campo(), 0);

  TLinha zero(0);
  zero.Pressionar(5);
  EXPECT_EQ(zero.Campo(), 1);

  TLinha tres(3);
  // 55 div 24 + 1 is the third dot, the value already held. Rewriting it would leave the field at
  // 3 as well, so the state check is what shows that nothing was written.
  tres.Pressionar(55);
  EXPECT_EQ(tres.Campo(), 3);
  EXPECT_EQ(tres.Pagina.DS->State(), dsBrowse) << "the dataset was put into edit state";

  // The row starts on an empty page and then gets a record with a null field, so the click edits
  // an existing record instead of inserting one.
  TLinha nula(std::nullopt);
  nula.Pagina.Gravar(std::nullopt);
  EXPECT_EQ(nula.Controle.ValorAtual(), 0);  // a null field shows an empty row
  nula.Pressionar(30);
  EXPECT_EQ(nula.Campo(), 2);
}

TEST(TKDBBolinhaNumerica, ADoubleClickIsTwoPresses) {
  TLinha linha(0);
  // The second press arrives as a double-click event, so the control has to treat that like a
  // plain press for the value to return to 0.
  ClicarDuasVezes(Widget(linha.Controle), QPoint(5, 30));
  EXPECT_EQ(linha.Campo(), 0);  // 0 -> 1 -> 0
  EXPECT_EQ(linha.Pagina.DS->State(), dsEdit);
}

TEST(TKDBBolinhaNumerica, OnlyTheLeftButtonSetsAValue) {
  TLinha linha(1);
  // X 100 is in the fifth zone, where a left press would have written 5.
  EnviarMouse(Widget(linha.Controle), QEvent::MouseButtonPress, QPoint(100, 30), Qt::RightButton);
  EXPECT_EQ(linha.Campo(), 1);
  EXPECT_EQ(linha.Pagina.DS->State(), dsBrowse);
}

TEST(DotControls, ReadOnlySheetsAndUnboundControlsRefuseSilently) {
  std::vector<QString> mensagens;
  // Collects the messages of the whole test, so the check at the end covers the refusals of both
  // kinds of control.
  TMessageBoxHookGuard gravador([&](const QString& texto, TMsgDlgType) { mensagens.push_back(texto); });

  TLinha somenteLeitura(2);
  // Here the dataset refuses the change; in the next case the control's own ReadOnly does, with a
  // dataset that could be edited.
  somenteLeitura.Pagina.DS->SetSomenteLeitura(true);
  somenteLeitura.Pressionar(100);
  EXPECT_EQ(somenteLeitura.Campo(), 2);
  EXPECT_EQ(somenteLeitura.Controle.ValorAtual(), 2);

  TLinha proprio(2);
  proprio.Controle.SetReadOnly(true);
  proprio.Pressionar(100);
  EXPECT_EQ(proprio.Campo(), 2);
  EXPECT_EQ(proprio.Pagina.DS->State(), dsBrowse);

  TForm janela(nullptr);
  // With no data source there is no field to write, and the press must leave the value at 0.
  TKDBBolinhaNumerica semCampo(nullptr, &janela);
  semCampo.SetBounds(0, 0, 123, 55);
  EnviarMouse(Widget(semCampo), QEvent::MouseButtonPress, QPoint(100, 30), Qt::LeftButton);
  EXPECT_EQ(semCampo.ValorAtual(), 0);

  TPagina pagina;
  pagina.Gravar(1, QStringLiteral("F"));
  pagina.DS->SetSomenteLeitura(true);
  TKDBBolinhaBooleana bolinha(nullptr, &janela);
  bolinha.SetDataSource(pagina.Fonte);
  bolinha.SetDataField(QStringLiteral("Limit Breack 1"));
  Clicar(Widget(bolinha), QPoint(3, 3));
  EXPECT_EQ(pagina.Limite->AsString(), QStringLiteral("F"));
  EXPECT_EQ(pagina.DS->State(), dsBrowse);

  EXPECT_TRUE(mensagens.empty());
}

TEST(TKDBBolinhaNumerica, TooManyDotsForTheWidth) {
  TLinha linha(1);
  linha.Controle.BrushFundo()->SetColor(clRed);
  linha.Controle.BrushFundo()->SetStyle(TBrushStyle::bsSolid);
  linha.Controle.SetNumeroMaximo(200);  // 123 div 200 = 0: step 0
  const QImage imagem = Renderizar(*Widget(linha.Controle));
  // Only the background, drawn without a pen: one pixel narrower and shorter than the control.
  EXPECT_EQ(Tinta(imagem, 0, 123), Rect(0, 0, 122, 54));
  // Tinta gives only the outer bounds, so this samples a grid inside them to show that the fill is
  // red and has no holes or dots.
  for (int y = 0; y < 54; y += 7)
    for (int x = 0; x < 122; x += 11) ASSERT_EQ(Rgb(imagem, x, y), 0xFF0000u) << x << "," << y;
  // A step of 0 leaves no zones to divide X by, so the press must change neither the value nor the
  // dataset state.
  linha.Pressionar(60);
  EXPECT_EQ(linha.Campo(), 1);
  EXPECT_EQ(linha.Pagina.DS->State(), dsBrowse);

  // 123 div 30 = 4, no larger than the gap: no dot is painted, yet the 4-pixel zones still work.
  linha.Controle.SetNumeroMaximo(30);
  // With the background clear again, ink in the image could only come from dots. Tinta's empty
  // result proves that there are none.
  linha.Controle.BrushFundo()->SetStyle(TBrushStyle::bsClear);
  EXPECT_EQ(Tinta(Renderizar(*Widget(linha.Controle)), 0, 123), Rect(123, 55, 0, 0));
  // 9 div 4 + 1 = 3.
  linha.Pressionar(9);
  EXPECT_EQ(linha.Campo(), 3);
}

TEST(TKDBBolinhaNumerica, ValuesOutsideTheRowAreShownNotRejected) {
  TLinha negativo(-3);
  // A negative value shows a hollow row: the first dot's outline fills its box while its centre
  // stays unpainted.
  EXPECT_EQ(Tinta(Renderizar(*Widget(negativo.Controle)), 2, 22), Rect(2, 17, 22, 37));
  EXPECT_EQ(Rgb(Renderizar(*Widget(negativo.Controle)), 12, 27), Magenta);

  TLinha acima(9);
  const QImage cheia = Renderizar(*Widget(acima.Controle));
  // These are the five centres, each dot's left edge plus 10; a value above the maximum fills them
  // all.
  for (int x : {12, 36, 60, 84, 108}) EXPECT_EQ(Rgb(cheia, x, 27), Preto) << x;
  acima.Pressionar(100);  // the fifth zone: 9 becomes 5
  EXPECT_EQ(acima.Campo(), 5);
}

TEST(TKDBBolinhaNumerica, SettersRefuseOutOfRangeValuesWithTheirMessages) {
  TForm janela(nullptr);
  TKDBBolinhaNumerica linha(nullptr, &janela);
  // Returns the message of the exception Acao raises, or an empty string when it raises none, so a
  // setter that wrongly accepts a value fails the comparison.
  const auto mensagem = [](auto&& Acao) {
    try {
      Acao();
    } catch (const Exception& e) {
      return e.Message();
    }
    return String();
  };
  EXPECT_EQ(mensagem([&] { linha.SetNumeroMaximo(0); }), QStringLiteral("É preciso pelo menos 1 bolinha"));
  EXPECT_EQ(mensagem([&] { linha.SetNumeroMaximo(-7); }), QStringLiteral("É preciso pelo menos 1 bolinha"));
  EXPECT_EQ(mensagem([&] { linha.SetNumeroMaximo(256); }), QStringLiteral("Número máximo de bolinhas: 255"));
  EXPECT_EQ(mensagem([&] { linha.SetEspacamento(-1); }), QStringLiteral("O valor deve ser maior ou igual a zero"));
  // The refused calls must leave the defaults in place.
  EXPECT_EQ(linha.NumeroMaximo(), 5);
  EXPECT_EQ(linha.Espacamento(), 4);
  // 255 and 0 are the extreme values still accepted.
  linha.SetNumeroMaximo(255);
  linha.SetEspacamento(0);
  EXPECT_EQ(linha.NumeroMaximo(), 255);
  EXPECT_EQ(linha.Espacamento(), 0);
  // A stored description sets them by name, through the same checks.
  linha.SetProperty(u"NumeroMaximo", TPropertyValue::Integer(7));
  linha.SetProperty(u"Espacamento", TPropertyValue::Integer(2));
  EXPECT_EQ(linha.NumeroMaximo(), 7);
  EXPECT_EQ(linha.Espacamento(), 2);
  EXPECT_EQ(mensagem([&] { linha.SetProperty(u"NumeroMaximo", TPropertyValue::Integer(256)); }),
            QStringLiteral("Número máximo de bolinhas: 255"));
}

TEST(DotControls, DefaultsAndOwnPensAndBrushes) {
  TForm janela(nullptr);
  TKDBBolinhaBooleana bolinha(nullptr, &janela);
  TKDBBolinhaNumerica linha(nullptr, &janela);
  EXPECT_EQ(Widget(bolinha)->size(), QSize(32, 32));
  EXPECT_EQ(Widget(linha)->size(), QSize(90, 32));
  EXPECT_EQ(linha.NumeroMaximo(), 5);
  EXPECT_EQ(linha.Espacamento(), 4);
  EXPECT_EQ(linha.ValorAtual(), 0);
  EXPECT_EQ(linha.PenVerdadeiro()->Color(), clBlack);
  EXPECT_EQ(linha.PenFalso()->Style(), TPenStyle::psSolid);
  EXPECT_EQ(linha.BrushVerdadeiro()->Color(), clBlack);
  EXPECT_EQ(linha.BrushVerdadeiro()->Style(), TBrushStyle::bsSolid);
  EXPECT_EQ(linha.BrushFalso()->Style(), TBrushStyle::bsClear);
  EXPECT_EQ(linha.BrushFundo()->Style(), TBrushStyle::bsClear);

  // The setter copies the brush's settings into the control's own object. The pointers must
  // therefore differ, since this local brush dies with the test.
  TBrush vermelho;
  vermelho.SetColor(clRed);
  linha.SetBrushFalso(vermelho);
  EXPECT_NE(linha.BrushFalso(), &vermelho);
  EXPECT_EQ(linha.BrushFalso()->Style(), TBrushStyle::bsSolid);
  EXPECT_EQ(linha.BrushFalso()->Color(), clRed);
}

// A stored description sets the pens and brushes one setting at a time; a setting of another
// object, or an object the dots do not have, is not theirs.
TEST(DotControls, AStoredDescriptionSetsEachPenAndBrushByName) {
  TForm janela(nullptr);
  TKDBBolinhaNumerica linha(nullptr, &janela);
  // Integer colours hold blue in the high byte and red in the low one, so 0x00FF00 reads back as
  // clLime and 0xFF0000 as clBlue, not red.
  const std::pair<const char16_t*, TPropertyValue> ajustes[] = {
      {u"BrushFundo.Style", TPropertyValue::Ident(u"bsSolid")},
      {u"BrushFundo.Color", TPropertyValue::Integer(0x00FF00)},
      {u"BrushVerdadeiro.Color", TPropertyValue::Ident(u"clRed")},
      {u"BrushFalso.Style", TPropertyValue::Ident(u"bsSolid")},
      {u"PenVerdadeiro.Width", TPropertyValue::Integer(3)},
      {u"PenFalso.Style", TPropertyValue::Ident(u"psClear")},
      {u"PenFalso.Color", TPropertyValue::Integer(0xFF0000)},
  };
  for (const auto& [nome, valor] : ajustes) linha.SetProperty(nome, valor);
  EXPECT_EQ(linha.BrushFundo()->Style(), TBrushStyle::bsSolid);
  EXPECT_EQ(linha.BrushFundo()->Color(), clLime);
  EXPECT_EQ(linha.BrushVerdadeiro()->Color(), clRed);
  EXPECT_EQ(linha.BrushFalso()->Style(), TBrushStyle::bsSolid);
  EXPECT_EQ(linha.PenVerdadeiro()->Width(), 3);
  EXPECT_EQ(linha.PenFalso()->Style(), TPenStyle::psClear);
  EXPECT_EQ(linha.PenFalso()->Color(), clBlue);
  EXPECT_EQ(linha.PenVerdadeiro()->Color(), clBlack) << "untouched";

  // In turn: a pen's setting on a brush, a pen that does not exist, a name that matches no object
  // exactly, and an object without a setting.
  for (const char16_t* nome : {u"BrushFundo.Width", u"PenFundo.Color", u"Brush.Color", u"BrushFundo"})
    EXPECT_THROW(linha.SetProperty(nome, TPropertyValue::Integer(1)), EReadError) << String(nome).ToUtf8();
  EXPECT_THROW(linha.SetProperty(u"BrushFalso.Style", TPropertyValue::Ident(u"bsHatch")), EReadError);
}

// The data source a description names is looked up among the owner's components: at once when
// nothing is loading, once loaded otherwise; its letter case does not matter.
TEST(DotControls, AStoredDescriptionBindsADotByItsDataSourcesName) {
  TPagina pagina;
  pagina.Gravar(3);
  // TPagina leaves its source unnamed, so it needs a name here before it can be looked up. The
  // dots below are created with the same owner, because that is where the search takes place.
  pagina.Fonte->SetName(QStringLiteral("Fonte"));
  auto* linha = new TKDBBolinhaNumerica(&pagina.Dono);
  // The field name is set while there is no source yet; it must be kept and resolved once the
  // source arrives.
  linha->SetProperty(u"DataField", TPropertyValue::Str(u"Bolinhas"));
  linha->SetProperty(u"DataSource", TPropertyValue::Ident(u"fonte"));
  EXPECT_EQ(linha->GetDataSource(), pagina.Fonte);
  EXPECT_EQ(linha->ValorAtual(), 3);

  auto* bolinha = new TKDBBolinhaBooleana(&pagina.Dono);
  // While loading, the source may not exist yet, so its name is only remembered until EndLoading.
  bolinha->BeginLoading();
  bolinha->SetProperty(u"DataSource", TPropertyValue::Ident(u"Fonte"));
  bolinha->SetProperty(u"ReadOnly", TPropertyValue::Boolean(true));
  EXPECT_EQ(bolinha->GetDataSource(), nullptr) << "not before it is loaded";
  bolinha->EndLoading();
  EXPECT_EQ(bolinha->GetDataSource(), pagina.Fonte);
  EXPECT_TRUE(bolinha->GetReadOnly());

  auto* perdida = new TKDBBolinhaBooleana(&pagina.Dono);
  EXPECT_THROW(perdida->SetProperty(u"DataSource", TPropertyValue::Ident(u"Outra")), EInvalidOperation);
  // A name of another kind of component is no data source either.
  EXPECT_THROW(perdida->SetProperty(u"DataSource", TPropertyValue::Ident(u"CaixadeTexto")), EInvalidOperation);
}

struct CasoTexto {
  // No value stands for a null field, as distinct from an empty string; both read as false.
  std::optional<QString> Texto;
  bool Verdadeiro;
};

TEST(TKDBBolinhaBooleana, ReadsTheFirstLetterOfAStringFieldAndWritesTOrF) {
  // The first letter decides, in either case: "y" and "T" are both true. "1" and "Sim" show that
  // other usual spellings of yes are false.
  const CasoTexto casos[] = {{QStringLiteral("y"), true},   {QStringLiteral("yes"), true},
                             {QStringLiteral("T"), true},   {QStringLiteral("true"), true},
                             {QStringLiteral("1"), false},  {QStringLiteral("Sim"), false},
                             {QStringLiteral(""), false},   {std::nullopt, false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Texto.value_or(QStringLiteral("(null)")).toStdString());
    TPagina pagina;
    pagina.Gravar(0, caso.Texto);
    TForm janela(nullptr);
    TKDBBolinhaBooleana bolinha(nullptr, &janela);
    bolinha.SetDataSource(pagina.Fonte);
    bolinha.SetDataField(QStringLiteral("Limit Breack 1"));
    EXPECT_EQ(bolinha.GetIsVerdadeiro(), caso.Verdadeiro);
    // In a control of the default 32 x 32 size this point is in the corner, outside the painted
    // oval.
    Clicar(Widget(bolinha), QPoint(30, 1));  // anywhere in the control
    // The click writes the opposite of what was read, as a single letter: "yes" becomes "F", while
    // "Sim", an empty string and null become "T".
    EXPECT_EQ(pagina.Limite->AsString(), caso.Verdadeiro ? QStringLiteral("F") : QStringLiteral("T"));
    EXPECT_EQ(pagina.DS->State(), dsEdit);
  }
}

TEST(TKDBBolinhaBooleana, A30x22DotIsAnOvalFillingItsRectangle) {
  TPagina pagina;
  pagina.Gravar(0, QStringLiteral("T"));
  TForm janela(nullptr);
  TKDBBolinhaBooleana bolinha(nullptr, &janela);
  bolinha.SetBounds(0, 0, 30, 22);
  bolinha.SetDataSource(pagina.Fonte);
  bolinha.SetDataField(QStringLiteral("Limit Breack 1"));

  // The reference is drawn with the same canvas calls, so the comparison does not depend on how
  // the ellipse is rasterised.
  TBitmap esperado(30, 22);
  esperado.Canvas()->Brush()->SetColor(RGB(255, 0, 255));
  esperado.Canvas()->FillRect(Rect(0, 0, 30, 22));
  esperado.Canvas()->Brush()->SetColor(clBlack);
  esperado.Canvas()->Ellipse(0, 0, 30, 22);
  const QImage cheia = Renderizar(*Widget(bolinha));
  EXPECT_EQ(cheia, BitmapToQImage(esperado));
  EXPECT_EQ(Tinta(cheia, 0, 30), Rect(0, 0, 30, 22));
  // The corner stays unpainted, while the leftmost and topmost points touch the edges: the oval
  // fills its 30 x 22 box instead of being a centred circle.
  EXPECT_EQ(Rgb(cheia, 0, 0), Magenta);
  EXPECT_EQ(Rgb(cheia, 0, 11), Preto);
  EXPECT_EQ(Rgb(cheia, 15, 0), Preto);

  // Every paint reads the field afresh: once it reads false, the oval is hollow.
  pagina.DS->Edit();
  pagina.Limite->SetAsString(QStringLiteral("F"));
  const QImage vazia = Renderizar(*Widget(bolinha));
  EXPECT_EQ(Rgb(vazia, 15, 11), Magenta);
  EXPECT_EQ(Rgb(vazia, 0, 11), Preto);
}

TEST(TKDBBolinhaBooleana, ADoubleClickTogglesTwice) {
  TPagina pagina;
  // Starting from "yes" tells two toggles from none: both leave the dot true, but only the toggles
  // leave "T" in the field.
  pagina.Gravar(0, QStringLiteral("yes"));
  TForm janela(nullptr);
  TKDBBolinhaBooleana bolinha(nullptr, &janela);
  bolinha.SetDataSource(pagina.Fonte);
  bolinha.SetDataField(QStringLiteral("Limit Breack 1"));
  ClicarDuasVezes(Widget(bolinha), QPoint(4, 4));
  EXPECT_EQ(pagina.Limite->AsString(), QStringLiteral("T"));  // written twice: "F", then "T"
  EXPECT_TRUE(bolinha.GetIsVerdadeiro());
}

TEST(DotControls, ClosingTheDatasetEmptiesTheDotButTheRowKeepsItsValue) {
  TLinha linha(3);
  TForm janela(nullptr);
  TKDBBolinhaBooleana bolinha(nullptr, &janela);
  // The string is added to the record that already holds 3, so the row and the dot share one
  // dataset and one closing.
  linha.Pagina.DS->Edit();
  linha.Pagina.Limite->SetAsString(QStringLiteral("T"));
  linha.Pagina.DS->Post();
  bolinha.SetDataSource(linha.Pagina.Fonte);
  bolinha.SetDataField(QStringLiteral("Limit Breack 1"));
  ASSERT_TRUE(bolinha.GetIsVerdadeiro());

  linha.Pagina.DS->Close();
  EXPECT_EQ(linha.Controle.Field(), nullptr);
  EXPECT_EQ(linha.Controle.ValorAtual(), 3);
  // X 60 is the centre of the third dot (50 + 10), still filled although the field is gone.
  EXPECT_EQ(Rgb(Renderizar(*Widget(linha.Controle)), 60, 27), Preto);
  EXPECT_FALSE(bolinha.GetIsVerdadeiro());

  linha.Pagina.DS->Open();  // reopened empty: the row reads the null field as 0
  EXPECT_EQ(linha.Controle.ValorAtual(), 0);
}

TEST(DotControls, BindingFollowsTheDataSourceAndItsFieldName) {
  TLinha linha(4);
  EXPECT_EQ(linha.Controle.Field(), linha.Pagina.Bolinhas);
  EXPECT_EQ(linha.Controle.DataLink()->Control(), &linha.Controle);
  // The unknown name raises an error and also drops the earlier binding, so the field name has to
  // be set again below.
  EXPECT_THROW(linha.Controle.SetDataField(QStringLiteral("Bolinhas 99")), EDatabaseError);
  EXPECT_EQ(linha.Controle.Field(), nullptr);

  // Freeing the data source unbinds the control instead of leaving it pointing at nothing.
  TComponent dono(nullptr);
  auto* outra = new TDataSource(&dono);
  outra->SetDataSet(linha.Pagina.DS);
  linha.Controle.SetDataField(QStringLiteral("Bolinhas"));
  linha.Controle.SetDataSource(outra);
  EXPECT_EQ(linha.Controle.Field(), linha.Pagina.Bolinhas);
  outra->Free();
  EXPECT_EQ(linha.Controle.GetDataSource(), nullptr);
  EXPECT_EQ(linha.Controle.Field(), nullptr);
}

}  // namespace
