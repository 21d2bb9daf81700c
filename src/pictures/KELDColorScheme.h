// The process-wide colour scheme that picture drawing reads, and the high-quality stretch.
#pragma once

#include "platform/gui/Graphics.h"

#include <array>

// One block of the scheme: 27 colour values, positions counted from 1.
struct TBlocoCores {
  static constexpr int Tamanho = 27;
  std::array<TColor, Tamanho> Cores;

  TColor Cor(int Posicao) const { return Cores[std::size_t(Posicao - 1)]; }

  friend bool operator==(const TBlocoCores&, const TBlocoCores&) = default;
};

// 135 colour values in five blocks of 27: four blocks of one shape, then the general colours.
// Drawing reads three general colours; the other positions are not read by anything and hold
// clNone by default.
struct TColorScheme {
  std::array<TBlocoCores, 4> Blocos;
  TBlocoCores Geral;

  static constexpr int PosicaoCorTexto = 3;
  static constexpr int PosicaoCorFundoStatus = 6;
  static constexpr int PosicaoCorProgresso = 24;

  // Outline of the progress bar and colour of the status text.
  TColor CorTexto() const { return Geral.Cor(PosicaoCorTexto); }
  // Background painted behind the status text.
  TColor CorFundoStatus() const { return Geral.Cor(PosicaoCorFundoStatus); }
  // Filled part of the progress bar.
  TColor CorProgresso() const { return Geral.Cor(PosicaoCorProgresso); }

  friend bool operator==(const TColorScheme&, const TColorScheme&) = default;
};
static_assert(sizeof(TColorScheme) == 135 * sizeof(TColor), "the scheme is 135 packed colour values");

// The built-in defaults: black text, white status background, green progress.
const TColorScheme& ColorSchemePadrao();

// The current scheme. Start-up fills it with a copy of the defaults and nothing changes it
// afterwards; before start-up (and after shut-down) it is the defaults themselves.
const TColorScheme& ColorScheme();

// Start-up and shut-down steps of this unit.
void IniciarKELDColorScheme();
void FinalizarKELDColorScheme();

// The high-quality stretch: Origem, whole, scaled into Retangulo of Destino so that every
// destination pixel is the average of the source pixels it covers (a smooth interpolation where
// the picture grows). Destino keeps the halftone stretch mode afterwards.
void DesenharAltaQualidade(TCanvas* Destino, const TRect& Retangulo, TBitmap* Origem);
