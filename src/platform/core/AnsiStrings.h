// The narrow string: bytes, a value type. As text it is Windows-1252 (saved sheets, plug-in
// identity strings); it also carries raw bytes (bookmarks, blob contents). Positions count bytes
// from 0; a search that finds nothing answers -1. Letter case and white space are ASCII only.
#pragma once

#include "platform/core/UnicodeString.h"

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class AnsiString {
public:
  AnsiString() = default;
  AnsiString(const char* Bytes);  // NUL-terminated; null is the empty string
  AnsiString(const char* Bytes, NativeInt Tamanho);
  AnsiString(std::string_view Bytes) : FDados(Bytes) {}
  AnsiString(std::string Bytes) : FDados(std::move(Bytes)) {}
  AnsiString(NativeInt Quantos, char c) : FDados(static_cast<std::size_t>(std::max<NativeInt>(Quantos, 0)), c) {}

  template <Inteiro T>
  static AnsiString Number(T Valor, int Base = 10) {
    return AnsiString(String::Number(Valor, Base).ToUtf8());
  }
  // As String::ToInt64: ASCII white space around an optional sign and the digits.
  std::int64_t ToInt64(bool* Ok = nullptr, int Base = 10) const;
  int ToInt(bool* Ok = nullptr, int Base = 10) const;

  NativeInt Length() const { return static_cast<NativeInt>(FDados.size()); }
  bool IsEmpty() const { return FDados.empty(); }
  const char* c_str() const { return FDados.c_str(); }
  const char* Data() const { return FDados.data(); }
  char* Data() { return FDados.data(); }
  std::string_view View() const { return FDados; }
  operator std::string_view() const { return FDados; }
  const std::string& StdString() const { return FDados; }
  char operator[](NativeInt i) const { return FDados[static_cast<std::size_t>(i)]; }
  char& operator[](NativeInt i) { return FDados[static_cast<std::size_t>(i)]; }
  char Front() const { return FDados.front(); }
  char Back() const { return FDados.back(); }
  auto begin() const { return FDados.begin(); }
  auto end() const { return FDados.end(); }
  auto begin() { return FDados.begin(); }
  auto end() { return FDados.end(); }

  // Clamped as String's.
  AnsiString Left(NativeInt n) const;
  AnsiString Right(NativeInt n) const;
  AnsiString Mid(NativeInt Posicao, NativeInt n = -1) const;

  NativeInt IndexOf(char c, NativeInt From = 0) const;
  NativeInt IndexOf(std::string_view s, NativeInt From = 0) const;
  NativeInt LastIndexOf(char c, NativeInt From = -1) const;
  NativeInt LastIndexOf(std::string_view s, NativeInt From = -1) const;
  bool Contains(char c) const { return IndexOf(c) >= 0; }
  bool Contains(std::string_view s) const { return IndexOf(s) >= 0; }
  bool StartsWith(std::string_view s) const { return View().starts_with(s); }
  bool EndsWith(std::string_view s) const { return View().ends_with(s); }

  AnsiString UpperCase() const;
  AnsiString LowerCase() const;
  // Without the ASCII white space (\t \n \v \f \r and the space) at the ends.
  AnsiString Trim() const;
  AnsiString TrimLeft() const;
  AnsiString TrimRight() const;
  std::vector<AnsiString> Split(char Separator) const;

  AnsiString& Append(std::string_view s) {
    FDados.append(s);
    return *this;
  }
  AnsiString& Append(char c) {
    FDados.push_back(c);
    return *this;
  }
  AnsiString& Insert(NativeInt Posicao, std::string_view s);
  AnsiString& Remove(NativeInt Posicao, NativeInt n);
  AnsiString& Chop(NativeInt n);
  AnsiString& Truncate(NativeInt n);
  // New bytes are 0.
  AnsiString& SetLength(NativeInt n);
  void Reserve(NativeInt n) { FDados.reserve(static_cast<std::size_t>(std::max<NativeInt>(n, 0))); }
  // The bytes the string can hold without allocating again; an empty string's is what it holds
  // without allocating at all.
  NativeInt Capacity() const { return static_cast<NativeInt>(FDados.capacity()); }
  // The bytes of s in place of the string's, in its own memory when they fit there.
  AnsiString& Assign(std::string_view s) {
    FDados.assign(s);
    return *this;
  }
  void Clear() { FDados.clear(); }

  AnsiString& operator+=(std::string_view s) { return Append(s); }
  AnsiString& operator+=(char c) { return Append(c); }
  friend AnsiString operator+(AnsiString a, std::string_view b) { return std::move(a.Append(b)); }
  friend AnsiString operator+(AnsiString a, const char* b) { return std::move(a.Append(AnsiString(b))); }
  friend AnsiString operator+(AnsiString a, char b) { return std::move(a.Append(b)); }
  friend AnsiString operator+(const char* a, const AnsiString& b) { return std::move(AnsiString(a).Append(b)); }

  friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.FDados == b.FDados; }
  friend bool operator==(const AnsiString& a, const char* b) { return a == AnsiString(b); }
  friend std::strong_ordering operator<=>(const AnsiString& a, const AnsiString& b) { return a.FDados <=> b.FDados; }

  // Bridge for the layers that still speak Qt, both ways, without Qt's headers (QByteArray); it
  // goes once the last of those layers has moved over.
  template <class B>
  requires requires(const B& b) {
    { b.constData() } -> std::same_as<const char*>;
    { b.size() } -> std::integral;
  }
  AnsiString(const B& b) : FDados(b.constData(), static_cast<std::size_t>(b.size())) {}
  template <class B>
  requires requires(const char* p, NativeInt n) {
    { B::fromRawData(p, n) } -> std::same_as<B>;
  } && std::constructible_from<B, const char*, NativeInt>
  operator B() const { return B(FDados.data(), Length()); }
  // Such a byte array and an AnsiString compare (either way round) by their bytes.
  template <class B>
  requires(!std::same_as<B, AnsiString>) && requires(const B& b) {
    { b.constData() } -> std::same_as<const char*>;
    { b.size() } -> std::integral;
  }
  friend bool operator==(const AnsiString& a, const B& b) {
    return a.View() == std::string_view(b.constData(), static_cast<std::size_t>(b.size()));
  }

private:
  std::string FDados;
};

// Windows-1252. Characters the code page lacks become '?' (a surrogate pair is one character:
// one '?').
AnsiString ParaAnsi(const String& Texto);
// Every byte maps to a character; the five undefined bytes map to the same-numbered C1 control.
String DeAnsi(std::string_view Bytes);
// Bridge for the byte arrays of the layers that still speak Qt (QByteArray); it goes with the
// AnsiString bridge above.
template <class B>
requires requires(const B& b) {
  { b.constData() } -> std::same_as<const char*>;
  { b.size() } -> std::integral;
}
String DeAnsi(const B& Bytes) {
  return DeAnsi(std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size())));
}

// Printable ASCII as it is, other bytes as \xNN, in quotes.
std::ostream& operator<<(std::ostream& Saida, const AnsiString& Bytes);
void PrintTo(const AnsiString& Bytes, std::ostream* Saida);

template <>
struct std::hash<AnsiString> {
  std::size_t operator()(const AnsiString& s) const noexcept { return std::hash<std::string_view>()(s.View()); }
};
