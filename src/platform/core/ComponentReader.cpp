/*
 * Turns a constant table into live components and converts its stored values to the types that
 * setters ask for. ReadComponents checks and fills the root from entry 0, then creates each later
 * entry, attaches it to a parent already read and applies its properties. The four bounds are
 * gathered beforehand and handed over in one call where the component supports it. Failures
 * surface as EReadError, with property errors prefixed by component and property name.
 */
#include "platform/core/ComponentReader.h"

#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace {

String NomeDoTipo(TValueKind Tipo) {
  switch (Tipo) {
    case TValueKind::vaInt: return u"um número";
    case TValueKind::vaFalse:
    case TValueKind::vaTrue: return u"verdadeiro ou falso";
    case TValueKind::vaString: return u"um texto";
    case TValueKind::vaIdent: return u"um identificador";
    case TValueKind::vaSet: return u"um conjunto";
  }
  return u"?";
}

[[noreturn]] void TipoErrado(const TPropertyValue& Valor, const String& Esperado) {
  throw EReadError(String(u"valor de tipo errado: esperado %1, lido %2").Arg(Esperado, NomeDoTipo(Valor.Kind)));
}

void Exigir(const TPropertyValue& Valor, TValueKind Tipo) {
  if (Valor.Kind != Tipo) TipoErrado(Valor, NomeDoTipo(Tipo));
}

// How an entry is called in messages: its name, or its place in the table when it has none.
String NomeDaEntrada(const TComponentDescription& Entrada, std::size_t Indice) {
  const String nome(Entrada.Name);
  return nome.IsEmpty() ? String(u"(entrada %1)").Arg(Indice) : nome;
}

const TComponentClass* ClasseDe(std::span<const TComponentClass> Classes, std::u16string_view Nome) {
  for (const TComponentClass& classe : Classes)
    if (Nome == classe.ClassName) return &classe;
  return nullptr;
}

// Runs one step of reading an entry; an error it raises comes out as EReadError prefixed with
// where it happened ("DBEdit1.DataField: ...").
template <class F>
void NoLugar(const String& Lugar, F&& Passo) {
  try {
    Passo();
  } catch (const Exception& erro) {
    throw EReadError(Lugar + u": " + String(erro.Message()));
  }
}

// The order is that of SetBounds's parameters, because a name's index here is also its index in
// FValores.
constexpr std::array<std::u16string_view, 4> NomesDosLimites = {u"Left", u"Top", u"Width", u"Height"};

std::optional<std::size_t> IndiceDoLimite(std::u16string_view Nome) {
  for (std::size_t i = 0; i < NomesDosLimites.size(); ++i)
    if (Nome == NomesDosLimites[i]) return i;
  return std::nullopt;
}

// Left, Top, Width and Height of an entry, when it has all four and its component takes them in
// one call; the reader then gives them at the first of them and skips the rest.
class TLimitesDaEntrada {
public:
  // Scans all the properties before any is applied, so a bound of the wrong kind raises before the
  // component's settings change. If a bound is repeated, the last value is the one kept.
  TLimitesDaEntrada(TComponent& Componente, const TComponentDescription& Entrada, const String& Nome)
      : FAlvo(dynamic_cast<IDescribedBounds*>(&Componente)) {
    if (!FAlvo) return;
    std::array<bool, 4> presentes{};
    for (const TPropertyDescription& p : Entrada.Properties) {
      const auto i = IndiceDoLimite(p.Name);
      if (!i) continue;
      NoLugar(Nome + u'.' + String(p.Name), [&] { FValores[*i] = p.Value.AsInteger(); });
      presentes[*i] = true;
    }
    // An entry with only Left and Top stays false here, and both then go through SetProperty like
    // other settings.
    FJuntos = presentes == std::array<bool, 4>{true, true, true, true};
  }

  // Whether Propriedade is one of the four taken together (applying them at the first).
  bool Absorver(const TPropertyDescription& Propriedade) {
    // For Left, Caption, Top, Width, Height, SetBounds runs at Left with all four values, Caption
    // goes to SetProperty, and the other three are swallowed.
    if (!FJuntos || !IndiceDoLimite(Propriedade.Name)) return false;
    if (!FAplicados) FAlvo->SetBounds(FValores[0], FValores[1], FValores[2], FValores[3]);
    FAplicados = true;
    return true;
  }

private:
  IDescribedBounds* FAlvo;
  std::array<int, 4> FValores{};
  bool FJuntos = false;
  bool FAplicados = false;
};

void LerPropriedades(TComponent& Componente, const TComponentDescription& Entrada, const String& Nome) {
  // Built outside the loop's NoLugar, since the constructor adds the location itself and a second
  // wrapper would prefix the message twice.
  TLimitesDaEntrada limites(Componente, Entrada, Nome);
  for (const TPropertyDescription& p : Entrada.Properties) {
    NoLugar(Nome + u'.' + String(p.Name), [&] {
      if (!limites.Absorver(p)) Componente.SetProperty(p.Name, p.Value);
    });
  }
}

void LerRaiz(TComponent& Root, const TComponentDescription& Entrada) {
  const String nome = NomeDaEntrada(Entrada, 0);
  // The parent and class checks come before any change to Root, so a description meant for another
  // class leaves it as it was.
  if (Entrada.Parent != -1) throw EReadError(nome + u": a raiz da descrição não tem pai");
  const String classe(Root.ClassName());
  if (classe != String(Entrada.ClassName))
    throw EReadError(String(u"%1: a descrição é de %2, não de %3").Arg(nome, String(Entrada.ClassName), classe));
  // An unnamed root entry keeps the name Root already has.
  if (!String(Entrada.Name).IsEmpty()) Root.SetName(String(Entrada.Name));
  LerPropriedades(Root, Entrada, nome);
}

TComponent* Criar(TComponent& Root, const TComponentDescription& Entrada, std::span<const TComponentClass> Classes,
                  const String& Nome) {
  const TComponentClass* classe = ClasseDe(Classes, Entrada.ClassName);
  if (!classe) throw EReadError(String(u"%1: classe desconhecida '%2'").Arg(Nome, String(Entrada.ClassName)));
  // Root is the owner even when the parent is another component; ownership and parenthood are
  // separate relations.
  return classe->Create(&Root);
}

}  // namespace

void UnknownIdent(const String& Ident) {
  throw EReadError(String(u"valor desconhecido '%1'").Arg(Ident));
}

int TPropertyValue::AsInteger() const {
  const std::int64_t n = AsInt64();
  // Compared as 64-bit before narrowing, so 3000000000 raises instead of wrapping to a negative
  // int.
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
    throw EReadError(String(u"valor fora do intervalo: %1").Arg(n));
  return static_cast<int>(n);
}

std::int64_t TPropertyValue::AsInt64() const {
  Exigir(*this, TValueKind::vaInt);
  return Int;
}

bool TPropertyValue::AsBoolean() const {
  if (Kind != TValueKind::vaTrue && Kind != TValueKind::vaFalse) TipoErrado(*this, NomeDoTipo(TValueKind::vaTrue));
  return Kind == TValueKind::vaTrue;
}

String TPropertyValue::AsString() const {
  // Identifiers pass as text too, so a component name stored as vaIdent can be read by a setting
  // that wants a string.
  if (Kind != TValueKind::vaString && Kind != TValueKind::vaIdent) TipoErrado(*this, NomeDoTipo(TValueKind::vaString));
  return Text;
}

String TPropertyValue::AsIdent() const {
  Exigir(*this, TValueKind::vaIdent);
  return Text;
}

TStringDynArray TPropertyValue::AsSet() const {
  Exigir(*this, TValueKind::vaSet);
  TStringDynArray membros;
  // Blank parts are dropped: "fsBold, ,fsItalic" gives two members.
  for (const String& parte : String(Text).Split(u','))
    if (!parte.Trim().IsEmpty()) membros.push_back(parte.Trim());
  return membros;
}

void ReadComponents(TComponent& Root, std::span<const TComponentDescription> Table,
                    std::span<const TComponentClass> Classes) {
  if (Table.empty()) return;
  LerRaiz(Root, Table[0]);
  // Holds one component per entry at the entry's own index, so Parent indexes it directly and 0
  // means Root. Each pass of the loop must push exactly once to keep this true.
  std::vector<TComponent*> lidos{&Root};
  for (std::size_t i = 1; i < Table.size(); ++i) {
    const TComponentDescription& entrada = Table[i];
    const String nome = NomeDaEntrada(entrada, i);
    // Entry 3 may name 0, 1 or 2 as its parent. This rules out cycles and keeps the lookup in
    // lidos within bounds.
    if (entrada.Parent < 0 || static_cast<std::size_t>(entrada.Parent) >= i)
      throw EReadError(String(u"%1: o pai (entrada %2) não vem antes na descrição").Arg(nome).Arg(entrada.Parent));
    TComponent* componente = Criar(Root, entrada, Classes, nome);
    // Marked before the parent, name and properties are set, so the code they run can tell through
    // IsLoading that the component is incomplete.
    componente->BeginLoading();
    lidos.push_back(componente);
    NoLugar(nome, [&] { componente->SetParentComponent(lidos[static_cast<std::size_t>(entrada.Parent)]); });
    componente->SetName(String(entrada.Name));
    LerPropriedades(*componente, entrada, nome);
  }
}
