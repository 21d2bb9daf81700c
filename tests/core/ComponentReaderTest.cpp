// Reading a stored description: creation order, owner, parent, name, the settings in order (with
// the bounds together), and read errors that name the component and the property.
#include "platform/core/ComponentReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V = TPropertyValue;

// Turns a String into UTF-8, so results can be compared with the narrow literals of this file.
std::string Texto(const String& s) {
  return s.ToUtf8();
}

// Records, in one list shared by the whole tree, what the reader does to each component.
std::vector<std::string> Diario;

// Publishes Texto (a text), Numero (an integer), Ligado (a boolean) and Falha (its setter
// refuses); writes down its parent.
class TGravador : public TComponent {
public:
  explicit TGravador(TComponent* AOwner) : TComponent(AOwner) {}

  // The value is read before anything is written down, so one of the wrong kind raises its error
  // and leaves no line in the diary. Names not known here go on to TComponent, whose refusal
  // becomes the unknown property error tested below.
  void SetProperty(const String& Name, const TPropertyValue& Value) override {
    if (Name == u"Texto") return Anotar("Texto=" + Texto(Value.AsString()));
    if (Name == u"Numero") return Anotar("Numero=" + std::to_string(Value.AsInteger()));
    if (Name == u"Ligado") return Anotar(std::string("Ligado=") + (Value.AsBoolean() ? "sim" : "nao"));
    // A plain Exception, not an EReadError: the reader has to turn it into a read error that names
    // the component and the property.
    if (Name == u"Falha") throw Exception(u"valor recusado");
    TComponent::SetProperty(Name, Value);
  }
  // Only writes the parent's name down and passes nothing to the base class. A parent without a
  // name gives "pai " with nothing after it.
  void SetParentComponent(TComponent* Value) override {
    Anotar("pai " + (Value ? Texto(Value->Name()) : std::string("nenhum")));
  }

protected:
  void Anotar(const std::string& Texto) { Diario.push_back(Texto); }
};

// The root of the tests. Its class name matters, because the first entry of a description must
// name the class of the root that reads it.
class TRaiz : public TGravador {
public:
  TRaiz() : TGravador(nullptr) {}
};

// Takes Left, Top, Width and Height in one call when all four come, one by one otherwise.
class TColocado : public TGravador, public IDescribedBounds {
public:
  using TGravador::TGravador;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override {
    Anotar("limites " + std::to_string(ALeft) + "," + std::to_string(ATop) + "," + std::to_string(AWidth) + "," +
           std::to_string(AHeight));
  }
  // Reached for a bound only when the reader has not used SetBounds; the diary thus tells the two
  // ways apart.
  void SetProperty(const String& Name, const TPropertyValue& Value) override {
    if (Name == u"Left" || Name == u"Top" || Name == u"Width" || Name == u"Height")
      return Anotar(Texto(Name) + "=" + std::to_string(Value.AsInteger()));
    TGravador::SetProperty(Name, Value);
  }
};

// TRaiz is absent because the reader never creates the root; it applies the first entry to the
// object it is given.
constexpr TComponentClass Classes[] = {ComponentClass<TGravador>(u"TGravador"),
                                       ComponentClass<TColocado>(u"TColocado")};

class LeituraDeDescricao : public ::testing::Test {
protected:
  // The diary is global and would carry lines over from the test before. The root needs no such
  // care, as googletest makes a new fixture for each test.
  void SetUp() override { Diario.clear(); }

  // The message of the EReadError that reading Tabela into a fresh root raises; empty when it
  // reads.
  std::string ErroAoLer(std::span<const TComponentDescription> Tabela) {
    // Only EReadError is caught; an exception of another type escapes and fails the test.
    try {
      ReadComponents(Raiz, Tabela, Classes);
    } catch (const EReadError& erro) {
      return erro.Message().ToUtf8();
    }
    return {};
  }

  TRaiz Raiz;
};

TEST_F(LeituraDeDescricao, CreatesEachEntryInOrderOwnedByTheRootWithItsParentNameAndSettings) {
  static constexpr TPropertyDescription raiz[] = {{u"Texto", V::Str(u"formulário")}};
  static constexpr TPropertyDescription painel[] = {{u"Numero", V::Integer(7)}, {u"Ligado", V::Boolean(true)}};
  static constexpr TPropertyDescription caixa[] = {{u"Texto", V::Ident(u"um_nome")}, {u"Numero", V::Integer(-3)}};
  // The fourth column is the index of the parent's entry, so Caixa sits in Painel (1), while
  // Painel and Solto sit in the root (0).
  static constexpr TComponentDescription tabela[] = {
      {u"TRaiz", u"Raiz1", -1, raiz},
      {u"TGravador", u"Painel", 0, painel},
      {u"TGravador", u"Caixa", 1, caixa},
      {u"TGravador", u"Solto", 0, {}},
  };
  ReadComponents(Raiz, tabela, Classes);

  EXPECT_EQ(Texto(Raiz.Name()), "Raiz1");
  // Caixa is counted too: its parent is Painel, but its owner is the root.
  ASSERT_EQ(Raiz.ComponentCount(), 3);
  EXPECT_EQ(Texto(Raiz.Components(0)->Name()), "Painel");
  EXPECT_EQ(Texto(Raiz.Components(1)->Name()), "Caixa");
  EXPECT_EQ(Texto(Raiz.Components(2)->Name()), "Solto");
  // The order shows the rules: the root's name and settings come first, and each component gets
  // its parent before its own settings. Caixa takes its Texto from an identifier, since a text may
  // be written as a name.
  const std::vector<std::string> esperado = {"Texto=formulário", "pai Raiz1",     "Numero=7",  "Ligado=sim",
                                             "pai Painel",       "Texto=um_nome", "Numero=-3", "pai Raiz1"};
  EXPECT_EQ(Diario, esperado);
  // The form that reads its description ends every component's loading once all exist.
  for (int i = 0; i < Raiz.ComponentCount(); ++i) EXPECT_TRUE(Raiz.Components(i)->IsLoading());
}

TEST_F(LeituraDeDescricao, GivesTheFourBoundsTogetherOnceToAComponentThatTakesThem) {
  static constexpr TPropertyDescription todos[] = {{u"Numero", V::Integer(1)}, {u"Left", V::Integer(10)},
                                                   {u"Top", V::Integer(20)},   {u"Texto", V::Str(u"a")},
                                                   {u"Width", V::Integer(30)}, {u"Height", V::Integer(40)}};
  // With two of the four bounds there is no complete rectangle, so each goes through SetProperty
  // as an ordinary setting.
  static constexpr TPropertyDescription parte[] = {{u"Top", V::Integer(5)}, {u"Width", V::Integer(6)}};
  static constexpr TComponentDescription tabela[] = {
      {u"TRaiz", u"", -1, {}},
      {u"TColocado", u"Todos", 0, todos},
      {u"TColocado", u"Parte", 0, parte},
  };
  ReadComponents(Raiz, tabela, Classes);
  // The single SetBounds call takes the place of Left, the first bound met: after Numero and
  // before Texto, although Width and Height are listed later. Those add no line of their own. The
  // root has no name here, hence the bare "pai ".
  const std::vector<std::string> esperado = {"pai ",  "Numero=1", "limites 10,20,30,40", "Texto=a", "pai ",
                                             "Top=5", "Width=6"};
  EXPECT_EQ(Diario, esperado);
}

// One faulty description with the whole message it must raise. The table is a vector, so
// descriptions of different lengths fit in one list.
struct TCasoDeErro {
  const char* Caso;
  std::vector<TComponentDescription> Tabela;
  const char* Mensagem;
};

// The first setting is valid, so the error has to name the second one and not merely the
// component.
constexpr TPropertyDescription Desconhecida[] = {{u"Numero", V::Integer(1)}, {u"Font.Heigth", V::Integer(-11)}};
constexpr TPropertyDescription TipoErrado[] = {{u"Numero", V::Str(u"sete")}};
// 1 << 40 is 1099511627776, which fits the 64 bits of the stored value but not the int that Numero
// asks for.
constexpr TPropertyDescription ForaDoInteiro[] = {{u"Numero", V::Integer(1LL << 40)}};
constexpr TPropertyDescription Recusado[] = {{u"Falha", V::Integer(0)}};
// All four bounds are present, so they are read for one SetBounds call; the message must still
// name the one at fault, Top.
constexpr TPropertyDescription LimiteDeTipoErrado[] = {
    {u"Left", V::Integer(1)}, {u"Top", V::Boolean(true)}, {u"Width", V::Integer(1)}, {u"Height", V::Integer(1)}};

TEST_F(LeituraDeDescricao, AnEntryItCannotReadIsAReadErrorNamingTheComponentAndTheProperty) {
  // A parent must be an entry with a smaller index: entry 1 may name only entry 0, so 2 is refused
  // as coming later, and so is -1, which belongs to the root. An entry without a name is
  // identified by its index in brackets.
  const TCasoDeErro casos[] = {
      {"unknown class",
       {{u"TRaiz", u"", -1, {}}, {u"TBotao", u"Botao1", 0, {}}},
       "Botao1: classe desconhecida 'TBotao'"},
      {"unknown property",
       {{u"TRaiz", u"", -1, {}}, {u"TGravador", u"PageControl1", 0, Desconhecida}},
       "PageControl1.Font.Heigth: propriedade desconhecida"},
      {"unknown property of the root",
       {{u"TRaiz", u"frm", -1, Desconhecida}},
       "frm.Font.Heigth: propriedade desconhecida"},
      {"wrong kind of value",
       {{u"TRaiz", u"", -1, {}}, {u"TGravador", u"A", 0, TipoErrado}},
       "A.Numero: valor de tipo errado: esperado um número, lido um texto"},
      {"integer out of range",
       {{u"TRaiz", u"", -1, {}}, {u"TGravador", u"A", 0, ForaDoInteiro}},
       "A.Numero: valor fora do intervalo: 1099511627776"},
      {"a setter's refusal", {{u"TRaiz", u"", -1, {}}, {u"TGravador", u"A", 0, Recusado}}, "A.Falha: valor recusado"},
      {"bounds of the wrong kind",
       {{u"TRaiz", u"", -1, {}}, {u"TColocado", u"B", 0, LimiteDeTipoErrado}},
       "B.Top: valor de tipo errado: esperado um número, lido verdadeiro ou falso"},
      {"a parent after the entry",
       {{u"TRaiz", u"", -1, {}}, {u"TGravador", u"A", 2, {}}, {u"TGravador", u"B", 0, {}}},
       "A: o pai (entrada 2) não vem antes na descrição"},
      {"an entry without a name",
       {{u"TRaiz", u"", -1, {}}, {u"TGravador", u"", -1, {}}},
       "(entrada 1): o pai (entrada -1) não vem antes na descrição"},
      {"another form's description",
       {{u"TfrmTeste", u"frmTeste", -1, {}}},
       "frmTeste: a descrição é de TfrmTeste, não de TRaiz"},
  };
  for (const TCasoDeErro& caso : casos) {
    SCOPED_TRACE(caso.Caso);
    // A fresh root for each case, so components left over from a failed reading do not meet those
    // of the next.
    TRaiz raiz;
    // Stays empty if the reading succeeds, which then fails the comparison below, as each case
    // expects a message.
    std::string mensagem;
    try {
      ReadComponents(raiz, caso.Tabela, Classes);
    } catch (const EReadError& erro) {
      mensagem = erro.Message().ToUtf8();
    }
    EXPECT_EQ(mensagem, caso.Mensagem);
  }
}

// What was made before the error stays with the root, which frees it.
TEST_F(LeituraDeDescricao, ComponentsMadeBeforeTheErrorStayOwnedByTheRoot) {
  // A and B are made, then B's setting is refused and the reading stops before C, so the root ends
  // with two components. B is among them because it has its owner before its settings are read.
  static constexpr TComponentDescription tabela[] = {{u"TRaiz", u"", -1, {}},
                                                     {u"TGravador", u"A", 0, {}},
                                                     {u"TGravador", u"B", 1, Recusado},
                                                     {u"TGravador", u"C", 0, {}}};
  EXPECT_EQ(ErroAoLer(tabela), "B.Falha: valor recusado");
  ASSERT_EQ(Raiz.ComponentCount(), 2);
  EXPECT_EQ(Texto(Raiz.Components(1)->Name()), "B");
}

TEST(TPropertyValue, EachKindAnswersItsOwnReadingsAndRefusesTheOthers) {
  EXPECT_EQ(V::Integer(-21).AsInteger(), -21);
  // 0xFF000018 is 4278190104, more than an int can hold, so it is read as 64 bits.
  EXPECT_EQ(V::Integer(0xFF000018).AsInt64(), 0xFF000018);
  EXPECT_TRUE(V::Boolean(true).AsBoolean());
  EXPECT_FALSE(V::Boolean(false).AsBoolean());
  EXPECT_EQ(V::Str(u"Página 1").AsString(), String(u"Página 1"));
  EXPECT_EQ(V::Ident(u"clInfoBk").AsString(), String(u"clInfoBk"));  // a text may be written as a name
  EXPECT_EQ(V::Ident(u"crHandPoint").AsIdent(), String(u"crHandPoint"));
  // The names are separated at the commas and lose the spaces around them; an empty set gives an
  // empty list, not one empty name.
  EXPECT_EQ(V::Set(u" fsBold,fsItalic ").AsSet(), (TStringDynArray{u"fsBold", u"fsItalic"}));
  EXPECT_TRUE(V::Set(u"").AsSet().empty());

  // No conversion between kinds, not even for a text made of digits.
  EXPECT_THROW(V::Str(u"5").AsInteger(), EReadError);
  EXPECT_THROW(V::Integer(1).AsBoolean(), EReadError);
  EXPECT_THROW(V::Integer(1).AsString(), EReadError);
  // The exception for texts goes one way only: an identifier can be read as a text, but a text is
  // not an identifier.
  EXPECT_THROW(V::Str(u"x").AsIdent(), EReadError);
  EXPECT_THROW(V::Ident(u"fsBold").AsSet(), EReadError);
}

enum class TCor { Vermelho, Azul };
// The table links the written names to the values; a name is compared exactly as it is spelled
// here.
constexpr TIdentValue<TCor> Cores[] = {{u"clVermelho", TCor::Vermelho}, {u"clAzul", TCor::Azul}};

TEST(TPropertyValue, AnIdentifierStandsForItsValueOrIsAReadErrorNamingIt) {
  // Accepts a property value or a bare String; both look the name up in the same table.
  EXPECT_EQ(IdentToValue(V::Ident(u"clAzul"), Cores), TCor::Azul);
  EXPECT_EQ(IdentToValue(String(u"clVermelho"), Cores), TCor::Vermelho);
  try {
    // Differs from clAzul in one capital letter, and the message must repeat it as it was written.
    IdentToValue(V::Ident(u"clazul"), Cores);
    FAIL() << "an identifier of another letter case was taken";
  } catch (const EReadError& erro) {
    EXPECT_EQ(erro.Message().ToUtf8(), "valor desconhecido 'clazul'");
  }
  // The right letters in a value of the wrong kind: a text is refused before its content could
  // count.
  EXPECT_THROW(IdentToValue(V::Str(u"clAzul"), Cores), EReadError);
}

}  // namespace
