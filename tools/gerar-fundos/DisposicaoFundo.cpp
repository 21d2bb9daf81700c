/*
 * Works out where each caption goes on a page picture, measuring from the controls of the layout.
 * DisporFundo hands the page to a TDispositor, which collects the visible controls and then places
 * captions, column heads, heading bars and signs, in that order. Later steps measure the boxes
 * that earlier steps left in FResultado, so the order carries meaning. Every box enters through
 * one check against the picture, the controls and the boxes already placed, and the first clash
 * raises std::runtime_error.
 */
#include "DisposicaoFundo.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace {

constexpr int Margem = 10;           // blank border of the page
constexpr int Folga = 4;             // gap between a caption and its control
constexpr int AlturaColuna = 24;
constexpr int AlturaCabecalho = 28;
constexpr int AlturaLegendaDeBolinhas = 24;
constexpr int AlinhamentoCabecalhos = 12;  // headings this close share one base line
constexpr int FolgaOval = 3;

const QRect AreaFundo(0, 0, LarguraFundo, AlturaFundo);

// One past the last pixel column: x 10 with width 20 gives 30, where QRect::right() gives 29. This
// lets the gaps and widths below be plain differences.
int Fim(const QRect& r) { return r.x() + r.width(); }
int Base(const QRect& r) { return r.y() + r.height(); }

// Edges are half open: a rectangle that ends at y 10 and one that starts at y 10 touch but do not
// cross.
bool CruzaNaVertical(const QRect& a, const QRect& b) {
  return a.y() < Base(b) && b.y() < Base(a);
}

bool CruzaNaHorizontal(const QRect& a, const QRect& b) {
  return a.x() < Fim(b) && b.x() < Fim(a);
}

// `pagina` counts from 0 in the code and from 1 in the message.
[[noreturn]] void Falhar(int pagina, const QString& motivo) {
  throw std::runtime_error(QStringLiteral("page %1: %2").arg(pagina + 1).arg(motivo).toStdString());
}

// Serves a single Dispor call: FResultado only grows, so a second call would run into the boxes of
// the first. The layout is held by reference and must outlive the object.
class TDispositor {
public:
  TDispositor(const TLayout& layout, int pagina) : FLayout(layout), FPagina(pagina) {}

  TDisposicaoFundo Dispor(const TDecoracaoPagina& decoracao);

private:
  const TControleLayout& Controle(const QString& campo) const;
  QRect Visivel(const QString& campo) const { return ParteVisivel(Controle(campo)); }
  void ColetarControles();
  void PorLegenda(const TLegenda& legenda);
  void PorColunas(const TColunas& colunas);
  void PorCabecalhos(const QList<TCabecalho>& cabecalhos);
  void PorSinal(const TSinal& sinal);
  int InicioLivreAEsquerda(const QRect& faixa, int limite, int folga) const;
  QRect VaoDoCabecalho(const TCabecalho& cabecalho) const;
  int BaseDoCabecalho(const TCabecalho& cabecalho, const QRect& vao) const;
  void Acrescentar(const TCaixaFundo& caixa);

  const TLayout& FLayout;
  int FPagina;
  TDisposicaoFundo FResultado;
};

const TControleLayout& TDispositor::Controle(const QString& campo) const {
  const auto* controle = FLayout.ControleDoCampo(FPagina, campo, AreaFundo);
  if (!controle) Falhar(FPagina, QStringLiteral("no visible control is bound to \"%1\"").arg(campo));
  return *controle;
}

// Every bound control that lies on the picture; the page's unbound ones (the picture itself,
// a dot nobody can see) and those below the picture print nothing and block nothing.
void TDispositor::ColetarControles() {
  for (const auto& controle : FLayout.Paginas[FPagina].Controles) {
    if (controle.Campo().isEmpty() || !AreaFundo.contains(controle.Limites)) continue;
    FResultado.Controles.append(ParteVisivel(controle));
    if (controle.Classe == u"TKDBBolinhaBooleana") FResultado.Ovais.append(ParteVisivel(controle));
    if (controle.Classe == u"TKDBUrlImage") {
      // One pixel outside the full bounds on each side, so the frame runs around the image and not
      // under it.
      FResultado.Molduras.append(controle.Limites.adjusted(-1, -1, 1, 1));
    }
  }
}

// The leftmost x at which a caption in the rows of `faixa` may start so that it stays clear
// of everything on its left up to `limite`.
int TDispositor::InicioLivreAEsquerda(const QRect& faixa, int limite, int folga) const {
  int inicio = Margem;
  // The captioned control starts at `limite` and ends past it, which keeps it out of its own
  // measure. Captions placed earlier count as obstacles too, so their order in the decoration
  // matters when two share a row.
  auto considerar = [&](const QRect& r) {
    if (CruzaNaVertical(r, faixa) && Fim(r) <= limite) inicio = std::max(inicio, Fim(r) + folga);
  };
  for (const auto& r : FResultado.Controles) considerar(r);
  for (const auto& caixa : FResultado.Caixas) considerar(caixa.Area);
  return inicio;
}

// The box fills the space between the nearest obstacle on the left and the control. With the
// control at x 200 and a neighbour ending at 150, a horizontal caption runs from 154 to 196; its
// 42 pixels pass the minimum of 24.
void TDispositor::PorLegenda(const TLegenda& legenda) {
  const auto& controle = Controle(legenda.Campo);
  const QRect v = ParteVisivel(controle);
  const int folga = legenda.Vertical ? 1 : Folga;
  const bool deBolinhas = controle.Classe == u"TKDBBolinhaNumerica";
  const int altura = deBolinhas ? AlturaLegendaDeBolinhas : v.height();
  // Only the rows of this strip matter to the search. A dot band 12 high at y 106 gets a caption
  // 24 high from y 100, centred on the dots: 106 + (12 - 24) / 2.
  const QRect faixa(0, v.y() + (v.height() - altura) / 2, 1, altura);
  const int fim = v.x() - (legenda.Vertical ? 2 : Folga);
  const int inicio = InicioLivreAEsquerda(faixa, v.x(), folga);
  if (fim - inicio < (legenda.Vertical ? 8 : 24)) {
    Falhar(FPagina, QStringLiteral("no room for the caption \"%1\"").arg(legenda.Texto));
  }
  // Vertical wins over Destaque. The style also decides whether a heading can span the caption,
  // since VaoDoCabecalho counts only Legenda boxes.
  const auto estilo = legenda.Vertical  ? TEstiloCaixa::LegendaVertical
                      : legenda.Destaque ? TEstiloCaixa::Destaque
                                         : TEstiloCaixa::Legenda;
  Acrescentar({QRect(inicio, faixa.y(), fim - inicio, altura), legenda.Texto, estilo, legenda.Campo});
}

void TDispositor::PorColunas(const TColunas& colunas) {
  const QRect v = Visivel(colunas.Campo);
  const int topo = v.y() - Folga - AlturaColuna;
  int x = v.x();
  for (int i = 0; i < colunas.Textos.size(); ++i) {
    // A head without a width of its own takes what is left up to the control's right edge: widths
    // {130} on a control 400 wide give heads of 130 and 270. If nothing is left, the page fails.
    const int largura = i < colunas.Larguras.size() ? colunas.Larguras[i] : Fim(v) - x;
    if (largura <= 0) Falhar(FPagina, QStringLiteral("column heads wider than \"%1\"").arg(colunas.Campo));
    Acrescentar({QRect(x, topo, largura, AlturaColuna), colunas.Textos[i], TEstiloCaixa::Coluna,
                 colunas.Campo});
    x += largura;
  }
}

// A heading spans its controls and their left captions (or only the captions).
QRect TDispositor::VaoDoCabecalho(const TCabecalho& cabecalho) const {
  // The captions must be placed by now. A null QRect united with another yields the other, so the
  // first rectangle found starts the span. An empty Campos list ends in the error below, which is
  // what lets PorCabecalhos call Campos.first().
  QRect vao;
  for (const auto& campo : cabecalho.Campos) {
    if (!cabecalho.SoLegendas) vao |= Visivel(campo);
    for (const auto& caixa : FResultado.Caixas) {
      if (caixa.Campo == campo && caixa.Estilo == TEstiloCaixa::Legenda) vao |= caixa.Area;
    }
  }
  if (vao.isEmpty()) Falhar(FPagina, QStringLiteral("heading \"%1\" has nothing under it").arg(cabecalho.Texto));
  return vao;
}

// Just above the highest of the group's controls, captions and column heads under the span.
int TDispositor::BaseDoCabecalho(const TCabecalho& cabecalho, const QRect& vao) const {
  int base = INT_MAX;
  // A control at y 200 with column heads at y 172 offers 196 and 168, and the smaller wins. When
  // the span covers only captions, the controls to their right and the heads above those do not
  // cross it and drop out.
  auto considerar = [&](const QRect& r) {
    if (CruzaNaHorizontal(r, vao)) base = std::min(base, r.y() - Folga);
  };
  for (const auto& campo : cabecalho.Campos) {
    considerar(Visivel(campo));
    for (const auto& caixa : FResultado.Caixas) {
      if (caixa.Campo == campo) considerar(caixa.Area);
    }
  }
  return base;
}

void TDispositor::PorCabecalhos(const QList<TCabecalho>& cabecalhos) {
  // All spans and bases are measured before the first heading is placed. A placed heading carries
  // the name of its first field, so BaseDoCabecalho would otherwise take it for part of another
  // group with that field.
  QList<QRect> vaos;
  QList<int> bases;
  for (const auto& cabecalho : cabecalhos) {
    vaos.append(VaoDoCabecalho(cabecalho));
    bases.append(BaseDoCabecalho(cabecalho, vaos.last()));
  }
  for (int i = 0; i < cabecalhos.size(); ++i) {
    int base = bases[i];
    // Compares with the measured bases, not the adjusted ones, so a shift does not spread: bases
    // 100, 110 and 120 become 100, 100 and 110. A heading only moves up, away from what lies under
    // it.
    for (int outra : bases) {
      if (outra <= bases[i] && bases[i] - outra <= AlinhamentoCabecalhos) base = std::min(base, outra);
    }
    const QRect area(vaos[i].x(), base - AlturaCabecalho, vaos[i].width(), AlturaCabecalho);
    Acrescentar({area, cabecalhos[i].Texto, TEstiloCaixa::Cabecalho, cabecalhos[i].Campos.first()});
  }
}

void TDispositor::PorSinal(const TSinal& sinal) {
  const QRect esquerdo = Visivel(sinal.CampoEsquerdo);
  const QRect direito = Visivel(sinal.CampoDireito);
  // The sign keeps Folga free on both sides. Controls ending at 100 and starting at 130 leave it x
  // 104 and width 22; a gap under 24 fails the test below.
  const QRect area(Fim(esquerdo) + Folga, esquerdo.y(), direito.x() - Fim(esquerdo) - 2 * Folga,
                   esquerdo.height());
  if (area.width() < 16) Falhar(FPagina, QStringLiteral("no room for the sign \"%1\"").arg(sinal.Texto));
  Acrescentar({area, sinal.Texto, TEstiloCaixa::Sinal, sinal.CampoEsquerdo});
}

// Every caption must lie on the picture, clear of every control and of every other caption.
void TDispositor::Acrescentar(const TCaixaFundo& caixa) {
  if (!AreaFundo.contains(caixa.Area)) {
    Falhar(FPagina, QStringLiteral("caption \"%1\" leaves the picture").arg(caixa.Texto));
  }
  for (const auto& r : FResultado.Controles) {
    // QRect::intersects needs a shared pixel, so boxes that merely touch, such as neighbouring
    // column heads, pass.
    if (caixa.Area.intersects(r)) {
      Falhar(FPagina, QStringLiteral("caption \"%1\" covers a control").arg(caixa.Texto));
    }
  }
  for (const auto& outra : FResultado.Caixas) {
    if (caixa.Area.intersects(outra.Area)) {
      Falhar(FPagina, QStringLiteral("caption \"%1\" covers \"%2\"").arg(caixa.Texto, outra.Texto));
    }
  }
  FResultado.Caixas.append(caixa);
}

TDisposicaoFundo TDispositor::Dispor(const TDecoracaoPagina& decoracao) {
  // Must come first, because ColetarControles indexes Paginas without a check of its own.
  if (FPagina < 0 || FPagina >= FLayout.Paginas.size()) Falhar(FPagina, QStringLiteral("no such page"));
  ColetarControles();
  for (const auto& legenda : decoracao.Legendas) PorLegenda(legenda);
  for (const auto& colunas : decoracao.Colunas) PorColunas(colunas);
  PorCabecalhos(decoracao.Cabecalhos);
  for (const auto& sinal : decoracao.Sinais) PorSinal(sinal);
  return FResultado;
}

}  // namespace

QRect ParteVisivel(const TControleLayout& controle) {
  const QRect r = controle.Limites;
  if (controle.Classe == u"TKDBBolinhaBooleana") {
    return r.adjusted(-FolgaOval, -FolgaOval, FolgaOval, FolgaOval);
  }
  if (controle.Classe != u"TKDBBolinhaNumerica") return r;
  // The row draws numeroMaximo dots of diameter d, spaced by espacamento, centred vertically.
  const int numero = std::max(1, controle.Propriedade(QStringLiteral("numeroMaximo")).toInt());
  const int espaco = controle.Propriedade(QStringLiteral("espacamento")).toInt();
  // For a row 100 wide and 20 high with 5 dots and spacing 4, d is min(100 / 5 - 4, 20) = 16. The
  // band is then 4 * 20 + 16 = 96 wide and starts 2 pixels in from the left and from the top.
  const int d = std::min(r.width() / numero - espaco, r.height());
  // No dot fits, so a single pixel stands for the row and keeps the rectangle from being empty.
  if (d <= 0) return QRect(r.x(), r.y() + r.height() / 2, 1, 1);
  const int y = r.height() / 2 - d / 2;
  const int largura = (numero - 1) * (d + espaco) + d;
  return QRect(r.x() + espaco / 2, r.y() + y, largura, d);
}

TDisposicaoFundo DisporFundo(const TLayout& layout, int pagina, const TDecoracaoPagina& decoracao) {
  return TDispositor(layout, pagina).Dispor(decoracao);
}
