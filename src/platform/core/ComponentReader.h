// Reading a stored description into a component tree: the platform class library's component
// streaming, fed from a constant table (the build generates the view's from its Qt Designer
// file). It knows nothing of controls: the parent relation goes through
// TComponent::SetParentComponent and every setting through TComponent::SetProperty, which each
// class overrides with the names it publishes ("Left", "Font.Height", "DataField", ...).
#pragma once

#include "platform/core/Classes.h"
#include "platform/core/Streams.h"  // EReadError
#include "platform/core/UnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// A description that cannot be read (an unknown class, an unknown property, a value of the wrong
// kind or one its setter refuses) raises EReadError; the reader's message names the component
// and the property ("PageControl1.Font.Heigth: propriedade desconhecida").

enum class TValueKind : std::uint8_t {
  vaInt,  // Int: numbers, colours as TColor values ($00BBGGRR)
  vaFalse,
  vaTrue,
  vaString,  // Text
  vaIdent,   // Text: an identifier (crHandPoint, clInfoBk, bsClear, ssVertical, a component name)
  vaSet,     // Text: identifiers separated by commas, possibly none (fsBold)
};

// One stored value. A literal type, so that descriptions are constant data.
struct TPropertyValue {
  TValueKind Kind = TValueKind::vaInt;
  std::int64_t Int = 0;
  const char16_t* Text = u"";

  static constexpr TPropertyValue Integer(std::int64_t N) { return {TValueKind::vaInt, N, u""}; }
  static constexpr TPropertyValue Boolean(bool B) { return {B ? TValueKind::vaTrue : TValueKind::vaFalse, 0, u""}; }
  static constexpr TPropertyValue Str(const char16_t* S) { return {TValueKind::vaString, 0, S}; }
  static constexpr TPropertyValue Ident(const char16_t* S) { return {TValueKind::vaIdent, 0, S}; }
  static constexpr TPropertyValue Set(const char16_t* S) { return {TValueKind::vaSet, 0, S}; }

  // Each raises EReadError for a value of another kind (or, for AsInteger, out of range).
  int AsInteger() const;
  std::int64_t AsInt64() const;
  bool AsBoolean() const;
  String AsString() const;  // a text or an identifier
  String AsIdent() const;
  TStringDynArray AsSet() const;  // the members, without blanks; none for an empty set
};

// One identifier a setting takes and what it stands for: {u"bsClear", TBrushStyle::bsClear}.
template <class T>
struct TIdentValue {
  std::u16string_view Ident;
  T Value;
};

[[noreturn]] void UnknownIdent(const String& Ident);

// What Ident stands for among Idents; EReadError naming it when it is none of them.
template <class T, std::size_t N>
T IdentToValue(const String& Ident, const TIdentValue<T> (&Idents)[N]) {
  for (const TIdentValue<T>& i : Idents)
    if (i.Ident == Ident.View()) return i.Value;
  UnknownIdent(Ident);
}

template <class T, std::size_t N>
T IdentToValue(const TPropertyValue& Value, const TIdentValue<T> (&Idents)[N]) {
  return IdentToValue(Value.AsIdent(), Idents);
}

struct TPropertyDescription {
  const char16_t* Name;  // dotted for sub-objects: "Font.Style", "BrushFalso.Color"
  TPropertyValue Value;
};

struct TComponentDescription {
  const char16_t* ClassName;  // the root's class, then one of the reader's classes
  const char16_t* Name;
  int Parent;  // the parent's entry, before this one; -1 only for the root
  std::span<const TPropertyDescription> Properties;
};

// A class the reader may create: its stored name and a constructor taking the owner.
struct TComponentClass {
  const char16_t* ClassName;
  TComponent* (*Create)(TComponent* AOwner);
};

template <class T>
constexpr TComponentClass ComponentClass(const char16_t* Nome) {
  return {Nome, [](TComponent* AOwner) -> TComponent* { return new T(AOwner); }};
}

// A component that a stored description places: the Left, Top, Width and Height of its entry
// arrive here together, once, instead of through SetProperty one by one.
class IDescribedBounds {
public:
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) = 0;

protected:
  ~IDescribedBounds() = default;
};

// Reads Table into Root: entry 0 describes Root itself (its class must be Root's; its name and
// properties are given to Root). Every other entry, in table order, is created from Classes with
// Root as owner, marked as loading, given its parent (SetParentComponent), its name and then its
// properties in table order. The loading is not ended here: a form reading its description ends
// it (EndLoading, which runs Loaded()) for every component read, once all exist
// (TForm::ReadDescription). Raises EReadError; the components made so far stay owned by Root and
// go with it.
void ReadComponents(TComponent& Root, std::span<const TComponentDescription> Table,
                    std::span<const TComponentClass> Classes);
