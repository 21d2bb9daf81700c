#include "platform/core/FormatoNumerico.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// A positive number as its significant digits (no trailing zeros; none for zero) and the power
// of ten of the first.
struct TDigitos {
  std::string Digitos;
  int Expoente = 0;

  char Digito(int i) const { return i >= 0 && i < static_cast<int>(Digitos.size()) ? Digitos[i] : '0'; }
};

// Every double is an integer times a power of two, whose decimal expansion ends within 767
// significant digits: asking for more gives the exact value.
TDigitos Exatos(double Valor) {
  TDigitos d;
  if (Valor == 0) return d;
  char texto[800];
  const char* fim = std::to_chars(texto, texto + sizeof texto, Valor, std::chars_format::scientific, 780).ptr;
  const std::string_view t(texto, static_cast<std::size_t>(fim - texto));
  const std::size_t e = t.find('e');
  d.Digitos.assign(1, t[0]).append(t.substr(2, e - 2));
  d.Digitos.erase(d.Digitos.find_last_not_of('0') + 1);
  std::from_chars(t.data() + e + (t[e + 1] == '+' ? 2 : 1), fim, d.Expoente);
  return d;
}

// Keeps n significant digits; the rest, half or more, round up (the digits are exact, so a tie
// goes away from zero). n <= 0 keeps none: the number becomes 0 or the next power of ten.
void Arredondar(TDigitos& d, int n) {
  if (n < 0) n = -1;
  if (n >= static_cast<int>(d.Digitos.size())) return;
  const bool sobe = n >= 0 && d.Digitos[static_cast<std::size_t>(n)] >= '5';
  d.Digitos.resize(static_cast<std::size_t>(std::max(n, 0)));
  if (sobe) {
    int i = n - 1;
    for (; i >= 0 && d.Digitos[static_cast<std::size_t>(i)] == '9'; --i) d.Digitos[static_cast<std::size_t>(i)] = '0';
    if (i >= 0) {
      ++d.Digitos[static_cast<std::size_t>(i)];
    } else {
      d.Digitos.insert(0, 1, '1');
      ++d.Expoente;
    }
  }
  d.Digitos.erase(d.Digitos.find_last_not_of('0') + 1);
}

// Decimals after the point: from position Expoente + 1 on, for Casas places.
std::string Fixo(const TDigitos& d, int Casas) {
  std::string texto;
  if (d.Digitos.empty() || d.Expoente < 0) texto = "0";
  for (int i = 0; i <= d.Expoente && !d.Digitos.empty(); ++i) texto += d.Digito(i);
  if (Casas > 0) texto += '.';
  for (int k = 1; k <= Casas; ++k) texto += d.Digitos.empty() ? '0' : d.Digito(d.Expoente + k);
  return texto;
}

std::string Cientifico(const TDigitos& d, int Casas) {
  std::string texto(1, d.Digito(0));
  if (Casas > 0) texto += '.';
  for (int k = 1; k <= Casas; ++k) texto += d.Digito(k);
  const int expoente = d.Digitos.empty() ? 0 : d.Expoente;
  texto += expoente < 0 ? "e-" : "e+";
  if (std::abs(expoente) < 10) texto += '0';
  return texto + std::to_string(std::abs(expoente));
}

std::string Geral(TDigitos d, int Precisao) {
  const int digitos = std::max(Precisao, 1);
  Arredondar(d, digitos);
  if (d.Digitos.empty()) return "0";
  const int casas = static_cast<int>(d.Digitos.size()) - 1;
  if (d.Expoente < -4 || d.Expoente >= digitos) return Cientifico(d, casas);
  return Fixo(d, std::max(casas - d.Expoente, 0));
}

std::string Formatar(double Magnitude, char Formato, int Precisao) {
  if (std::isinf(Magnitude)) return "inf";
  if (Precisao < 0) {
    const auto formato = Formato == 'e'   ? std::chars_format::scientific
                         : Formato == 'f' ? std::chars_format::fixed
                                          : std::chars_format::general;
    char texto[400];
    return std::string(texto, std::to_chars(texto, texto + sizeof texto, Magnitude, formato).ptr);
  }
  TDigitos d = Exatos(Magnitude);
  switch (Formato) {
    case 'e': Arredondar(d, Precisao + 1); return Cientifico(d, Precisao);
    case 'f': Arredondar(d, d.Expoente + 1 + Precisao); return Fixo(d, Precisao);
    default: return Geral(std::move(d), Precisao);
  }
}

}  // namespace

std::string FormatarReal(double Valor, char Formato, int Precisao) {
  const bool maiusculo = Formato == 'E' || Formato == 'G';
  std::string texto = std::isnan(Valor) ? "nan"
                                        : (std::signbit(Valor) && Valor != 0 ? "-" : "") +
                                              Formatar(std::fabs(Valor), static_cast<char>(Formato | 0x20), Precisao);
  if (maiusculo)
    std::transform(texto.begin(), texto.end(), texto.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; });
  return texto;
}

namespace {

// Whether a number whose decimal text is out of double's range is too large rather than too
// small: its first significant digit stands for a power of ten that is not negative.
bool EhGrandeDemais(std::string_view t) {
  const std::size_t e = std::min(t.find_first_of("eE"), t.size());
  const std::string_view mantissa = t.substr(0, e);
  long expoente = 0;
  if (e < t.size()) {
    std::string_view parte = t.substr(e + 1);
    const bool negativo = !parte.empty() && parte[0] == '-';
    if (!parte.empty() && (parte[0] == '+' || parte[0] == '-')) parte.remove_prefix(1);
    constexpr long kTeto = 1'000'000;  // far beyond any double, far below overflowing a long
    if (std::from_chars(parte.data(), parte.data() + parte.size(), expoente).ec != std::errc()) expoente = kTeto;
    expoente = std::min(expoente, kTeto) * (negativo ? -1 : 1);
  }
  const std::size_t ponto = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t primeiro = mantissa.find_first_of("123456789");
  const long posicao =
      primeiro < ponto ? static_cast<long>(ponto - primeiro - 1) : -static_cast<long>(primeiro - ponto);
  return posicao + expoente >= 0;
}

}  // namespace

TLeituraReal LerReal(std::string_view Texto, double& Valor) {
  // from_chars also takes "inf", "nan" and hexadecimal digits after "0x" is not asked for; only
  // the decimal form gets through.
  if (Texto.empty() || Texto.find_first_not_of("0123456789.eE+-") != Texto.npos || Texto[0] == '+' || Texto[0] == '-')
    return TLeituraReal::Malformada;
  double lido = 0;
  const auto [fim, erro] = std::from_chars(Texto.data(), Texto.data() + Texto.size(), lido, std::chars_format::general);
  if (fim != Texto.data() + Texto.size()) return TLeituraReal::Malformada;
  if (erro == std::errc::result_out_of_range)
    return EhGrandeDemais(Texto) ? TLeituraReal::GrandeDemais : TLeituraReal::PequenaDemais;
  if (erro != std::errc()) return TLeituraReal::Malformada;
  Valor = lido;
  return TLeituraReal::Lida;
}
