// Forms read from a stored description (ComponentReader): what each setting does to the controls,
// names found once the form is loaded, and the settings the controls refuse.
#include "platform/core/ComponentReader.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/DBCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/qt/gui/GraphicsQt.h"

#include "common/Componentes.h"
#include "data/Fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using V = TPropertyValue;

// The class names that the tables of these tests may use, each tied to the type to create. A table
// that names a further class needs an entry here.
constexpr TComponentClass Classes[] = {
    ComponentClass<TPageControl>(u"TPageControl"),
    ComponentClass<TTabSheet>(u"TTabSheet"),
    ComponentClass<TImage>(u"TImage"),
    ComponentClass<TEdit>(u"TEdit"),
    ComponentClass<TDBEdit>(u"TDBEdit"),
    ComponentClass<TDBMemo>(u"TDBMemo"),
};

// A form that reads Tabela in its constructor, after making what a description cannot hold: the
// data source "Fonte" (on Dados) and the pop-up menu "Menu".
class TFormLida : public TForm {
public:
  explicit TFormLida(std::span<const TComponentDescription> Tabela, TDataSet* Dados = nullptr) : TForm(nullptr) {
    // The source and the menu are created inside this call and ahead of ReadComponents, so both
    // exist when the names in the description are looked up. Dados may be null, which leaves the
    // source without a dataset.
    ReadDescription([&] {
      Fonte = new TDataSource(this);
      Fonte->SetName(QStringLiteral("Fonte"));
      Fonte->SetDataSet(Dados);
      Menu = new TPopupMenu(this);
      Menu->SetName(QStringLiteral("Menu"));
      ReadComponents(*this, Tabela, Classes);
    });
  }

  template <class T>
  T* Controle(const char16_t* Nome) const {
    // The cast gives null both for a name that is not found and for a control of another class, so
    // either mistake in a test ends in the exception and not in a null pointer.
    auto* achado = dynamic_cast<T*>(FindComponent(String(Nome)));
    if (!achado) throw std::runtime_error("the form has no such control");
    return achado;
  }

  TDataSource* Fonte = nullptr;
  TPopupMenu* Menu = nullptr;
};

struct TFormDeleter {
  void operator()(TForm* Form) const { Form->Free(); }
};
using TFormPtr = std::unique_ptr<TFormLida, TFormDeleter>;

constexpr TPropertyDescription Formulario[] = {{u"AutoScroll", V::Boolean(true)}};

TEST(StoredDescription, BindsTheBoxesByNameOnceLoadedAndTheFormOwnsThem) {
  // The names are written in lower case while the components are called Fonte and Menu, so the
  // lookup has to ignore case. The arrays are static because a constexpr table can only point to
  // objects with static storage.
  static constexpr TPropertyDescription caixa[] = {{u"DataSource", V::Ident(u"fonte")},
                                                   {u"DataField", V::Str(u"Nome")},
                                                   {u"PopupMenu", V::Ident(u"menu")},
                                                   {u"ReadOnly", V::Boolean(true)}};
  // The third value of a row is the index of its parent's row: -1 for the form itself, 0 for a
  // control placed on the form. The first row carries the form's own settings.
  static constexpr TComponentDescription tabela[] = {{u"TFormLida", u"frm", -1, Formulario},
                                                     {u"TDBEdit", u"Caixa", 0, caixa}};
  TFichaTeste ficha;
  ficha.Adicionar("Ana", 30);
  TFormPtr form(new TFormLida(tabela, ficha.DS));
  auto* lida = form->Controle<TDBEdit>(u"Caixa");
  EXPECT_EQ(lida->Owner(), form.get());
  EXPECT_EQ(lida->Parent(), form.get());
  EXPECT_EQ(lida->DataSource(), form->Fonte);
  EXPECT_EQ(lida->Text(), QStringLiteral("Ana"));
  EXPECT_TRUE(lida->ReadOnly());
  EXPECT_EQ(lida->PopupMenu(), form->Menu);
  EXPECT_TRUE(form->AutoScroll());

  // No component is called Outra, so the name is still unresolved once the form is loaded and the
  // constructor throws.
  static constexpr TPropertyDescription outra[] = {{u"DataSource", V::Ident(u"Outra")}};
  static constexpr TComponentDescription semFonte[] = {{u"TFormLida", u"frm", -1, {}},
                                                       {u"TDBEdit", u"Caixa", 0, outra}};
  EXPECT_THROW(TFormLida{semFonte}, EInvalidOperation);
}

TEST(StoredDescription, FontsColoursAndPointersReachTheWidgets) {
  // These values differ from what a box would take from its page, so that each check below can
  // tell a setting that was applied from one that was inherited: the page asks for red text and
  // height 21, this box for green and 24.
  static constexpr TPropertyDescription nome[] = {{u"Left", V::Integer(119)},
                                                  {u"Top", V::Integer(74)},
                                                  {u"Width", V::Integer(512)},
                                                  {u"Height", V::Integer(30)},
                                                  {u"Cursor", V::Ident(u"crHandPoint")},
                                                  {u"Font.Name", V::Str(u"Matrix")},
                                                  {u"Font.Style", V::Set(u"fsBold")},
                                                  {u"Font.Height", V::Integer(-24)},
                                                  {u"Font.Charset", V::Ident(u"ANSI_CHARSET")},
                                                  {u"Font.Color", V::Integer(0x008000)},
                                                  {u"Color", V::Ident(u"clInfoBk")}};
  // Integer colours hold red in the lowest byte and blue in the third, the reverse of the usual
  // web notation: 0xF0FBFF has to come out as QColor(0xFF, 0xFB, 0xF0). In the same way the page's
  // 0x0000FF is red, not blue.
  static constexpr TPropertyDescription creme[] = {{u"Color", V::Integer(0xF0FBFF)},
                                                   {u"Font.Style", V::Set(u"fsItalic, fsUnderline")}};
  static constexpr TPropertyDescription memo[] = {{u"ScrollBars", V::Ident(u"ssVertical")},
                                                  {u"Font.Color", V::Ident(u"clBlue")}};
  // Font settings of the sheet serve as defaults for the controls on it. Creme gives a style but
  // no height, so it ends up with the sheet's 21 pixels.
  static constexpr TPropertyDescription pagina[] = {{u"Font.Color", V::Integer(0x0000FF)},
                                                    {u"Font.Height", V::Integer(-21)}};
  // Parents go by row index: Paginas (row 1) is on the form, Folha (row 2) is in Paginas, and the
  // rows with parent 2 are on Folha. Inserting a row shifts the indices of those after it.
  static constexpr TComponentDescription tabela[] = {
      {u"TFormLida", u"frm", -1, {}}, {u"TPageControl", u"Paginas", 0, {}}, {u"TTabSheet", u"Folha", 1, pagina},
      {u"TDBEdit", u"Nome", 2, nome}, {u"TDBEdit", u"Creme", 2, creme},     {u"TDBMemo", u"Memo", 2, memo},
      {u"TImage", u"Fundo", 2, {}},
  };
  TFormPtr form(new TFormLida(tabela));
  auto* caixa = form->Controle<TDBEdit>(u"Nome");
  EXPECT_EQ(caixa->BoundsRect(), Bounds(119, 74, 512, 30));
  // The Qt editor inside has to fill the whole control, so its size is checked apart from the
  // control's bounds.
  EXPECT_EQ(EditorDeLinha(*caixa)->size(), QSize(512, 30));
  EXPECT_EQ(Widget(*caixa)->font().family(), QStringLiteral("Matrix"));
  // A negative Font.Height gives the character height in pixels, so -24 becomes a pixel size of
  // 24.
  EXPECT_EQ(Widget(*caixa)->font().pixelSize(), 24);
  EXPECT_TRUE(Widget(*caixa)->font().bold());
  EXPECT_FALSE(Widget(*caixa)->font().italic());
  EXPECT_EQ(caixa->FontCharset(), ANSI_CHARSET);
  // Qt keeps a separate colour for each palette group. One set for the active group alone would
  // change as soon as the window lost the focus.
  for (const auto grupo : {QPalette::Active, QPalette::Inactive})
    EXPECT_EQ(EditorDeLinha(*caixa)->palette().color(grupo, QPalette::Text), QColor(0, 128, 0));
  EXPECT_EQ(EditorDeLinha(*caixa)->palette().color(QPalette::Base), ColorToQColor(clInfoBk));
  EXPECT_EQ(caixa->Cursor(), crHandPoint);
  EXPECT_EQ(Widget(*caixa)->cursor().shape(), Qt::PointingHandCursor);

  auto* outra = form->Controle<TDBEdit>(u"Creme");
  EXPECT_EQ(EditorDeLinha(*outra)->palette().color(QPalette::Base), QColor(0xFF, 0xFB, 0xF0));
  // The set replaces the whole style: bold is absent from "fsItalic, fsUnderline" and so must be
  // off.
  EXPECT_TRUE(Widget(*outra)->font().italic() && Widget(*outra)->font().underline() && !Widget(*outra)->font().bold());
  EXPECT_EQ(Widget(*outra)->font().pixelSize(), 21) << "the page's height, which the box does not set";
  EXPECT_EQ(outra->FontCharset(), DEFAULT_CHARSET);
  EXPECT_EQ(Widget(*outra)->cursor().shape(), Qt::IBeamCursor) << "an edit box's own pointer";

  auto* notas = form->Controle<TDBMemo>(u"Memo");
  EXPECT_EQ(notas->ScrollBars(), TScrollStyle::ssVertical);
  // ssVertical means a bar that is shown even when the text fits, hence the always-on policy and
  // not the as-needed one.
  EXPECT_EQ(EditorDeMemo(*notas)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(EditorDeMemo(*notas)->palette().color(QPalette::Text), QColor(0, 0, 255));
  // A box's colour is its text's only: its scroll bar keeps the page's arrows.
  EXPECT_EQ(Widget(*notas)->palette().color(QPalette::WindowText), QColor(255, 0, 0));

  auto* folha = form->Controle<TTabSheet>(u"Folha");
  // Both roles are checked because Qt draws plain widget text with WindowText and the text of edit
  // fields with Text; a page colour set on one of them would miss part of its children.
  for (const auto papel : {QPalette::WindowText, QPalette::Text})
    EXPECT_EQ(Widget(*folha)->palette().color(QPalette::Inactive, papel), QColor(255, 0, 0));
  // No Cursor is set for the image, so it keeps the arrow, just as the box without that setting
  // keeps its I-beam.
  EXPECT_EQ(Widget(*form->Controle<TImage>(u"Fundo"))->cursor().shape(), Qt::ArrowCursor);
}

TEST(StoredDescription, PagesJoinTheirPageControlAndTheActivePageWaitsForThem) {
  // Index 2 is read with the page control, before it has a single page, so it has to be kept until
  // the three sheets have joined.
  static constexpr TPropertyDescription paginas[] = {{u"ActivePageIndex", V::Integer(2)}};
  static constexpr TPropertyDescription primeira[] = {{u"Caption", V::Str(u"Página 1")}, {u"PageIndex", V::Integer(0)}};
  // Capa is read after Folha1 and asks for the same place 0. It is inserted there and pushes
  // Folha1 to 1.
  static constexpr TPropertyDescription antes[] = {{u"Caption", V::Str(u"Capa")}, {u"PageIndex", V::Integer(0)}};
  // Place 9 lies beyond the end, so this page simply goes last, at index 2.
  static constexpr TPropertyDescription terceira[] = {{u"Caption", V::Str(u"Página 3")}, {u"PageIndex", V::Integer(9)}};
  static constexpr TComponentDescription tabela[] = {
      {u"TFormLida", u"frm", -1, {}},         {u"TPageControl", u"Paginas", 0, paginas},
      {u"TTabSheet", u"Folha1", 1, primeira}, {u"TTabSheet", u"Capa", 1, antes},
      {u"TTabSheet", u"Folha3", 1, terceira},
  };
  TFormPtr form(new TFormLida(tabela));
  auto* controle = form->Controle<TPageControl>(u"Paginas");
  ASSERT_EQ(controle->PageCount(), 3);
  EXPECT_EQ(controle->Pages(0), form->Controle<TTabSheet>(u"Capa"));
  EXPECT_EQ(controle->Pages(1), form->Controle<TTabSheet>(u"Folha1"));
  EXPECT_EQ(controle->Pages(2)->Caption(), QStringLiteral("Página 3"));
  EXPECT_EQ(AbasNativas(*controle)->tabText(0), QStringLiteral("Capa"));
  EXPECT_EQ(controle->ActivePageIndex(), 2);
  // Once loaded, the index applies at once; one without a page changes nothing.
  controle->SetActivePageIndex(0);
  controle->SetActivePageIndex(7);
  EXPECT_EQ(controle->ActivePageIndex(), 0);
}

// Tab visits a parent's boxes by their tab order, equal places in creation order.
TEST(StoredDescription, TabGoesThroughEachParentsBoxesInTheirTabOrder) {
  // The tab order is made to disagree with both creation order and position: either of those would
  // give A, B, C, while the places 2, 0 and 1 give B, C, A.
  static constexpr TPropertyDescription a[] = {{u"Top", V::Integer(0)}, {u"TabOrder", V::Integer(2)}};
  static constexpr TPropertyDescription b[] = {{u"Top", V::Integer(40)}, {u"TabOrder", V::Integer(0)}};
  static constexpr TPropertyDescription c[] = {{u"Top", V::Integer(80)}, {u"TabOrder", V::Integer(1)}};
  static constexpr TComponentDescription tabela[] = {
      {u"TFormLida", u"frm", -1, {}}, {u"TEdit", u"A", 0, a}, {u"TEdit", u"B", 0, b}, {u"TEdit", u"C", 0, c}};
  TFormPtr form(new TFormLida(tabela));
  const auto caixa = [&](const char16_t* nome) -> TControl* { return form->Controle<TEdit>(nome); };
  EXPECT_EQ(form->TabStops(), (std::vector<TControl*>{caixa(u"B"), caixa(u"C"), caixa(u"A")}));

  // A asks for the place B holds and has to come before it, not after; B and C keep their order
  // behind it.
  form->Controle<TEdit>(u"A")->SetTabOrder(0);
  EXPECT_EQ(form->TabStops(), (std::vector<TControl*>{caixa(u"A"), caixa(u"B"), caixa(u"C")}));
}

// One refused setting: a label for the trace, the row that goes under the form, and the exact
// message expected.
struct TRecusa {
  const char* Caso;
  TComponentDescription Entrada;
  const char* Mensagem;
};

constexpr TPropertyDescription CursorDesconhecido[] = {{u"Cursor", V::Ident(u"crHourGlass")}};
constexpr TPropertyDescription AlturaZero[] = {{u"Font.Height", V::Integer(0)}};
// fsBold is valid, so the message has to single out the unknown element fsShadow and not quote the
// whole set.
constexpr TPropertyDescription EstiloDesconhecido[] = {{u"Font.Style", V::Set(u"fsBold, fsShadow")}};
constexpr TPropertyDescription CorDesconhecida[] = {{u"Color", V::Ident(u"clCreme")}};
// One more than the largest 32-bit value, 4294967295. Cutting it to 32 bits would turn it into 0,
// a valid colour, so the range has to be checked before narrowing.
constexpr TPropertyDescription CorGrande[] = {{u"Color", V::Integer(0x100000000)}};
// The value is valid, but an edit box has no scroll bars, so here the setting itself is refused as
// unknown. The next array is the reverse: a memo knows the setting but not the value.
constexpr TPropertyDescription BarrasNaCaixa[] = {{u"ScrollBars", V::Ident(u"ssVertical")}};
constexpr TPropertyDescription BarrasDesconhecidas[] = {{u"ScrollBars", V::Ident(u"ssAlgumas")}};

// A message starts with the control's name and the setting's, joined by a dot, then gives the
// reason. The misplaced page has no setting at fault, so only its name comes before the colon.
TEST(StoredDescription, ASettingTheControlsRefuseIsAReadErrorNamingItsControl) {
  const TRecusa casos[] = {
      {"unknown cursor", {u"TEdit", u"Caixa", 0, CursorDesconhecido}, "Caixa.Cursor: valor desconhecido 'crHourGlass'"},
      {"font height 0", {u"TEdit", u"Caixa", 0, AlturaZero}, "Caixa.Font.Height: A altura da fonte não pode ser zero"},
      {"unknown font style",
       {u"TEdit", u"Caixa", 0, EstiloDesconhecido},
       "Caixa.Font.Style: valor desconhecido 'fsShadow'"},
      {"unknown colour", {u"TEdit", u"Caixa", 0, CorDesconhecida}, "Caixa.Color: valor desconhecido 'clCreme'"},
      {"colour out of range", {u"TEdit", u"Caixa", 0, CorGrande}, "Caixa.Color: cor fora do intervalo: 4294967296"},
      {"another class's setting", {u"TEdit", u"Caixa", 0, BarrasNaCaixa}, "Caixa.ScrollBars: propriedade desconhecida"},
      {"unknown scroll bars",
       {u"TDBMemo", u"Memo", 0, BarrasDesconhecidas},
       "Memo.ScrollBars: valor desconhecido 'ssAlgumas'"},
      {"a page outside a page control",
       {u"TTabSheet", u"Folha", 0, {}},
       "Folha: uma página só pode estar num controle de páginas"},
  };
  for (const TRecusa& caso : casos) {
    SCOPED_TRACE(caso.Caso);
    // The form is row 0, so parent 0 in the case's row puts the control directly on the form. For
    // the TTabSheet case that placement alone is the error.
    const TComponentDescription tabela[] = {{u"TFormLida", u"frm", -1, {}}, caso.Entrada};
    // Stays empty when nothing is thrown, so a setting that was accepted fails the comparison
    // below. An exception of another type is not caught here and fails the test by itself.
    std::string mensagem;
    try {
      TFormPtr form(new TFormLida(tabela));
    } catch (const EReadError& erro) {
      mensagem = erro.Message().ToUtf8();
    }
    EXPECT_EQ(mensagem, caso.Mensagem);
  }
}

}  // namespace
