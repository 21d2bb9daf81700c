#include "platform/gui/GraphUtil.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

TPixelBuffer::TPixelBuffer(int Width, int Height, TPixelFormat Format, std::uint32_t Fill)
    : FBits(std::size_t(std::max(0, Width)) * std::size_t(std::max(0, Height)), Fill) {
  FView = TPixelView{FBits.data(), std::max(0, Width), std::max(0, Height), std::max(0, Width), Format};
}

TPixelView PixelBlock(const TPixelView& Pixels, const TRect& R) {
  TPixelView bloco = Pixels;
  bloco.Bits = Pixels.Row(R.Top) + R.Left;
  bloco.Width = R.Width();
  bloco.Height = R.Height();
  return bloco;
}

namespace {

// The part of a Source-sized block placed at (X, Y) that lands on Target, in Target's coordinates.
TRect AreaNoAlvo(const TPixelView& Target, int X, int Y, const TPixelView& Source) {
  const TRect r(std::max(0, X), std::max(0, Y), int(std::min<long long>(Target.Width, (long long)X + Source.Width)),
                int(std::min<long long>(Target.Height, (long long)Y + Source.Height)));
  return r;
}

}  // namespace

void FillPixels(const TPixelView& Target, const TRect& R, TColor Rgb) {
  const TRect r(std::max(0, R.Left), std::max(0, R.Top), std::min(Target.Width, R.Right),
                std::min(Target.Height, R.Bottom));
  if (r.IsEmpty() || Target.Empty()) return;
  const std::uint32_t pixel = ColorToPixel(Rgb);
  for (int y = r.Top; y < r.Bottom; ++y) std::fill(Target.Row(y) + r.Left, Target.Row(y) + r.Right, pixel);
}

void CopyPixels(const TPixelView& Target, int X, int Y, const TPixelView& Source) {
  const TRect r = AreaNoAlvo(Target, X, Y, Source);
  if (r.IsEmpty() || Target.Empty() || Source.Empty()) return;
  for (int y = r.Top; y < r.Bottom; ++y)
    std::memmove(Target.Row(y) + r.Left, Source.Row(y - Y) + (r.Left - X), std::size_t(r.Width()) * 4);
}

namespace {

// Source-over of one premultiplied pixel: each channel of the surface keeps (255 - alpha) / 255.
std::uint32_t Sobrepor(std::uint32_t Fonte, std::uint32_t Fundo, bool Opaco) {
  const std::uint32_t resta = 255 - (Fonte >> 24);
  if (resta == 0) return Fonte;
  std::uint32_t resultado = 0;
  for (int deslocamento = 0; deslocamento < 32; deslocamento += 8) {
    const std::uint32_t f = Fonte >> deslocamento & 0xFF;
    const std::uint32_t d = Fundo >> deslocamento & 0xFF;
    resultado |= (f + (d * resta + 127) / 255) << deslocamento;
  }
  return Opaco ? resultado | 0xFF000000u : resultado;
}

}  // namespace

void BlendPixels(const TPixelView& Target, int X, int Y, const TPixelView& Source) {
  const TRect r = AreaNoAlvo(Target, X, Y, Source);
  if (r.IsEmpty() || Target.Empty() || Source.Empty()) return;
  const bool opaco = Target.Format == TPixelFormat::pfOpaque;
  for (int y = r.Top; y < r.Bottom; ++y) {
    std::uint32_t* para = Target.Row(y);
    const std::uint32_t* de = Source.Row(y - Y) - X;
    for (int x = r.Left; x < r.Right; ++x) para[x] = Sobrepor(de[x], para[x], opaco);
  }
}

// ---------------------------------------------------------------------------------------------
// Ellipse

namespace {

// A product of two 64-bit numbers, exact: 128 bits as two halves.
struct TProduto {
  std::uint64_t Alto, Baixo;
  friend bool operator<=(const TProduto& a, const TProduto& b) {
    return a.Alto < b.Alto || (a.Alto == b.Alto && a.Baixo <= b.Baixo);
  }
};

TProduto Multiplicar(std::uint64_t A, std::uint64_t B) {
  const std::uint64_t a0 = A & 0xFFFFFFFFu, a1 = A >> 32, b0 = B & 0xFFFFFFFFu, b1 = B >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t meio = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (meio >> 32), (meio << 32) | (p00 & 0xFFFFFFFFu)};
}

// Whether a pixel centre at U half-pixels left of the middle of a W-wide, H-high ellipse, in the
// row V half-pixels from its middle, lies inside it: U^2 H^2 <= W^2 (H^2 - V^2).
bool DentroDaElipse(std::int64_t U, std::uint64_t W, std::uint64_t H, std::uint64_t V) {
  if (U <= 0) return true;
  const std::uint64_t u = std::uint64_t(U);
  return Multiplicar(u * u, H * H) <= Multiplicar(W * W, H * H - V * V);
}

}  // namespace

// Everything is counted in half pixels from the middle of R, so the rule is exact in integers.
bool EllipseSpan(const TRect& R, int Y, TSpan& Span) {
  if (R.IsEmpty() || Y < R.Top || Y >= R.Bottom) return false;
  const std::uint64_t w = std::uint64_t(std::int64_t(R.Right) - R.Left);
  const std::uint64_t h = std::uint64_t(std::int64_t(R.Bottom) - R.Top);
  const std::int64_t v = 2 * std::int64_t(Y) + 1 - R.Top - R.Bottom;
  const std::uint64_t va = std::uint64_t(v < 0 ? -v : v);
  if (va >= h) return false;
  const std::int64_t soma = std::int64_t(R.Left) + R.Right;
  // The first column whose centre is inside: the search keeps DentroDaElipse false below lo.
  std::int64_t lo = R.Left, hi = soma / 2 + 1;
  while (lo < hi) {
    const std::int64_t meio = lo + (hi - lo) / 2;
    if (DentroDaElipse(soma - 2 * meio - 1, w, h, va))
      hi = meio;
    else
      lo = meio + 1;
  }
  Span = TSpan{int(lo), int(soma - lo)};
  return Span.X1 > Span.X0;
}

namespace {

// How many samples of one row of pixels fall inside a shape, per pixel, from the shape's spans on
// each of the row's sample rows: the pixels a span covers whole are counted once per span, at its
// ends (a difference array), so that a span costs the same however long it is.
class TCobertura {
public:
  explicit TCobertura(int Largura) : FParcial(std::size_t(Largura)), FInteiros(std::size_t(Largura) + 1) {}

  void Limpar() {
    std::fill(FParcial.begin(), FParcial.end(), 0);
    std::fill(FInteiros.begin(), FInteiros.end(), 0);
  }

  void Adicionar(int A, int B) {
    A = std::max(A, 0);
    B = std::min(B, int(FParcial.size()) * SmoothSamples);
    if (A >= B) return;
    const int primeiro = A / SmoothSamples;
    const int ultimo = (B - 1) / SmoothSamples;
    if (primeiro == ultimo) {
      FParcial[std::size_t(primeiro)] += B - A;
      return;
    }
    FParcial[std::size_t(primeiro)] += (primeiro + 1) * SmoothSamples - A;
    FParcial[std::size_t(ultimo)] += B - ultimo * SmoothSamples;
    ++FInteiros[std::size_t(primeiro) + 1];
    --FInteiros[std::size_t(ultimo)];
  }

  // The counts, once every sample row is in.
  const std::vector<int>& Contagens() {
    int inteiros = 0;
    for (std::size_t x = 0; x < FParcial.size(); ++x) {
      inteiros += FInteiros[x];
      FParcial[x] += inteiros * SmoothSamples;
    }
    return FParcial;
  }

private:
  std::vector<int> FParcial;
  std::vector<int> FInteiros;
};

// The spans of an ellipse's rows 0 up to Linhas, asked in that order; a row below the middle
// repeats the mirrored row above it, when that one was asked already.
class TFaixasEspelhadas {
public:
  TFaixasEspelhadas(const TRect& R, int Linhas) : FR(R), FFaixas(std::size_t(std::max(0, Linhas))) {}

  TSpan Linha(int Y) {
    const long long espelho = (long long)FR.Top + FR.Bottom - 1 - Y;
    TSpan faixa;
    if (espelho >= 0 && espelho < Y)
      faixa = FFaixas[std::size_t(espelho)];
    else if (!EllipseSpan(FR, Y, faixa))
      faixa = TSpan{};
    FFaixas[std::size_t(Y)] = faixa;
    return faixa;
  }

private:
  const TRect FR;
  std::vector<TSpan> FFaixas;
};

// One channel of a premultiplied pixel: the colours weighted by their sample counts.
std::uint32_t Canal(std::uint32_t Caneta, int NCaneta, std::uint32_t Pincel, int NPincel, int Deslocamento) {
  constexpr int total = SmoothSamples * SmoothSamples;
  const std::uint32_t soma = (Caneta >> Deslocamento & 0xFF) * std::uint32_t(NCaneta) +
                             (Pincel >> Deslocamento & 0xFF) * std::uint32_t(NPincel);
  return (soma + total / 2) / total << Deslocamento;
}

}  // namespace

void SmoothEllipse(const TPixelView& Target, const TRect& Outer, const TRect& Inner, TColor Pen, TColor Brush,
                   bool Filled) {
  if (Target.Empty()) return;
  const std::uint32_t caneta = ColorToPixel(Pen);
  const std::uint32_t pincel = ColorToPixel(Brush);
  constexpr int total = SmoothSamples * SmoothSamples;
  TCobertura coberturaDentro(Target.Width);  // samples inside Inner, per pixel
  TCobertura coberturaFora(Target.Width);    // samples inside Outer
  TFaixasEspelhadas faixasFora(Outer, Target.Height * SmoothSamples);
  TFaixasEspelhadas faixasDentro(Inner, Target.Height * SmoothSamples);
  for (int y = 0; y < Target.Height; ++y) {
    coberturaDentro.Limpar();
    coberturaFora.Limpar();
    for (int amostra = y * SmoothSamples; amostra < (y + 1) * SmoothSamples; ++amostra) {
      const TSpan externa = faixasFora.Linha(amostra);
      const TSpan interna = faixasDentro.Linha(amostra);
      coberturaFora.Adicionar(externa.X0, externa.X1);
      coberturaDentro.Adicionar(interna.X0, interna.X1);
    }
    const std::vector<int>& fora = coberturaFora.Contagens();
    const std::vector<int>& dentro = coberturaDentro.Contagens();
    std::uint32_t* linha = Target.Row(y);
    for (int x = 0; x < Target.Width; ++x) {
      const int nPincel = Filled ? std::min(dentro[std::size_t(x)], fora[std::size_t(x)]) : 0;
      const int nCaneta = std::max(0, fora[std::size_t(x)] - dentro[std::size_t(x)]);
      if (nPincel + nCaneta == 0) continue;
      const std::uint32_t alfa = (std::uint32_t(nPincel + nCaneta) * 255 + total / 2) / total;
      linha[x] = alfa << 24 | Canal(caneta, nCaneta, pincel, nPincel, 16) | Canal(caneta, nCaneta, pincel, nPincel, 8) |
                 Canal(caneta, nCaneta, pincel, nPincel, 0);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Ordinary stretch

void StretchNearest(const TPixelView& Source, int Width, int Height, const TRect& Part, const TPixelView& Target) {
  const std::int64_t lo = Source.Width;
  const std::int64_t ao = Source.Height;
  std::vector<int> colunas(std::size_t(Part.Width()));
  for (int i = 0; i < Part.Width(); ++i)
    colunas[std::size_t(i)] = int((2 * std::int64_t(Part.Left + i) + 1) * lo / (2 * std::int64_t(Width)));
  for (int j = 0; j < Part.Height(); ++j) {
    const int yo = int((2 * std::int64_t(Part.Top + j) + 1) * ao / (2 * std::int64_t(Height)));
    const std::uint32_t* de = Source.Row(yo);
    std::uint32_t* para = Target.Row(j);
    for (int i = 0; i < Part.Width(); ++i) para[i] = de[colunas[std::size_t(i)]];
  }
}

// ---------------------------------------------------------------------------------------------
// Halftone stretch

namespace {

// How the destination pixels [Inicio, Fim) of one axis are made from a source axis of length S
// stretched to length D. Shrinking, destination pixel k covers Quantos(k) source pixels from
// Primeira(k): the first and the last perhaps in part (PesoPrimeiro, PesoUltimo), every one
// between them whole (weight D). Growing, it lies Fracao(k) / 256 of the way from source pixel
// Primeira(k) to the next.
class TEixo {
public:
  TEixo(std::int64_t S, std::int64_t D, int Inicio, int Fim) : FS(S), FD(D), FCresce(D > S) {
    for (int i = Inicio; i < Fim; ++i) FCresce ? Interpolar(i) : Cobrir(i);
  }

  bool Cresce() const { return FCresce; }
  std::int64_t S() const { return FS; }
  std::int64_t D() const { return FD; }
  int Quantos() const { return int(FPixels.size()); }
  int Primeira(int k) const { return FPixels[std::size_t(k)].Primeira; }
  int Quantos(int k) const { return FPixels[std::size_t(k)].Quantos; }
  std::uint32_t PesoPrimeiro(int k) const { return FPixels[std::size_t(k)].PesoPrimeiro; }
  std::uint32_t PesoUltimo(int k) const { return FPixels[std::size_t(k)].PesoUltimo; }
  std::uint32_t Fracao(int k) const { return FPixels[std::size_t(k)].PesoPrimeiro; }
  // The first and the last source pixel that destination pixel k reads.
  int PrimeiraLida(int k) const { return Primeira(k); }
  int UltimaLida(int k) const { return Primeira(k) + Quantos(k) - 1; }
  // How many source pixels the whole plan reads.
  int Lidas() const { return UltimaLida(Quantos() - 1) - PrimeiraLida(0) + 1; }

private:
  struct TPixel {
    int Primeira;
    int Quantos;
    std::uint32_t PesoPrimeiro;  // growing: the fraction
    std::uint32_t PesoUltimo;
  };

  void Cobrir(int i) {
    const std::int64_t lo = i * FS, hi = (i + 1) * FS;
    const std::int64_t primeira = lo / FD, ultima = (hi - 1) / FD;
    const auto peso = [&](std::int64_t j) { return std::uint32_t(std::min(hi, (j + 1) * FD) - std::max(lo, j * FD)); };
    FPixels.push_back(
        TPixel{int(primeira), int(ultima - primeira + 1), peso(primeira), ultima > primeira ? peso(ultima) : 0});
  }

  void Interpolar(int i) {
    const std::int64_t n = (2 * std::int64_t(i) + 1) * FS - FD;
    const std::int64_t posicao = n <= 0 ? 0 : n / (2 * FD) * 256 + n % (2 * FD) * 256 / (2 * FD);
    const std::int64_t limitada = std::min(posicao, (FS - 1) * 256);
    const int primeira = int(limitada >> 8);
    FPixels.push_back(TPixel{primeira, primeira + 1 < FS ? 2 : 1, std::uint32_t(limitada & 255), 0});
  }

  std::int64_t FS, FD;
  bool FCresce;
  std::vector<TPixel> FPixels;
};

constexpr int Canais = 3;

int Canal(std::uint32_t Pixel, int C) {
  return int(Pixel >> (16 - 8 * C) & 0xFF);
}

// Exact division of numerators below 2^32 by a fixed divisor, by a multiplication and shifts
// (Granlund and Montgomery's method): a division for every channel of every pixel would cost
// more than all the rest.
class TDivisao32 {
public:
  explicit TDivisao32(std::uint64_t Divisor) {
    int l = 0;
    while ((std::uint64_t(1) << l) < Divisor) ++l;
    FMultiplo = std::uint32_t((std::uint64_t(1) << 32) * ((std::uint64_t(1) << l) - Divisor) / Divisor + 1);
    FDesloca1 = std::min(l, 1);
    FDesloca2 = std::max(l - 1, 0);
  }
  std::uint32_t operator()(std::uint64_t N) const {
    const auto n = std::uint32_t(N);
    const auto t = std::uint32_t((std::uint64_t(FMultiplo) * n) >> 32);
    return (t + ((n - t) >> FDesloca1)) >> FDesloca2;
  }

private:
  std::uint32_t FMultiplo;
  int FDesloca1, FDesloca2;
};

class TDivisao64 {
public:
  explicit TDivisao64(std::uint64_t Divisor) : FDivisor(Divisor) {}
  std::uint64_t operator()(std::uint64_t N) const { return N / FDivisor; }

private:
  std::uint64_t FDivisor;
};

// Up to this source length every sum and numerator of both passes stays below 2^32.
constexpr std::int64_t MaiorEixo32 = 65000;

// A run of at most MaiorCorrida pixels added up: red and blue in the two halves of one number
// (blue in the low 16 bits, 256 * 255 < 2^16), green apart.
class TSomaDeCores {
public:
  void Somar(const std::uint32_t* Pixels, int Quantos) {
    for (int n = 0; n < Quantos; ++n) {
      FVermelhoAzul += Pixels[n] & 0x00FF00FFu;
      FVerde += Pixels[n] >> 8 & 0xFFu;
    }
  }
  std::uint32_t Vermelho() const { return std::uint32_t(FVermelhoAzul >> 16); }
  std::uint32_t Verde() const { return FVerde; }
  std::uint32_t Azul() const { return std::uint32_t(FVermelhoAzul & 0xFFFFu); }

private:
  std::uint64_t FVermelhoAzul = 0;
  std::uint32_t FVerde = 0;
};
constexpr int MaiorCorrida = 256;

// One source row along the horizontal axis: Canais values x 256 per destination column.
template <class TSoma, class TDivisao>
void PassoHorizontal(const std::uint32_t* Linha, const TEixo& Eixo, const TDivisao& Dividir, std::uint16_t* Saida) {
  const auto metade = TSoma(Eixo.S() / 2);
  const auto inteiro = TSoma(Eixo.D());
  for (int k = 0; k < Eixo.Quantos(); ++k, Saida += Canais) {
    const std::uint32_t* p = Linha + Eixo.Primeira(k);
    if (Eixo.Cresce()) {
      const std::uint32_t f = Eixo.Fracao(k);
      for (int c = 0; c < Canais; ++c)
        Saida[c] = std::uint16_t(std::uint32_t(Canal(p[0], c)) * (256 - f) + (f ? Canal(p[1], c) * f : 0));
      continue;
    }
    // The whole pixels between the first and the last add up plainly, then count D each.
    const int quantos = Eixo.Quantos(k);
    TSoma meio[Canais] = {0, 0, 0};
    for (int n = 1; n < quantos - 1; n += MaiorCorrida) {
      TSomaDeCores corrida;
      corrida.Somar(p + n, std::min(quantos - 1 - n, MaiorCorrida));
      meio[0] += TSoma(corrida.Vermelho());
      meio[1] += TSoma(corrida.Verde());
      meio[2] += TSoma(corrida.Azul());
    }
    const std::uint32_t primeiro = p[0], ultimo = quantos > 1 ? p[quantos - 1] : 0;
    const auto pesoPrimeiro = TSoma(Eixo.PesoPrimeiro(k)), pesoUltimo = TSoma(Eixo.PesoUltimo(k));
    const auto canal = [&](int Deslocamento, TSoma Meio) {
      const TSoma soma = pesoPrimeiro * TSoma(primeiro >> Deslocamento & 0xFF) + inteiro * Meio +
                         pesoUltimo * TSoma(ultimo >> Deslocamento & 0xFF);
      return std::uint16_t(Dividir(256 * soma + metade));
    };
    Saida[0] = canal(16, meio[0]);
    Saida[1] = canal(8, meio[1]);
    Saida[2] = canal(0, meio[2]);
  }
}

std::uint32_t Pixel(const std::uint32_t* Valores) {
  return 0xFF000000u | Valores[0] << 16 | Valores[1] << 8 | Valores[2];
}

// A band of destination rows [Inicio, Fim) (indexes into the vertical plan), made a few rows at a
// time (Passo), with the memory it works in: the first pass's rows of the source rows that a few
// destination rows read (kept small enough to stay in the processor's cache), and a row of sums.
struct TFaixaDeLinhas {
  int Inicio = 0, Fim = 0, Passo = 1;
  int Base = 0;  // the source row of the first row in Meio
  std::vector<std::uint16_t> Meio;
  std::vector<std::uint64_t> Soma;
  std::vector<std::uint32_t> Valores;
};

// One destination row along the vertical axis from the band's first-pass rows.
template <class TSoma, class TDivisao>
void PassoVertical(TFaixaDeLinhas& Faixa, std::size_t Largura, const TEixo& Eixo, const TDivisao& Dividir, int k,
                   std::uint32_t* Saida) {
  const std::uint16_t* linha = Faixa.Meio.data() + std::size_t(Eixo.Primeira(k) - Faixa.Base) * Largura;
  std::uint32_t* valores = Faixa.Valores.data();
  const int quantos = Eixo.Quantos(k);
  if (Eixo.Cresce()) {
    const std::uint32_t f = Eixo.Fracao(k);
    for (std::size_t x = 0; x < Largura; ++x)
      valores[x] = (linha[x] * (256 - f) + (f ? linha[x + Largura] * f : 0) + 32768) >> 16;
  } else {
    // As in the first pass: the whole rows between the first and the last add up plainly (in the
    // values themselves where the sums fit them).
    TSoma* meio;
    if constexpr (sizeof(TSoma) == sizeof(std::uint32_t))
      meio = valores;
    else
      meio = Faixa.Soma.data();
    std::fill(meio, meio + Largura, 0);
    for (int n = 1; n < quantos - 1; ++n)
      for (std::size_t x = 0; x < Largura; ++x) meio[x] += linha[std::size_t(n) * Largura + x];
    const auto primeiro = TSoma(Eixo.PesoPrimeiro(k)), ultimo = TSoma(Eixo.PesoUltimo(k));
    const auto inteiro = TSoma(Eixo.D()), metade = TSoma(128 * Eixo.S());
    const std::uint16_t* ultima = linha + std::size_t(quantos - 1) * Largura;
    for (std::size_t x = 0; x < Largura; ++x) {
      const TSoma soma = primeiro * linha[x] + inteiro * meio[x] + (quantos > 1 ? ultimo * ultima[x] : 0);
      valores[x] = std::uint32_t(Dividir(soma + metade));
    }
  }
  for (std::size_t x = 0; x < Largura; x += Canais) *Saida++ = Pixel(&valores[x]);
}

// Widening while the rows shrink, a first pass along the rows would make a row of the wider width
// for every source row (a picture many times taller than wide costs thousands of times its
// pixels). Here the rows' weighted sums of each source column come first, then the interpolation
// between columns: both steps are exact, so the values are those of the other order.
template <class TSoma, class TDivisao>
void LinhaDasColunasSomadas(const TPixelView& Source, const TEixo& Colunas, const TEixo& Linhas,
                            const TDivisao& Dividir, int k, TFaixaDeLinhas& Faixa, std::uint32_t* Saida) {
  const int c0 = Colunas.PrimeiraLida(0);
  const std::size_t n = std::size_t(Colunas.Lidas()) * Canais;
  TSoma* soma;
  if constexpr (sizeof(TSoma) == sizeof(std::uint32_t))
    soma = Faixa.Valores.data();
  else
    soma = Faixa.Soma.data();
  const auto somarLinha = [&](int Y, TSoma Peso) {
    const std::uint32_t* p = Source.Row(Y) + c0;
    for (TSoma* s = soma; s < soma + n; s += Canais, ++p) {
      s[0] += Peso * TSoma(*p >> 16 & 0xFF);
      s[1] += Peso * TSoma(*p >> 8 & 0xFF);
      s[2] += Peso * TSoma(*p & 0xFF);
    }
  };
  const int primeira = Linhas.Primeira(k), quantos = Linhas.Quantos(k);
  std::fill(soma, soma + n, 0);
  for (int y = primeira + 1; y < primeira + quantos - 1; ++y) somarLinha(y, 1);
  for (std::size_t x = 0; x < n; ++x) soma[x] *= TSoma(Linhas.D());
  somarLinha(primeira, TSoma(Linhas.PesoPrimeiro(k)));
  if (quantos > 1) somarLinha(primeira + quantos - 1, TSoma(Linhas.PesoUltimo(k)));
  const auto metade = TSoma(128 * Linhas.S());
  std::uint32_t valores[Canais];
  for (int j = 0; j < Colunas.Quantos(); ++j) {
    const TSoma* s = soma + std::size_t(Colunas.Primeira(j) - c0) * Canais;
    const auto f = TSoma(Colunas.Fracao(j));
    for (int c = 0; c < Canais; ++c)
      valores[c] = std::uint32_t(Dividir(s[c] * (256 - f) + (f ? s[c + Canais] * f : 0) + metade));
    *Saida++ = Pixel(valores);
  }
}

bool SomaAsColunasPrimeiro(const TEixo& Colunas, const TEixo& Linhas) {
  return Colunas.Cresce() && !Linhas.Cresce();
}

template <class TSoma, class TDivisao>
void EsticarFaixa(const TPixelView& Source, const TEixo& Colunas, const TEixo& Linhas, TFaixaDeLinhas& Faixa,
                  const TPixelView& Target) noexcept {
  if (SomaAsColunasPrimeiro(Colunas, Linhas)) {
    const TDivisao vertical(256 * std::uint64_t(Linhas.S()));
    for (int k = Faixa.Inicio; k < Faixa.Fim; ++k)
      LinhaDasColunasSomadas<TSoma>(Source, Colunas, Linhas, vertical, k, Faixa, Target.Row(k));
    return;
  }
  const std::size_t largura = std::size_t(Colunas.Quantos()) * Canais;
  const TDivisao horizontal(std::uint64_t(Colunas.S()));
  const TDivisao vertical(256 * std::uint64_t(Linhas.S()));
  for (int inicio = Faixa.Inicio; inicio < Faixa.Fim; inicio += Faixa.Passo) {
    const int fim = std::min(Faixa.Fim, inicio + Faixa.Passo);
    Faixa.Base = Linhas.PrimeiraLida(inicio);
    for (int y = Faixa.Base; y <= Linhas.UltimaLida(fim - 1); ++y)
      PassoHorizontal<TSoma>(Source.Row(y), Colunas, horizontal,
                             Faixa.Meio.data() + std::size_t(y - Faixa.Base) * largura);
    for (int k = inicio; k < fim; ++k) PassoVertical<TSoma>(Faixa, largura, Linhas, vertical, k, Target.Row(k));
  }
}

// How many destination rows are made at a time: about 64 source rows' worth.
int PassoDeLinhas(const TEixo& Linhas) {
  if (Linhas.Cresce()) return 64;
  return int(std::max<std::int64_t>(1, 64 * Linhas.D() / Linhas.S()));
}

// The most source rows that one step of a band reads.
int LinhasPorPasso(const TEixo& Linhas, const TFaixaDeLinhas& Faixa) {
  int maximo = 0;
  for (int inicio = Faixa.Inicio; inicio < Faixa.Fim; inicio += Faixa.Passo) {
    const int fim = std::min(Faixa.Fim, inicio + Faixa.Passo);
    maximo = std::max(maximo, Linhas.UltimaLida(fim - 1) - Linhas.PrimeiraLida(inicio) + 1);
  }
  return maximo;
}

// The bands the destination rows are shared out in: one per processor for a large picture, so
// that each reads about as many source pixels as the others, and one for a small one.
std::vector<TFaixaDeLinhas> Faixas(const TEixo& Colunas, const TEixo& Linhas, std::int64_t PixelsLidos) {
  constexpr std::int64_t PixelsPorFaixa = 1 << 20;
  const auto processadores = std::int64_t(std::max(1u, std::thread::hardware_concurrency()));
  const int quantas = int(std::clamp<std::int64_t>(PixelsLidos / PixelsPorFaixa, 1,
                                                   std::min<std::int64_t>(processadores, Linhas.Quantos())));
  std::vector<TFaixaDeLinhas> faixas(static_cast<std::size_t>(quantas));
  const std::size_t largura = std::size_t(Colunas.Quantos()) * Canais;
  const std::size_t lidas = std::size_t(Colunas.Lidas()) * Canais;
  for (int i = 0; i < quantas; ++i) {
    TFaixaDeLinhas& faixa = faixas[std::size_t(i)];
    faixa.Inicio = int(std::int64_t(Linhas.Quantos()) * i / quantas);
    faixa.Fim = int(std::int64_t(Linhas.Quantos()) * (i + 1) / quantas);
    faixa.Passo = PassoDeLinhas(Linhas);
    if (SomaAsColunasPrimeiro(Colunas, Linhas)) {
      faixa.Soma.resize(lidas);
      faixa.Valores.resize(lidas);
      continue;
    }
    faixa.Meio.resize(largura * std::size_t(LinhasPorPasso(Linhas, faixa)));
    faixa.Soma.resize(largura);
    faixa.Valores.resize(largura);
  }
  return faixas;
}

// Every band but the first on a thread of its own (on the calling one where no thread can be
// had); the memory is all taken beforehand, so no thread can fail.
template <class TSoma, class TDivisao>
void EsticarEmFaixas(const TPixelView& Source, const TEixo& Colunas, const TEixo& Linhas,
                     std::vector<TFaixaDeLinhas>& Faixas, const TPixelView& Target) {
  std::vector<std::thread> ajudantes;
  ajudantes.reserve(Faixas.size());
  for (std::size_t i = 1; i < Faixas.size(); ++i) {
    try {
      ajudantes.emplace_back([&, i] { EsticarFaixa<TSoma, TDivisao>(Source, Colunas, Linhas, Faixas[i], Target); });
    } catch (const std::system_error&) {
      EsticarFaixa<TSoma, TDivisao>(Source, Colunas, Linhas, Faixas[i], Target);
    }
  }
  EsticarFaixa<TSoma, TDivisao>(Source, Colunas, Linhas, Faixas.front(), Target);
  for (std::thread& ajudante : ajudantes) ajudante.join();
}

}  // namespace

void StretchHalftone(const TPixelView& Source, int Width, int Height, const TRect& Part, const TPixelView& Target) {
  if (Part.IsEmpty() || Source.Empty()) return;
  const TEixo colunas(Source.Width, Width, Part.Left, Part.Right);
  const TEixo linhas(Source.Height, Height, Part.Top, Part.Bottom);
  std::vector<TFaixaDeLinhas> faixas = Faixas(colunas, linhas, std::int64_t(linhas.Lidas()) * colunas.Lidas());
  if (colunas.S() <= MaiorEixo32 && linhas.S() <= MaiorEixo32)
    EsticarEmFaixas<std::uint32_t, TDivisao32>(Source, colunas, linhas, faixas, Target);
  else
    EsticarEmFaixas<std::uint64_t, TDivisao64>(Source, colunas, linhas, faixas, Target);
}

// ---------------------------------------------------------------------------------------------
// Composing

void ComposeOnWhite(TPixelView& Pixels) {
  for (int y = 0; y < Pixels.Height; ++y) {
    std::uint32_t* linha = Pixels.Row(y);
    for (int x = 0; x < Pixels.Width; ++x) {
      const std::uint32_t p = linha[x];
      const std::uint32_t fundo = 255 - (p >> 24);
      linha[x] = 0xFF000000u | ((p >> 16 & 0xFF) + fundo) << 16 | ((p >> 8 & 0xFF) + fundo) << 8 | ((p & 0xFF) + fundo);
    }
  }
  Pixels.Format = TPixelFormat::pfOpaque;
}

// Mirroring left to right and top to bottom first, then a quarter turn clockwise (EXIF's eight
// orientations are the combinations).
void ApplyOrientation(const TPixelView& Source, int Orientation, const TPixelView& Target) {
  const bool espelhar = Orientation == 2 || Orientation == 3 || Orientation == 7 || Orientation == 8;
  const bool inverter = Orientation == 3 || Orientation == 4 || Orientation == 5 || Orientation == 8;
  const bool girar = Orientation >= 5;
  const int w = Source.Width, h = Source.Height;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* origem = Source.Row(y);
    const int y1 = inverter ? h - 1 - y : y;
    for (int x = 0; x < w; ++x) {
      const int x1 = espelhar ? w - 1 - x : x;
      if (girar)
        Target.Row(x1)[h - 1 - y1] = origem[x];
      else
        Target.Row(y1)[x1] = origem[x];
    }
  }
}
