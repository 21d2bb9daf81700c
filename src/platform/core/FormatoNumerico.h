// Floating-point numbers as text in the C locale's notation, whatever locale the process runs in.
#pragma once

#include <string>
#include <string_view>

// Formato 'e'/'E' (d.ddde+XX, Precisao decimals), 'f' (ddd.ddd, Precisao decimals) or 'g'/'G'
// (Precisao significant digits: 'f' while the exponent lies in -4..Precisao-1, else 'e'; trailing
// zeros dropped), as printf writes them, except that an exact tie rounds away from zero (0.125
// to two places is "0.13") and zero has no sign; "inf", "-inf" and "nan" (capitals for 'E' and
// 'G'); another Formato is 'g'. Precisao < 0: the shortest digits that read back as Valor.
std::string FormatarReal(double Valor, char Formato, int Precisao);

enum class TLeituraReal { Lida, Malformada, GrandeDemais, PequenaDemais };

// Digits with at most one point, then optionally 'e' or 'E', a sign and digits; nothing before or
// after (no sign either: the caller reads it). Out of double's range: GrandeDemais or
// PequenaDemais, Valor unchanged.
TLeituraReal LerReal(std::string_view Texto, double& Valor);
