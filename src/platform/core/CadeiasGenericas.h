// The position rules String and AnsiString share, over any standard string of code units:
// clamping of positions and counts, searches from a start (negative: counted from the end),
// splitting, trimming. Only the two string units include this.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cadeias {

using Pos = std::ptrdiff_t;

template <class C>
std::basic_string<C> Mid(std::basic_string_view<C> s, Pos Posicao, Pos n) {
  const Pos tamanho = static_cast<Pos>(s.size());
  if (Posicao >= tamanho) return {};
  if (Posicao < 0) {
    if (n >= 0) n = std::max<Pos>(n + Posicao, 0);
    Posicao = 0;
  }
  if (n < 0 || n > tamanho - Posicao) n = tamanho - Posicao;
  return std::basic_string<C>(s.substr(static_cast<std::size_t>(Posicao), static_cast<std::size_t>(n)));
}

// A negative count, as one past the end, takes the whole string.
template <class C>
std::basic_string<C> Left(std::basic_string_view<C> s, Pos n) {
  return Mid(s, 0, n);
}

template <class C>
std::basic_string<C> Right(std::basic_string_view<C> s, Pos n) {
  const Pos tamanho = static_cast<Pos>(s.size());
  return n < 0 ? std::basic_string<C>(s) : Mid(s, std::max<Pos>(tamanho - n, 0), n);
}

// A start for a forward search: negative counts from the end; answers -1 past the end.
inline Pos InicioAdiante(Pos From, Pos Tamanho) {
  if (From < 0) From = std::max<Pos>(From + Tamanho, 0);
  return From > Tamanho ? -1 : From;
}

// The last start a backward search may report for a needle of Agulha units.
inline Pos InicioAtras(Pos From, Pos Tamanho, Pos Agulha) {
  if (From < 0) From += Tamanho + (Agulha == 0 ? 1 : 0);
  return std::min(From, Tamanho - Agulha);
}

template <class C>
Pos IndexOf(std::basic_string_view<C> s, std::basic_string_view<C> Agulha, Pos From) {
  const Pos inicio = InicioAdiante(From, static_cast<Pos>(s.size()));
  if (inicio < 0) return -1;
  const auto achado = s.find(Agulha, static_cast<std::size_t>(inicio));
  return achado == s.npos ? -1 : static_cast<Pos>(achado);
}

template <class C>
Pos LastIndexOf(std::basic_string_view<C> s, std::basic_string_view<C> Agulha, Pos From) {
  const Pos inicio = InicioAtras(From, static_cast<Pos>(s.size()), static_cast<Pos>(Agulha.size()));
  if (inicio < 0) return -1;
  const auto achado = s.rfind(Agulha, static_cast<std::size_t>(inicio));
  return achado == s.npos ? -1 : static_cast<Pos>(achado);
}

// The parts of s between the separators that Procurar(s, from) finds (-1: no more); each
// separator is Largura units long.
template <class C, class Procura>
std::vector<std::basic_string<C>> Split(std::basic_string_view<C> s, Pos Largura, Procura Procurar) {
  std::vector<std::basic_string<C>> partes;
  Pos inicio = 0;
  for (Pos achado; Largura > 0 && (achado = Procurar(inicio)) >= 0; inicio = achado + Largura)
    partes.emplace_back(s.substr(static_cast<std::size_t>(inicio), static_cast<std::size_t>(achado - inicio)));
  partes.emplace_back(s.substr(static_cast<std::size_t>(inicio)));
  return partes;
}

template <class C, class Branco>
std::basic_string_view<C> Trim(std::basic_string_view<C> s, bool Inicio, bool Fim, Branco EhBranco) {
  while (Inicio && !s.empty() && EhBranco(s.front())) s.remove_prefix(1);
  while (Fim && !s.empty() && EhBranco(s.back())) s.remove_suffix(1);
  return s;
}

template <class C>
void Insert(std::basic_string<C>& s, Pos Posicao, std::basic_string_view<C> Trecho) {
  const Pos tamanho = static_cast<Pos>(s.size());
  if (Posicao < 0) return;
  if (Posicao > tamanho) s.resize(static_cast<std::size_t>(Posicao), C(' '));
  s.insert(static_cast<std::size_t>(Posicao), Trecho);
}

template <class C>
void Remove(std::basic_string<C>& s, Pos Posicao, Pos n) {
  const Pos tamanho = static_cast<Pos>(s.size());
  if (Posicao < 0) Posicao += tamanho;
  if (Posicao < 0 || Posicao >= tamanho || n <= 0) return;
  s.erase(static_cast<std::size_t>(Posicao), static_cast<std::size_t>(std::min(n, tamanho - Posicao)));
}

template <class C>
void Truncate(std::basic_string<C>& s, Pos n) {
  if (n >= 0 && n < static_cast<Pos>(s.size())) s.resize(static_cast<std::size_t>(n));
}

template <class C>
void Chop(std::basic_string<C>& s, Pos n) {
  if (n > 0) s.resize(s.size() - std::min(static_cast<std::size_t>(n), s.size()));
}

}  // namespace cadeias
