// The view's stored description (generated at build time from src/sheet/TfrmTeste.ui): what it
// holds, where, and in which creation and focus order. It needs only the platform's reader types,
// so it also runs in the Windows build.
#include "platform/core/ComponentReader.h"
#include "platform/gui/Graphics.h"  // colours

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

#include "sheet/TfrmTesteDescricao.inc"

using TEntrada = TComponentDescription;

// The description is one flat array in creation order, and Parent is an index into that same
// array. Entry 0 is the form and entry 1 the page control, which tests below rely on by position.
// The helpers return pointers and references to these entries, so they outlive the span made here.
std::span<const TEntrada> Tabela() {
  return DescricaoTfrmTeste;
}

std::string Utf8(const String& s) {
  return s.ToUtf8();
}

// Pointer subtraction from the start of the table, so e has to be a reference to an entry of the
// table itself. A copy of an entry gives undefined behaviour, which is why the loops bind with
// const TEntrada& and the lists hold pointers.
int Indice(const TEntrada& e) {
  return static_cast<int>(&e - Tabela().data());
}

// The value of the setting Nome, if the entry has one (the last, if it has several).
std::optional<TPropertyValue> Ajuste(const TEntrada& e, std::u16string_view Nome) {
  std::optional<TPropertyValue> achado;
  for (const TPropertyDescription& p : e.Properties)
    if (Nome == p.Name) achado = p.Value;
  return achado;
}

// An absent setting gives Falta. The default -1 is also a legal coordinate: the page control
// really has Left -1. Where the difference matters, pass another Falta or ask Ajuste for
// has_value().
int Inteiro(const TEntrada& e, std::u16string_view Nome, int Falta = -1) {
  const auto valor = Ajuste(e, Nome);
  return valor ? valor->AsInteger() : Falta;
}

// Brings a setting of several kinds to one UTF-8 text, so that a test can compare it with a
// literal. An absent setting and an empty set both give "", so presence has to be checked through
// Ajuste.
std::string Texto(const TEntrada& e, std::u16string_view Nome) {
  const auto valor = Ajuste(e, Nome);
  if (!valor) return {};
  // A set is taken from its raw Text, which is how Font.Style compares as "fsBold" or, with no
  // style, as "".
  if (valor->Kind == TValueKind::vaSet) return Utf8(String(valor->Text));
  if (valor->Kind == TValueKind::vaTrue || valor->Kind == TValueKind::vaFalse)
    return valor->AsBoolean() ? "true" : "false";
  // A number becomes its decimal digits, so a colour stored as a number can be compared in the
  // same column as one stored by name.
  if (valor->Kind == TValueKind::vaInt) return std::to_string(valor->Int);
  return Utf8(valor->AsString());
}

// The defaulted == compares all four numbers. PrintTo is the hook through which GoogleTest prints
// a value, so a failed comparison shows "(119, 74, 512, 30)" instead of raw bytes.
struct TLimites {
  int Left, Top, Width, Height;
  friend bool operator==(const TLimites&, const TLimites&) = default;
  friend void PrintTo(const TLimites& l, std::ostream* o) {
    *o << "(" << l.Left << ", " << l.Top << ", " << l.Width << ", " << l.Height << ")";
  }
};

// The order inside the braces has to follow the members of TLimites, since all four are plain ints
// and a swap would still compile. A setting the entry lacks shows up as -1.
TLimites Limites(const TEntrada& e) {
  return {Inteiro(e, u"Left"), Inteiro(e, u"Top"), Inteiro(e, u"Width"), Inteiro(e, u"Height")};
}

std::string Classe(const TEntrada& e) {
  return Utf8(String(e.ClassName));
}

// Empty for an entry without a DataField, which is how the tests recognise an unbound control.
std::string Campo(const TEntrada& e) {
  return Texto(e, u"DataField");
}

// The pages in order, and each page's controls in creation order.
std::vector<const TEntrada*> Paginas() {
  std::vector<const TEntrada*> paginas;
  for (const TEntrada& e : Tabela())
    if (Classe(e) == "TTabSheet") paginas.push_back(&e);
  return paginas;
}

std::vector<const TEntrada*> Controles(int Pagina) {
  // The page's own index in the table is what its children carry in Parent. at() throws for a page
  // that does not exist, and a negative number becomes a huge one in the cast and throws as well.
  const int pai = Indice(*Paginas().at(static_cast<std::size_t>(Pagina)));
  std::vector<const TEntrada*> controles;
  for (const TEntrada& e : Tabela())
    if (e.Parent == pai) controles.push_back(&e);
  return controles;
}

// The control of page `pagina` (0-based) bound to `campo`; with two, the one at `topo`.
const TEntrada& Controle(int Pagina, const std::string& campo, int topo = -1) {
  // Without topo the first match in creation order wins, so a field with two controls needs topo
  // to reach a particular one. The list is a temporary, but the reference returned is to the
  // table's entry and stays valid.
  for (const TEntrada* c : Controles(Pagina))
    if (Campo(*c) == campo && (topo < 0 || Inteiro(*c, u"Top") == topo)) return *c;
  // There is no entry to return a reference to, so the lookup throws; GoogleTest reports that as a
  // failure of the running test, with the field's name in the message.
  throw std::runtime_error("no control bound to " + campo);
}

int ContarClasse(const std::string& classe) {
  return static_cast<int>(
      std::count_if(Tabela().begin(), Tabela().end(), [&](const TEntrada& e) { return Classe(e) == classe; }));
}

TEST(TfrmTesteLayout, HoldsEveryControlOfTheViewOnThreePages) {
  const TEntrada& form = Tabela()[0];
  EXPECT_EQ(Classe(form), "TfrmTeste");
  EXPECT_EQ(Utf8(String(form.Name)), "frmTeste");
  EXPECT_EQ(form.Parent, -1);
  EXPECT_EQ(Limites(form), (TLimites{-37, 0, 1032, 780}));
  const TEntrada& paginas = Tabela()[1];
  EXPECT_EQ(Classe(paginas), "TPageControl");
  EXPECT_EQ(Utf8(String(paginas.Name)), "PageControl1");
  EXPECT_EQ(paginas.Parent, 0);
  EXPECT_EQ(Limites(paginas), (TLimites{-1, 0, 1000, 1065}));
  EXPECT_EQ(Texto(paginas, u"Cursor"), "crHandPoint");
  EXPECT_EQ(Inteiro(paginas, u"ActivePageIndex"), 0);
  // Fatal, because the loop below indexes the list without a bounds check.
  ASSERT_EQ(Paginas().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const TEntrada& pagina = *Paginas()[static_cast<std::size_t>(i)];
    EXPECT_EQ(Utf8(String(pagina.Name)), "TabSheet" + std::to_string(i + 1));
    EXPECT_EQ(pagina.Parent, 1);
    EXPECT_EQ(Texto(pagina, u"Caption"), "Página " + std::to_string(i + 1));
    EXPECT_EQ(Inteiro(pagina, u"PageIndex"), i);
  }
  // These counts are of the whole table, whatever the parent, and add up to 249.
  const std::vector<std::pair<std::string, int>> contagens = {
      {"TDBEdit", 217},           {"TDBMemo", 3},      {"TKDBBolinhaNumerica", 22},
      {"TKDBBolinhaBooleana", 3}, {"TKDBUrlImage", 1}, {"TImage", 3}};
  std::size_t total = 0;
  for (const auto& [classe, esperado] : contagens) {
    EXPECT_EQ(ContarClasse(classe), esperado) << classe;
    total += static_cast<std::size_t>(esperado);
  }
  // Counted by parent this time, not by class. If both ways give 249, no control of an unlisted
  // class sits on a page.
  std::size_t controles = 0;
  for (int p = 0; p < 3; ++p) controles += Controles(p).size();
  EXPECT_EQ(controles, total) << "a control of another class slipped in";
  // 2 + 3 + 249 = 254 entries. An entry hung under the form, or under another control, would raise
  // the size without raising the count of page controls.
  EXPECT_EQ(Tabela().size(), 2 + 3 + total) << "only the form, the page control, its pages and their controls";
}

// Accepts ASCII letters, digits and '_', not starting with a digit. The casts are needed because
// the cctype functions are undefined for negative values, which the bytes of an accented UTF-8
// letter can be where char is signed.
bool Identificador(const std::string& nome) {
  if (nome.empty() || std::isdigit(static_cast<unsigned char>(nome[0]))) return false;
  return std::all_of(nome.begin(), nome.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

TEST(TfrmTesteLayout, NamesAreUniqueIdentifiers) {
  std::set<std::string> nomes;
  for (const TEntrada& e : Tabela()) {
    const std::string nome = Utf8(String(e.Name));
    EXPECT_TRUE(Identificador(nome)) << nome;
    // insert() reports false when the name is already in the set, so the failure appears at the
    // second holder of the name.
    EXPECT_TRUE(nomes.insert(nome).second) << nome << " twice";
  }
}

TEST(TfrmTesteLayout, EveryEditBoxIs30HighWithAHandCursorAndAFontOfItsOwn) {
  for (const TEntrada& e : Tabela()) {
    if (Classe(e) != "TDBEdit") continue;
    SCOPED_TRACE(Campo(e));
    EXPECT_EQ(Inteiro(e, u"Height"), 30);
    EXPECT_EQ(Texto(e, u"Cursor"), "crHandPoint");
    EXPECT_FALSE(Texto(e, u"Font.Name").empty());
    // The fallback is 0 here so that a missing height fails the check; the usual -1 would pass as
    // negative.
    EXPECT_LT(Inteiro(e, u"Font.Height", 0), 0) << "a character height in pixels";
    // Asks for presence, not content: a plain font has an empty style set, which Texto could not
    // tell from no setting at all.
    EXPECT_TRUE(Ajuste(e, u"Font.Style").has_value());
  }
}

TEST(TfrmTesteLayout, EveryFieldIsBoundThroughItsPagesDataSource) {
  const std::string fontes[] = {"CaixadeTexto", "Página2", "Página3"};
  // Distinct fields per page, 244 in all. Controls bound to them number 245, and the 4 left of the
  // 249 are the three background pictures and the unbound dot of page 2.
  const std::size_t campos[] = {93, 100, 51};
  for (int i = 0; i < 3; ++i) {
    std::set<std::string> distintos;
    std::size_t ligacoes = 0;
    for (const TEntrada* c : Controles(i)) {
      if (Campo(*c).empty()) continue;
      EXPECT_EQ(Texto(*c, u"DataSource"), fontes[i]) << Campo(*c);
      // Texto reads a quoted string and an identifier alike, so the kind is checked apart: the
      // setting has to be a reference to a component.
      EXPECT_EQ(Ajuste(*c, u"DataSource")->Kind, TValueKind::vaIdent) << "a component's name";
      // The set counts a repeated field once while ligacoes counts each control, so the two differ
      // by exactly the repeated bindings.
      distintos.insert(Campo(*c));
      ++ligacoes;
    }
    EXPECT_EQ(distintos.size(), campos[i]) << fontes[i];
    // Only "Dinheiro" has two controls.
    EXPECT_EQ(ligacoes, campos[i] + (i == 0 ? 1 : 0)) << fontes[i];
  }
}

// One expected position. The control is looked up by its page and field, not by its component
// name, so renaming a component does not disturb the table.
struct TPosicao {
  int Pagina;
  const char* Campo;
  TLimites Limites;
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
  for (const auto& p : posicoes) EXPECT_EQ(Limites(Controle(p.Pagina, p.Campo)), p.Limites) << p.Campo;
  // "Dinheiro" is absent from the table above because a lookup by field alone would reach just one
  // of its two boxes. The top picks the box, and a box moved vertically makes Controle throw.
  EXPECT_EQ(Limites(Controle(0, "Dinheiro", 992)), (TLimites{358, 992, 336, 30}));
  EXPECT_EQ(Limites(Controle(0, "Dinheiro", 1051)), (TLimites{358, 1051, 336, 30}));
  for (int p = 0; p < 3; ++p) {
    // On page 2 the unbound dot is created first, so the background picture is the second control
    // there and the first on the other two pages.
    const TEntrada& fundo = *Controles(p).at(p == 1 ? 1 : 0);
    EXPECT_EQ(Classe(fundo), "TImage");
    EXPECT_EQ(Limites(fundo), (TLimites{0, 0, 997, 1040}));
    EXPECT_EQ(Texto(fundo, u"Picture"), "fundos/pagina" + std::to_string(p + 1) + ".tif") << "an embedded picture";
  }
}

// One expected look. Altura is written as a positive pixel height and negated when compared; an
// empty Estilo stands for no style, and an empty Conjunto for an entry without a charset setting.
struct TAparencia {
  int Pagina;
  const char* Campo;
  const char* Familia;
  int Altura;
  const char* Estilo;
  TColor Texto;
  const char* Fundo;  // "" for the window background, a colour's name or a number
  const char* Conjunto;
};

TEST(TfrmTesteLayout, FontsAndColoursFollowEachRow) {
  const TAparencia aparencias[] = {
      {0, "Nome", "Matrix", 24, "fsBold", clGreen, "", "ANSI_CHARSET"},
      {0, "Raça", "Matrix", 21, "", clGreen, "", ""},
      {0, "Idade", "ModMatrix", 21, "", clGreen, "", ""},
      {0, "ForçaModif", "ModMatrix", 21, "", clBlue, "", ""},
      {0, "Habilidade 1", "ModMatrix", 21, "fsBold", clGreen, "", ""},
      {0, "Mão Direita Descrição", "ModMatrix", 21, "fsBold", clRed, "", ""},
      {0, "Progressão", "ModMatrix", 21, "fsBold", clGreen, "", ""},
      {1, "Magia 3", "ModMatrix", 21, "", clBlue, "clInfoBk", ""},
      {1, "Magia X 3", "ModMatrix", 21, "", clRed, "", ""},
      {1, "Tech Points Total", "ModMatrix", 21, "", clGreen, "clInfoBk", ""},
      {1, "LB 2", "ModMatrix", 21, "", clRed, "clInfoBk", ""},
      {1, "LB Nível 2", "ModMatrix", 21, "", clBlue, "", ""},
      {2, "Item X 4", "ModMatrix", 21, "", clBlue, "15793151", ""},  // cream, #FFFBF0
      {2, "Equipamento 2", "ModMatrix", 21, "", clGreen, "15793151", ""},
      {2, "História", "Lucida Calligraphy", 16, "", clMaroon, "", "ANSI_CHARSET"},
  };
  for (const auto& a : aparencias) {
    const TEntrada& c = Controle(a.Pagina, a.Campo);
    SCOPED_TRACE(a.Campo);
    EXPECT_EQ(Texto(c, u"Font.Name"), a.Familia);
    // A negative Font.Height is a character height, a positive one would include the internal
    // leading; 24 in the table therefore has to be stored as -24.
    EXPECT_EQ(Inteiro(c, u"Font.Height"), -a.Altura);
    EXPECT_EQ(Texto(c, u"Font.Style"), a.Estilo);
    EXPECT_EQ(Inteiro(c, u"Font.Color"), int(a.Texto));
    // Compared as text because the setting may be a name or a number. TColor keeps red in the low
    // byte: 15793151 is 0xF0FBFF, so red FF, green FB, blue F0.
    EXPECT_EQ(Texto(c, u"Color"), a.Fundo);
    EXPECT_EQ(Texto(c, u"Font.Charset"), a.Conjunto);
  }
  const TEntrada& form = Tabela()[0];
  EXPECT_EQ(Texto(form, u"Font.Name"), "Tahoma");
  EXPECT_EQ(Inteiro(form, u"Font.Height"), -11);
  EXPECT_EQ(Texto(form, u"Font.Style"), "");
  EXPECT_EQ(Texto(form, u"AutoScroll"), "true");
  // This page overrides the form's font with a taller, green one, while the first page stores no
  // font name.
  const TEntrada& pagina2 = *Paginas()[1];
  EXPECT_EQ(Texto(pagina2, u"Font.Name"), "Tahoma");
  EXPECT_EQ(Inteiro(pagina2, u"Font.Height"), -21);
  EXPECT_EQ(Inteiro(pagina2, u"Font.Color"), int(clGreen));
  EXPECT_FALSE(Ajuste(*Paginas()[0], u"Font.Name").has_value()) << "page 1 has the form's font";
}

TEST(TfrmTesteLayout, DotsAndPortraitCarryTheirSettings) {
  const TEntrada& linha = Controle(0, "Bolinhas 5");
  EXPECT_EQ(Inteiro(linha, u"NumeroMaximo"), 5);
  EXPECT_EQ(Inteiro(linha, u"Espacamento"), 4);
  EXPECT_EQ(Texto(linha, u"BrushVerdadeiro.Style"), "bsSolid");
  EXPECT_EQ(Inteiro(linha, u"BrushVerdadeiro.Color"), int(clBlack));
  EXPECT_EQ(Texto(linha, u"BrushFalso.Style"), "bsClear");
  EXPECT_EQ(Inteiro(linha, u"BrushFalso.Color"), int(clWhite));
  EXPECT_EQ(Texto(linha, u"BrushFundo.Style"), "bsClear");
  EXPECT_EQ(Texto(linha, u"Cursor"), "crHandPoint");

  const TEntrada& retrato = Controle(0, "Foto");
  EXPECT_EQ(Classe(retrato), "TKDBUrlImage");
  EXPECT_EQ(Texto(retrato, u"PopupMenu"), "PopupMenu1");
  EXPECT_EQ(Texto(retrato, u"Center"), "true");
  EXPECT_EQ(Texto(retrato, u"Stretch"), "false");
  EXPECT_EQ(Texto(retrato, u"Proporcional"), "false");
  EXPECT_EQ(Texto(retrato, u"OtimizarDesenho"), "true");
  int comMenu = 0;
  // has_value() adds 0 or 1 per entry. The form and the pages are counted too, so a menu attached
  // to one of them would also break the total of 1.
  for (const TEntrada& e : Tabela()) comMenu += Ajuste(e, u"PopupMenu").has_value();
  EXPECT_EQ(comMenu, 1) << "only the portrait opens the menu";

  // The unbound dot of page 2: default cursor, no binding, the same brushes.
  const TEntrada& oculta = *Controles(1).front();
  EXPECT_EQ(Classe(oculta), "TKDBBolinhaBooleana");
  EXPECT_EQ(Limites(oculta), (TLimites{56, 997, 30, 22}));
  EXPECT_FALSE(Ajuste(oculta, u"DataSource").has_value());
  EXPECT_TRUE(Campo(oculta).empty());
  // Absence is the point here: the dots bound to a field may name a cursor, while this one leaves
  // it at the default.
  EXPECT_FALSE(Ajuste(oculta, u"Cursor").has_value());
  EXPECT_EQ(Texto(oculta, u"BrushFalso.Style"), "bsClear");
  // These are all three memos of the view; they too store no cursor, unlike the edit boxes.
  for (const auto& [pagina, campo] : {std::pair{0, "Progressão"}, {2, "História"}, {2, "Anotações"}}) {
    const TEntrada& memo = Controle(pagina, campo);
    EXPECT_EQ(Texto(memo, u"ScrollBars"), "ssVertical") << campo;
    EXPECT_FALSE(Ajuste(memo, u"Cursor").has_value()) << campo;
  }
}

// The classes of a page's controls in creation order, collapsed into runs: "TImage x1, ...".
std::vector<std::string> Sequencia(int Pagina) {
  std::vector<std::string> corridas;
  std::string anterior;
  int n = 0;
  for (const TEntrada* c : Controles(Pagina)) {
    // A run is written when the class changes. The test on n keeps the first control, which
    // differs from the empty anterior, from writing an empty run.
    if (Classe(*c) != anterior && n > 0) {
      corridas.push_back(anterior + " x" + std::to_string(n));
      n = 0;
    }
    anterior = Classe(*c);
    ++n;
  }
  // The last run has no change of class after it, so it is written here. Page 2 gives three runs:
  // the dot, the picture, then 100 edit boxes. A page without controls would yield the single text
  // " x0".
  corridas.push_back(anterior + " x" + std::to_string(n));
  return corridas;
}

TEST(TfrmTesteLayout, ControlsAreCreatedInTheSheetsOrder) {
  // Just the first four runs of this page are compared, and taking them requires that at least
  // four exist.
  const auto pagina1 = Sequencia(0);
  EXPECT_EQ(
      std::vector<std::string>(pagina1.begin(), pagina1.begin() + 4),
      (std::vector<std::string>{"TImage x1", "TKDBUrlImage x1", "TKDBBolinhaNumerica x22", "TKDBBolinhaBooleana x2"}));
  EXPECT_EQ(Sequencia(1), (std::vector<std::string>{"TKDBBolinhaBooleana x1", "TImage x1", "TDBEdit x100"}));
  EXPECT_EQ(Sequencia(2).front(), "TImage x1");

  const auto controles = Controles(0);
  const std::vector<std::string> primeirasBolinhas = {"Bolinhas 19", "Bolinhas 20", "Bolinhas 21", "Bolinhas 22",
                                                      "Bolinhas 2",  "Bolinhas",    "Bolinhas 4",  "Bolinhas 3"};
  // Offset 2 skips the picture and the portrait. The 22 numeric dots fill indices 2 to 23, which
  // puts the two boolean ones at 24 and 25. Where dots overlap, this order decides which lies on
  // top.
  for (std::size_t i = 0; i < primeirasBolinhas.size(); ++i) EXPECT_EQ(Campo(*controles[2 + i]), primeirasBolinhas[i]);
  EXPECT_EQ(Campo(*controles[24]), "Limit Breack 2");
  EXPECT_EQ(Campo(*controles[25]), "Limit Breack 1");
  EXPECT_EQ(Campo(*Controles(1).back()), "Status Antídoto");
  // The pages come after their page control and before their controls: parents come first.
  for (const TEntrada& e : Tabela()) EXPECT_LT(e.Parent, Indice(e)) << Utf8(String(e.Name));
}

// The fields of page `pagina` in the order of their tab places, which run 0, 1, 2, ... unbroken.
std::vector<std::string> CamposEmOrdemDeTab(int Pagina) {
  // The map sorts by tab place, whatever the creation order. On a repeated place emplace keeps the
  // first field and reports false.
  std::map<int, std::string> porLugar;
  for (const TEntrada* c : Controles(Pagina)) {
    const int lugar = Inteiro(*c, u"TabOrder");
    // Inteiro gives -1 for a control without a TabOrder, such as a dot or a picture, and it stays
    // out of the list.
    if (lugar < 0) continue;
    EXPECT_TRUE(porLugar.emplace(lugar, Campo(*c)).second) << "tab place " << lugar << " twice";
  }
  std::vector<std::string> campos;
  int esperado = 0;
  for (const auto& [lugar, campo] : porLugar) {
    // After a gap the later places fail as well: with 0, 1, 3, 4 the check expects 2 and finds 3,
    // then expects 3 and finds 4. The first failure marks the gap.
    EXPECT_EQ(lugar, esperado++) << "a gap in the tab places";
    campos.push_back(campo);
  }
  return campos;
}

// Copies n items from inicio on. inicio + n may not pass the end, as nothing checks it, so callers
// first assert the size of the list.
std::vector<std::string> Trecho(const std::vector<std::string>& v, std::size_t inicio, std::size_t n) {
  return {v.begin() + static_cast<std::ptrdiff_t>(inicio), v.begin() + static_cast<std::ptrdiff_t>(inicio + n)};
}

TEST(TfrmTesteLayout, FocusMovesThroughEachPageInItsTabOrder) {
  int comLugar = 0;
  for (const TEntrada& e : Tabela()) {
    if (!Ajuste(e, u"TabOrder")) continue;
    ++comLugar;
    EXPECT_TRUE(Classe(e) == "TDBEdit" || Classe(e) == "TDBMemo") << Utf8(String(e.Name));
  }
  // 217 edit boxes and 3 memos, which the pages share out as 69 + 100 + 51.
  EXPECT_EQ(comLugar, 220);  // every edit box and memo, once

  const auto pagina1 = CamposEmOrdemDeTab(0);
  ASSERT_EQ(pagina1.size(), 69u);
  EXPECT_EQ(Trecho(pagina1, 10, 4), (std::vector<std::string>{"Nível", "Progressão", "ForçaReal", "ForçaModif"}));
  EXPECT_EQ(Trecho(pagina1, 33, 3),
            (std::vector<std::string>{"DefesaMágicaModif", "Habilidade Nível 1", "Habilidade 2"}));
  EXPECT_EQ(Trecho(pagina1, 44, 3), (std::vector<std::string>{"Habilidade 11", "Habilidade 1", "Habilidade Nível 2"}));
  // From "Experiência" the focus goes into the box below the page first.
  EXPECT_EQ(Trecho(pagina1, 66, 3), (std::vector<std::string>{"Experiência", "Dinheiro", "Dinheiro"}));
  // The two boxes have the same field name, so the list above cannot tell which comes first; their
  // tops can.
  EXPECT_EQ(Inteiro(Controle(0, "Dinheiro", 1051), u"TabOrder"), 67);
  EXPECT_EQ(Inteiro(Controle(0, "Dinheiro", 992), u"TabOrder"), 68);

  const auto pagina2 = CamposEmOrdemDeTab(1);
  ASSERT_EQ(pagina2.size(), 100u);
  EXPECT_EQ(Trecho(pagina2, 0, 4), (std::vector<std::string>{"Magia", "Magia X 1", "Magia PM 1", "Magia 1"}));
  // The blank at the end of "Status " belongs to the field's name and has to be kept, since names
  // are compared exactly.
  EXPECT_EQ(Trecho(pagina2, 15, 6), (std::vector<std::string>{"Magia 13", "Status ", "Status Duração", "Status Efeito",
                                                              "Magia X 2", "Magia PM 2"}));
  EXPECT_EQ(Trecho(pagina2, 44, 4), (std::vector<std::string>{"Magia PM 14", "GF 1", "GF X 1", "GF PM 1"}));
  EXPECT_EQ(Trecho(pagina2, 81, 3),
            (std::vector<std::string>{"MP Extra Gastos", "MP Extra Acumulados", "MP Extra Total"}));
  EXPECT_EQ(Trecho(pagina2, 90, 2), (std::vector<std::string>{"LB 5", "LB X 2"}));
  EXPECT_EQ(pagina2.back(), "Status Antídoto");

  const auto pagina3 = CamposEmOrdemDeTab(2);
  ASSERT_EQ(pagina3.size(), 51u);
  // The order goes down the columns: the item names end at place 10, then come the equipment and
  // the memos, and the item quantities do not end until place 28.
  EXPECT_EQ(Trecho(pagina3, 10, 8),
            (std::vector<std::string>{"Item 11", "Equipamento 1", "Equipamento 2", "Equipamento 3", "Equipamento 4",
                                      "Equipamento 5", "História", "Anotações"}));
  EXPECT_EQ(Trecho(pagina3, 28, 2), (std::vector<std::string>{"Item X 11", "Relíquia 1"}));
  EXPECT_EQ(pagina3.back(), "Relíquia X 11");
}

}  // namespace
