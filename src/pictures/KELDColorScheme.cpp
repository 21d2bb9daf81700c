#include "pictures/KELDColorScheme.h"

namespace {

constexpr TBlocoCores BlocoVazio() {
  TBlocoCores bloco{};
  bloco.Cores.fill(clNone);
  return bloco;
}

constexpr TColorScheme Padrao() {
  TColorScheme esquema{};
  esquema.Blocos.fill(BlocoVazio());
  esquema.Geral = BlocoVazio();
  esquema.Geral.Cores[TColorScheme::PosicaoCorTexto - 1] = clBlack;
  esquema.Geral.Cores[TColorScheme::PosicaoCorFundoStatus - 1] = clWhite;
  esquema.Geral.Cores[TColorScheme::PosicaoCorProgresso - 1] = clGreen;
  return esquema;
}

constexpr TColorScheme EsquemaPadrao = Padrao();

// Plain storage without a destructor: the library's unload runs the shut-down step from another
// file's static destructor, when this file's static objects may already be gone.
TColorScheme EsquemaAtual{};
bool Preenchido = false;

}  // namespace

const TColorScheme& ColorSchemePadrao() {
  return EsquemaPadrao;
}

const TColorScheme& ColorScheme() {
  return Preenchido ? EsquemaAtual : EsquemaPadrao;
}

void IniciarKELDColorScheme() {
  EsquemaAtual = EsquemaPadrao;
  Preenchido = true;
}

void FinalizarKELDColorScheme() {
  Preenchido = false;
}

void DesenharAltaQualidade(TCanvas* Destino, const TRect& Retangulo, TBitmap* Origem) {
  SetStretchBltMode(Destino, HALFTONE);
  SetBrushOrgEx(Destino, 0, 0, nullptr);
  StretchBlt(Destino, Retangulo.Left, Retangulo.Top, Retangulo.Width(), Retangulo.Height(), Origem->Canvas(), 0,
             0, Origem->Width(), Origem->Height(), SRCCOPY);
}
