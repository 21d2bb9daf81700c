// The URL image controls: defaults, when they ask their picture for a rendition size, when they
// repaint, what they paint, and the data-aware control's field-to-URL link. The size requests
// are seen through a front object that writes them down.
#include "common/Campos.h"
#include "common/Componentes.h"
#include "common/EsperaDownloads.h"
#include "common/ImagensTeste.h"
#include "common/ImpressaoQt.h"
#include "common/ServidorHTTPLocal.h"
#include "controls/KELDDBControls.h"
#include "data/KELDDataSet.h"
#include "platform/core/MessageBox.h"
#include "platform/db/Fields.h"
#include "platform/gui/Forms.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Renderizar fills its image with this magenta, so a pixel that still has it was not painted by
// the control. The test pictures and the status frame use other colours, which keeps the two
// apart.
constexpr QRgb kFundo = 0xFF00FF;
constexpr QRgb kAzul = 0x2050C0;
constexpr QRgb kPreto = 0x000000;

const QString kDimensoesInvalidas = QString::fromUtf8("Dimensões inválidas");

// One call of OtimizarDesenhoPara with its arguments. The defaulted equality lets a whole list of
// requests be compared with the expected one, so a missing, extra or misplaced request fails the
// test.
struct TPedido {
  int Largura, Altura;
  bool Center, Stretch, Proporcional;
  friend bool operator==(const TPedido&, const TPedido&) = default;
  // Googletest finds this friend by the argument's type and uses it in failure messages: {120, 80,
  // true, false, true} prints as "120x80 C P" instead of raw bytes.
  friend void PrintTo(const TPedido& p, std::ostream* o) {
    *o << p.Largura << "x" << p.Altura << (p.Center ? " C" : "") << (p.Stretch ? " S" : "")
       << (p.Proporcional ? " P" : "");
  }
};

// Stands in for the control's own front object and changes nothing in its behaviour: each request
// is written down and then passed on to TURLPicture.
class TPictureEspia : public TURLPicture {
public:
  // Keeps a reference, not a copy, so the list belongs to the caller and the test reads it
  // directly.
  explicit TPictureEspia(std::vector<TPedido>& Pedidos) : FPedidos(Pedidos) {}
  void OtimizarDesenhoPara(int Largura, int Altura, bool Center, bool Stretch, bool Proporcional) override {
    // Written down before the base class sees it, so a request that the base refuses with an
    // exception is in the list too.
    FPedidos.push_back({Largura, Altura, Center, Stretch, Proporcional});
    TURLPicture::OtimizarDesenhoPara(Largura, Altura, Center, Stretch, Proporcional);
  }

private:
  std::vector<TPedido>& FPedidos;
};

// A control whose picture writes down the size requests, and which counts its paints.
template <class TBase>
class TComEspiao : public TBase {
public:
  // The base class is fully constructed before this body runs, so anything it asked of its picture
  // during construction is not in Pedidos.
  template <class... Args>
  explicit TComEspiao(Args... args) : TBase(args...) {
    auto espia = std::make_unique<TPictureEspia>(Pedidos);
    // A pointer to an inherited method has the type of the class that declares it, so the object
    // is passed as a TKCustomURLImage too, also when TBase is TKDBUrlImage.
    auto* controle = static_cast<TKCustomURLImage*>(this);
    // A newly made picture has no listeners. Both events must be tied to the control again, or it
    // would hear nothing of changes and loads from the spy that replaces its picture.
    espia->SetOnChange(TNotifyEvent(controle, &TComEspiao::PictureChanged));
    espia->SetOnPictureLoadedChange(TNotifyEvent(controle, &TComEspiao::PictureLoadedChanged));
    // Done last, so the control never holds a front object whose events are not yet tied.
    this->FPicture = std::move(espia);
  }

  // The control keeps ownership of the picture; the pointer is good only as long as the control
  // lives.
  TURLPicture* Frente() const { return this->FPicture.get(); }

  std::vector<TPedido> Pedidos;
  int Pinturas = 0;

protected:
  // Counts each call and then paints as the base does, so the rendered pixels are those of the
  // real control. Renderings asked for by Renderizar pass here as well, so tests read Pinturas
  // before they render.
  void Paint() override {
    ++Pinturas;
    TBase::Paint();
  }
};

using TImagemEspia = TComEspiao<TKCustomURLImage>;
using TDBImagemEspia = TComEspiao<TKDBUrlImage>;

// Draws the control into an image of its own size. DrawWindowBackground is left out of the flags
// on purpose: with it Qt would fill in the widget's background, and the areas the control leaves
// to its parent could no longer be told by their magenta.
QImage Renderizar(QWidget& Controle) {
  QImage imagem(Controle.size(), QImage::Format_RGB32);
  imagem.fill(kFundo);
  Controle.render(&imagem, QPoint(), QRegion(), QWidget::DrawChildren);
  return imagem;
}

// True when no pixel was painted: the count of background pixels must equal the whole area, 105 x
// 105 = 11025 for a control of default size.
bool SoFundo(const QImage& Imagem) {
  return ContarCor(Imagem, kFundo, Imagem.rect()) == Imagem.width() * Imagem.height();
}

// Gives each test its own local HTTP server, and keeps the gates of the answers it holds back so
// that they can be opened at the end.
class ControleURL : public ::testing::Test {
protected:
  // Runs after the test's local controls are gone but before the server and the gates are
  // destroyed, so no held answer is left waiting when the server goes down.
  void TearDown() override {
    for (const auto& portao : FPortoes) portao->Abrir();
  }

  // PNG loses nothing, so a solid picture comes back with exactly its colour and the tests can
  // count pixels of that colour.
  QString ServirImagem(const QByteArray& Caminho, const QImage& Imagem) {
    TRespostaTeste resposta;
    resposta.Corpo = Codificar(Imagem, "png");
    Servidor.Definir(Caminho, resposta);
    return Servidor.URL(QString::fromLatin1(Caminho));
  }

  // The answer waits behind a gate, so a test can look at a control whose download has begun and
  // will not end. The gate is shared between the answer and FPortoes, through which TearDown opens
  // it.
  QString ServirRetido(const QByteArray& Caminho) {
    TRespostaTeste resposta;
    resposta.Corpo = Codificar(ImagemSolida(8, 8, kAzul), "png");
    resposta.Portao = FPortoes.emplace_back(std::make_shared<TPortao>());
    Servidor.Definir(Caminho, resposta);
    return Servidor.URL(QString::fromLatin1(Caminho));
  }

  TServidorHTTPLocal Servidor;
  std::vector<std::shared_ptr<TPortao>> FPortoes;
};

// A sheet-like owner with one open dataset holding a "Foto" string field, and its data source.
struct TFichaFoto {
  // Must stay the first member: members are initialised in the order of their declaration, and the
  // dataset and the data source take the address of this owner.
  TComponent Dono{nullptr};
  TKELDDataSet* DataSet = new TKELDDataSet(&Dono);
  TStringField* Foto = NovoCampo<TStringField>(DataSet, "Foto");
  TDataSource* Fonte = new TDataSource(&Dono);

  // The field gets its size while the dataset is still closed, and the source is attached once it
  // is open. The dataset starts without records, the state in which a bound control shows nothing.
  TFichaFoto() {
    Foto->SetSize(600);
    DataSet->Open();
    Fonte->SetDataSet(DataSet);
  }

  // Keeps the dataset at one record: the first call appends it, and later calls edit the same one.
  // A second address therefore reaches the control as a change of the field and not as a move to
  // another record.
  void Gravar(const QString& URL) {
    if (DataSet->IsEmpty())
      DataSet->Append();
    else
      DataSet->Edit();
    Foto->SetAsString(URL);
    DataSet->Post();
  }
};

// A control shown on a parent, with the paints and requests of its showing forgotten.
struct TControleVisivel {
  // The form comes first, then the parent placed on it, then the control placed on the parent;
  // each needs the one before it to exist.
  TForm Janela{nullptr};
  TControl Pai{nullptr, &Janela};
  TImagemEspia* Controle = new TImagemEspia(nullptr, &Pai);

  // Showing only queues the layout and paint events. They are processed here for 20 ms and then
  // forgotten, so what a test finds afterwards comes from its own action.
  explicit TControleVisivel(int Largura = 120, int Altura = 80) {
    Janela.SetBounds(0, 0, 400, 300);
    Pai.SetBounds(0, 0, 400, 300);
    Controle->SetBounds(10, 10, Largura, Altura);
    Janela.Show();
    ProcessarPor(std::chrono::milliseconds(20));
    Esquecer();
  }
  // Clears only what the spy wrote down. The picture keeps the size it was last asked for, 120 x
  // 80 by default.
  void Esquecer() {
    Controle->Pedidos.clear();
    Controle->Pinturas = 0;
  }
};

// ---------------------------------------------------------------------------------------------
// TKCustomURLImage

TEST(URLImage, StartsWithItsDefaults) {
  TForm janela(nullptr);
  TKCustomURLImage controle(nullptr, &janela);
  EXPECT_EQ(controle.Width(), 105);
  EXPECT_EQ(controle.Height(), 105);
  EXPECT_TRUE(controle.Center());
  EXPECT_FALSE(controle.Stretch());
  EXPECT_FALSE(controle.Proporcional());
  EXPECT_TRUE(controle.OtimizarDesenho());
  EXPECT_TRUE(controle.BoaQualidade());
  EXPECT_EQ(controle.BorderStyle(), TBorderStyle::bsSingle);
  EXPECT_EQ(controle.Color(), clWindow);
  EXPECT_FALSE(controle.ParentColor());
  // With this attribute Qt would take it that the control paints every one of its pixels and would
  // not draw the parent beneath, but the control leaves much of its area unpainted.
  EXPECT_FALSE(Widget(controle)->testAttribute(Qt::WA_OpaquePaintEvent));
  // Null until a picture has arrived, which is why the tests below wait for a non-null Picture()
  // as the sign that one is ready.
  EXPECT_EQ(controle.Picture(), nullptr);
}

// A form that reads the view's description of the portrait: made, placed and given its settings
// by name; its data source is found by name once the description is read.
class TFormRetrato : public TForm {
public:
  explicit TFormRetrato(TDataSet* Dados) : TForm(nullptr) {
    // Static, because the component table below refers to this array, and the address of a local
    // without static storage could not be used in a constant expression.
    static constexpr TPropertyDescription retrato[] = {{u"Left", TPropertyValue::Integer(644)},
                                                       {u"Top", TPropertyValue::Integer(8)},
                                                       {u"Width", TPropertyValue::Integer(344)},
                                                       {u"Height", TPropertyValue::Integer(247)},
                                                       {u"Cursor", TPropertyValue::Ident(u"crHandPoint")},
                                                       {u"DataSource", TPropertyValue::Ident(u"CaixadeTexto")},
                                                       {u"DataField", TPropertyValue::Str(u"Foto")},
                                                       {u"Center", TPropertyValue::Boolean(true)},
                                                       {u"Stretch", TPropertyValue::Boolean(false)},
                                                       {u"Proporcional", TPropertyValue::Boolean(false)},
                                                       {u"OtimizarDesenho", TPropertyValue::Boolean(true)}};
    // The first entry is the form itself, without a parent (-1). The second has parent 0, the
    // index of the form's entry in this same table.
    static constexpr TComponentDescription descricao[] = {{u"TFormRetrato", u"frm", -1, {}},
                                                          {u"TDBImagemEspia", u"KDBUrlImage1", 0, retrato}};
    // Connects the class name in the table to the type to be made. The spy is listed here, so the
    // form creates a control whose requests can be read.
    static constexpr TComponentClass classes[] = {ComponentClass<TDBImagemEspia>(u"TDBImagemEspia")};
    ReadDescription([&] {
      Fonte = new TDataSource(this);
      // The name has to match the identifier given to the DataSource property above, and has to be
      // set before the reading ends, when that identifier is looked up.
      Fonte->SetName(QStringLiteral("CaixadeTexto"));
      Fonte->SetDataSet(Dados);
      ReadComponents(*this, descricao, classes);
      // The control is found by the name its entry gave it. The cast gives null if a component of
      // another class bears that name.
      Retrato = dynamic_cast<TDBImagemEspia*>(FindComponent(QStringLiteral("KDBUrlImage1")));
    });
  }
  // These initialisers run before the constructor's body, so the pointers set while the
  // description is read are not overwritten afterwards.
  TDataSource* Fonte = nullptr;
  TDBImagemEspia* Retrato = nullptr;
};

// Lets a unique_ptr end the form through Free() instead of delete.
struct TFormDeleter {
  void operator()(TForm* Form) const { Form->Free(); }
};

// The view's portrait (344 x 247, centred, neither stretched nor proportional) asks for exactly
// that rendition once its layout is in place, whether its settings come in the loading state
// (then Loaded) or from a description a form reads.
TEST_F(ControleURL, PortraitAsksForOneRenditionOnceItsLayoutIsLoaded) {
  const TPedido retrato{344, 247, true, false, false};
  {
    TForm janela(nullptr);
    TControl pagina(nullptr, &janela);
    auto* controle = new TImagemEspia(nullptr, &pagina);
    // Outside the loading state SetCenter and SetStretch ask for a size even when the value stays
    // the same, so these setters would leave several requests. While loading they only store, and
    // EndLoading sends one request with the final values.
    controle->BeginLoading();
    controle->SetBounds(644, 8, 344, 247);
    controle->SetCenter(true);
    controle->SetStretch(false);
    controle->SetProporcional(false);
    controle->SetOtimizarDesenho(true);
    EXPECT_TRUE(controle->Pedidos.empty()) << "no request while loading";
    controle->EndLoading();
    EXPECT_EQ(controle->Pedidos, std::vector<TPedido>{retrato});
    janela.Show();
    ProcessarPor(std::chrono::milliseconds(20));
    // Showing the form may ask again, so the count is not fixed here, but each request must be for
    // the same rendition.
    for (const TPedido& p : controle->Pedidos) EXPECT_EQ(p, retrato);
  }
  // Declared before the form, so it is destroyed after it and the control never outlives the
  // dataset it is bound to.
  TFichaFoto ficha;
  std::unique_ptr<TForm, TFormDeleter> form(new TFormRetrato(ficha.DataSet));
  TDBImagemEspia* controle = static_cast<TFormRetrato*>(form.get())->Retrato;
  form->Show();
  ProcessarPor(std::chrono::milliseconds(20));
  EXPECT_EQ(controle->Owner(), form.get());
  EXPECT_EQ(controle->GetDataSource(), static_cast<TFormRetrato*>(form.get())->Fonte);
  ASSERT_FALSE(controle->Pedidos.empty());
  for (const TPedido& p : controle->Pedidos) EXPECT_EQ(p, retrato);

  // The answer is held back, so the picture is still downloading while its wanted renditions are
  // examined.
  ficha.Gravar(ServirRetido("/retrato.png"));
  const TInnerUrlPicture* inner = controle->Frente()->Inner();
  ASSERT_NE(inner, nullptr);
  // However many times the control asked, equal requests lead to one wanted rendition, and the
  // count of 1 below says that only one front object refers to it.
  ASSERT_EQ(inner->PicturesDesejados().size(), 1u);
  const TInnerDesejadoPicture* desejado = inner->PicturesDesejados()[0];
  EXPECT_EQ(desejado->TamanhoDesejado(), Point(344, 247));
  EXPECT_TRUE(desejado->Center());
  EXPECT_FALSE(desejado->Stretch());
  EXPECT_FALSE(desejado->Proportional());
  EXPECT_EQ(desejado->ContadorReferencia(), 1);
}

// Runs each action on a fresh visible control of 120 x 80, centred and with optimisation on, and
// compares the exact list of requests and whether a repaint followed.
TEST(URLImage, SettersAskForSizesAndRepaintAsDocumented) {
  using TAcao = std::function<void(TKCustomURLImage&)>;
  struct TCaso {
    const char* Nome;
    TAcao Acao;
    std::vector<TPedido> Pedidos;
    bool Repinta;
  };
  // Stretch and Center ask for a size and repaint even when set to the value they already have;
  // Proporcional does both only on a real change. BoaQualidade and BorderStyle repaint without a
  // request, since the wanted size stays the same.
  const std::vector<TCaso> casos = {
      {"Stretch set to its value",
       [](TKCustomURLImage& c) { c.SetStretch(false); },
       {{120, 80, true, false, false}},
       true},
      {"Stretch changed", [](TKCustomURLImage& c) { c.SetStretch(true); }, {{120, 80, true, true, false}}, true},
      {"Center set to its value",
       [](TKCustomURLImage& c) { c.SetCenter(true); },
       {{120, 80, true, false, false}},
       true},
      {"Center changed", [](TKCustomURLImage& c) { c.SetCenter(false); }, {{120, 80, false, false, false}}, true},
      {"Proporcional set to its value", [](TKCustomURLImage& c) { c.SetProporcional(false); }, {}, false},
      {"Proporcional changed",
       [](TKCustomURLImage& c) { c.SetProporcional(true); },
       {{120, 80, true, false, true}},
       true},
      {"OtimizarDesenho off",
       [](TKCustomURLImage& c) { c.SetOtimizarDesenho(false); },
       {{0, 0, true, false, false}},
       false},
      {"OtimizarDesenho off, then Stretch",
       [](TKCustomURLImage& c) {
         // Turning optimisation off sends 0 x 0, which withdraws the wish for a particular size.
         // The stretch that follows adds no request and only repaints, so the list stays at one
         // entry.
         c.SetOtimizarDesenho(false);
         c.SetStretch(true);
       },
       {{0, 0, true, false, false}},
       true},
      {"OtimizarDesenho off and on",
       [](TKCustomURLImage& c) {
         // Turning it on again sends the real size once more, giving 0 x 0 followed by 120 x 80.
         // Neither step repaints.
         c.SetOtimizarDesenho(false);
         c.SetOtimizarDesenho(true);
       },
       {{0, 0, true, false, false}, {120, 80, true, false, false}},
       false},
      {"BoaQualidade changed", [](TKCustomURLImage& c) { c.SetBoaQualidade(false); }, {}, true},
      {"BorderStyle", [](TKCustomURLImage& c) { c.SetBorderStyle(TBorderStyle::bsNone); }, {}, true},
      {"resized", [](TKCustomURLImage& c) { c.SetBounds(10, 10, 150, 90); }, {{150, 90, true, false, false}}, true},
  };
  for (const TCaso& caso : casos) {
    // Made anew for each case, so a setting changed by one case cannot alter what the next one
    // asks for.
    TControleVisivel visivel;
    caso.Acao(*visivel.Controle);
    // Qt queues repaints and carries them out in the event loop, so the counter means nothing
    // until events have been processed.
    ProcessarPor(std::chrono::milliseconds(20));
    EXPECT_EQ(visivel.Controle->Pedidos, caso.Pedidos) << caso.Nome;
    // Compared as yes or no, because Qt may merge several repaint requests into one or paint more
    // than once.
    EXPECT_EQ(visivel.Controle->Pinturas > 0, caso.Repinta) << caso.Nome;
  }
}

TEST(URLImage, SizesThePictureCannotServeRaiseDimensoesInvalidas) {
  TForm janela(nullptr);
  TImagemEspia oculto(nullptr, &janela);
  // The window is never shown, so Qt holds the resize event back and this call raises nothing. The
  // 0 x 50 size first reaches the picture through SetStretch below, where the exception can be
  // caught. One zero side is refused, whereas 0 x 0 is the accepted request of a control without
  // optimisation.
  oculto.SetBounds(0, 0, 0, 50);
  try {
    oculto.SetStretch(true);
    ADD_FAILURE() << "a 0 x 50 request was accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), kDimensoesInvalidas);
  }
  // Stretch is stored before the size is asked for, so the exception does not undo it.
  EXPECT_TRUE(oculto.Stretch()) << "the control keeps the value it stored";

  // A resize happens inside Qt's event loop, which no error may cross: it is reported instead.
  QStringList mensagens;
  // Collects the message texts in the list. It is installed before the resize that causes the
  // message, and declared after the list it writes to, so it is gone before the list is.
  TMessageBoxHookGuard gancho([&](const QString& Texto, TMsgDlgType) { mensagens << Texto; });
  TControleVisivel visivel;
  visivel.Controle->SetBounds(10, 10, 60, 0);
  ProcessarPor(std::chrono::milliseconds(20));
  EXPECT_EQ(mensagens, QStringList{kDimensoesInvalidas});
  // The refused 60 x 0 leaves the last accepted size in force.
  EXPECT_EQ(visivel.Controle->Frente()->TamanhoDesejado(), Point(120, 80));
}

TEST_F(ControleURL, PaintsTheLoadingStatusThenThePictureOverItsParent) {
  TForm janela(nullptr);
  TImagemEspia controle(nullptr, &janela);
  EXPECT_TRUE(SoFundo(Renderizar(*Widget(controle)))) << "nothing without a URL";

  // A held download keeps the progress at 0 %, so the frame can be measured without racing the
  // server.
  controle.Frente()->SetURL(ServirRetido("/retido.png"));
  QImage imagem = Renderizar(*Widget(controle));
  // 0 %: the 79-pixel outline centred in 105 x 105, nothing filled, the parent everywhere else.
  EXPECT_EQ(CaixaDaCor(imagem, kPreto, 0), QRect(13, 42, 79, 20));
  // The outline is 79 x 20: two rows of 79 pixels and two columns of the 18 left between them, 194
  // in all, so 10831 of the 11025 pixels still show the parent. Its corner comes from (105 - 79) /
  // 2 = 13 and (105 - 20) / 2 = 42, rounded down.
  EXPECT_EQ(ContarCor(imagem, kFundo, imagem.rect()), 105 * 105 - 2 * 79 - 2 * 18);

  controle.Frente()->SetURL(ServirImagem("/retrato.png", ImagemSolida(40, 30, kAzul)));
  // The picture arrives through the event loop, so events are processed until it is there; a
  // picture that never comes ends the test here.
  ASSERT_TRUE(ProcessarAte([&] { return controle.Picture() != nullptr; }));
  EsperarDownloads();
  EXPECT_GT(controle.Frente()->Inner()->PicturesDesejados().size(), 0u);
  imagem = Renderizar(*Widget(controle));
  // The picture keeps its own 40 x 30 and is centred: (105 - 40) / 2 = 32 and (105 - 30) / 2 = 37,
  // rounded down.
  EXPECT_EQ(CaixaDaCor(imagem, kAzul, 0), QRect(32, 37, 40, 30));
  // Besides the 1200 pixels of the picture all is background again, so nothing of the loading
  // frame remains.
  EXPECT_EQ(ContarCor(imagem, kFundo, imagem.rect()), 105 * 105 - 40 * 30);
}

// A failed picture keeps the error status in its frame and tells why in the control's hint,
// whatever failed: the server, the connection, the address or the file's content. A picture that
// arrives, or no picture at all, leaves no hint.
TEST_F(ControleURL, AFailedPictureKeepsItsStatusAndTellsWhyInTheHint) {
  // This second server exists only to yield an address at which nobody listens: its URL is taken
  // while it runs, and then it is stopped.
  TServidorHTTPLocal desligado;
  const QString fechado = desligado.URL(QStringLiteral("/retrato.png"));
  desligado.Parar();
  TRespostaTeste texto;
  // The request succeeds and the path ends in .png, so only the content can tell that this is no
  // picture.
  texto.Corpo = QByteArray("nenhuma figura aqui").repeated(8);
  Servidor.Definir("/texto.png", texto);
  TRespostaTeste gigante;
  // Ten thousand million pixels, about 40 GB at four bytes each, which stands for a picture no
  // control could hold in memory.
  gigante.Corpo = PngGigante(100000, 100000);
  Servidor.Definir("/gigante.png", gigante);
  struct TCaso {
    const char* Nome;
    QString URL;
    const char* Motivo;
  };
  const TCaso casos[] = {
      {"missing on the server", Servidor.URL(QStringLiteral("/ausente.png")), "HTTP 404"},
      {"nobody listening", fechado, "conexão recusada"},
      {"not a picture", Servidor.URL(QStringLiteral("/texto.png")), "não é uma imagem"},
      {"too large to decode", Servidor.URL(QStringLiteral("/gigante.png")), "imagem grande demais"},
      {"a scheme never fetched", QStringLiteral("gopher://127.0.0.1/retrato.png"), "endereço inválido"},
      {"no address at all", QStringLiteral("retrato de Aelin"), "endereço inválido"},
      {"no such local file", QStringLiteral("file:///nao/existe/retrato.png"), "arquivo não encontrado ou ilegível"},
  };
  TFichaFoto ficha;
  TForm janela(nullptr);
  TDBImagemEspia controle(nullptr, &janela);
  controle.SetDataField(QStringLiteral("Foto"));
  controle.SetDataSource(ficha.Fonte);
  // Both conditions are needed, since the status can still say that it is loading when the
  // download itself is over. Inner() is read without a check, so this may be called only once an
  // address has been written.
  const auto terminou = [&] {
    return !controle.Frente()->Downloading() && !controle.Frente()->Inner()->TextoStatus().StartsWith(u"Carregando");
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    ficha.Gravar(caso.URL);
    // Checked before events are processed, so even an address that is wrong from the start gives
    // its reason later, through the event loop, and the hint of the case before is already gone.
    EXPECT_TRUE(controle.Hint().IsEmpty()) << "a new address forgets the last failure";
    ASSERT_TRUE(ProcessarAte(terminou));
    EXPECT_EQ(controle.Frente()->Inner()->TextoStatus(), QStringLiteral("Erro ao carregar imagem"));
    EXPECT_EQ(controle.Hint(), String::FromUtf8(caso.Motivo));
    const QImage imagem = Renderizar(*Widget(controle));
    // More than 5512 of the 11025 pixels must be white.
    EXPECT_GT(ContarCor(imagem, 0xFFFFFF, imagem.rect()), 105 * 105 / 2) << "the status text's white box";
  }
  ficha.Gravar(ServirImagem("/retrato.png", ImagemSolida(20, 20, kAzul)));
  ASSERT_TRUE(ProcessarAte([&] { return controle.Picture() != nullptr; }));
  EXPECT_TRUE(controle.Hint().IsEmpty());
  // Fails once more on purpose: the picture before has emptied the hint, so without a new reason
  // the last check would prove nothing.
  ficha.Gravar(fechado);
  ASSERT_TRUE(ProcessarAte(terminou));
  ficha.Gravar(QString());
  EXPECT_TRUE(controle.Hint().IsEmpty()) << "no picture, no reason";
  EsperarDownloads();
}

// ---------------------------------------------------------------------------------------------
// TKDBUrlImage

TEST_F(ControleURL, TheBoundFieldsTextIsTheUrl) {
  const QString a = ServirImagem("/a.png", ImagemSolida(20, 20, kAzul));
  const QString b = ServirRetido("/b.png");
  TFichaFoto ficha;
  TForm janela(nullptr);
  TDBImagemEspia controle(nullptr, &janela);
  controle.SetDataField(QStringLiteral("Foto"));
  controle.SetDataSource(ficha.Fonte);
  // The dataset is already open, so the link finds the field as soon as it gets the data source.
  EXPECT_EQ(controle.Field(), ficha.Foto);
  EXPECT_TRUE(controle.Frente()->URL().IsEmpty()) << "an empty dataset shows nothing";
  EXPECT_TRUE(SoFundo(Renderizar(*Widget(controle))));

  ficha.Gravar(a);
  EXPECT_EQ(controle.Frente()->URL(), a);
  ASSERT_TRUE(ProcessarAte([&] { return controle.Picture() != nullptr; }));
  // (105 - 20) / 2 = 42, rounded down, on both axes.
  EXPECT_EQ(CaixaDaCor(Renderizar(*Widget(controle)), kAzul, 0), QRect(42, 42, 20, 20));

  ficha.DataSet->Edit();
  ficha.Foto->SetAsString(b);  // switches at once, before the post
  EXPECT_EQ(controle.Frente()->URL(), b);
  // The address is a held one, so the download is certain to be still running here.
  EXPECT_TRUE(controle.Frente()->Downloading());
  ficha.Foto->Clear();
  EXPECT_TRUE(controle.Frente()->URL().IsEmpty()) << "null shows nothing";
  EXPECT_TRUE(SoFundo(Renderizar(*Widget(controle))));
  // Back to the first address within the same edit; the post that follows must leave it as it is.
  ficha.Foto->SetAsString(a);
  ficha.DataSet->Post();
  EXPECT_EQ(controle.Frente()->URL(), a);

  ficha.DataSet->Close();
  EXPECT_TRUE(controle.Frente()->URL().IsEmpty()) << "a closed dataset shows nothing";
  // The link lets go of the field when the dataset closes, although the field object itself still
  // exists in the dataset.
  EXPECT_EQ(controle.Field(), nullptr);

  // The control keeps the setting in its data link, as the check on the link below shows.
  controle.SetReadOnly(true);
  EXPECT_TRUE(controle.GetReadOnly());
  ASSERT_NE(controle.DataLink(), nullptr);
  EXPECT_EQ(controle.DataLink()->DataSource(), ficha.Fonte);
  EXPECT_TRUE(controle.DataLink()->ReadOnly());

  delete ficha.Fonte;  // the control hears that its data source is gone
  EXPECT_EQ(controle.GetDataSource(), nullptr);
  EsperarDownloads();
}

TEST_F(ControleURL, AFieldTheDatasetLacksIsReportedWhenTheLinkBecomesActive) {
  TFichaFoto ficha;
  TKDBUrlImage controle(nullptr);
  // Accepted without complaint, since there is no dataset yet to look the name up in. The error
  // comes when the data source brings an open dataset.
  controle.SetDataField(QStringLiteral("Retrato"));
  try {
    controle.SetDataSource(ficha.Fonte);
    ADD_FAILURE() << "an unknown field was accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().Contains(u"Field 'Retrato' not found")) << e.Message();
  }
  EXPECT_EQ(controle.Field(), nullptr);
}

// Two sheets whose "Foto" holds the same URL share one download and one picture, and each
// control repaints on the changes of its own front object.
TEST_F(ControleURL, TwoSheetsWithTheSameUrlShareOnePicture) {
  const QString url = ServirImagem("/comum.png", ImagemSolida(30, 30, kAzul));
  TFichaFoto primeira;
  TFichaFoto segunda;
  TForm janela(nullptr);
  TControl pai(nullptr, &janela);
  janela.SetBounds(0, 0, 300, 200);
  pai.SetBounds(0, 0, 300, 200);
  auto* a = new TDBImagemEspia(nullptr, &pai);
  auto* b = new TDBImagemEspia(nullptr, &pai);
  // The second control stands beside the first, not over it, so both are visible and both have
  // reason to repaint.
  b->SetBounds(150, 0, 105, 105);
  for (auto [controle, ficha] : {std::pair{a, &primeira}, std::pair{b, &segunda}}) {
    controle->SetDataField(QStringLiteral("Foto"));
    controle->SetDataSource(ficha->Fonte);
  }
  janela.Show();
  ProcessarPor(std::chrono::milliseconds(20));
  // Forgets the paints of the showing, so that the counts below come from the picture.
  a->Pinturas = b->Pinturas = 0;

  // No events are processed between the two writes, so the second control asks for the address
  // before the first one's picture has been taken in, and has to join it.
  primeira.Gravar(url);
  segunda.Gravar(url);
  ASSERT_TRUE(ProcessarAte([&] { return a->Picture() && b->Picture(); }));
  EsperarDownloads();
  // Each control has a front object of its own, but both lead to the same inner picture, and the
  // server saw a single request.
  EXPECT_EQ(a->Frente()->Inner(), b->Frente()->Inner());
  EXPECT_EQ(Servidor.PedidosPara("/comum.png"), 1);
  EXPECT_GT(a->Pinturas, 0);
  EXPECT_GT(b->Pinturas, 0);
  // Measured inside the control, so its place at x = 150 does not count: (105 - 30) / 2 = 37,
  // rounded down.
  EXPECT_EQ(CaixaDaCor(Renderizar(*Widget(*b)), kAzul, 0), QRect(37, 37, 30, 30));
}

}  // namespace
