// Where a background picture prints each caption: beside the control it names, in the blank
// space the layout leaves there, never over a control or over another caption.
#pragma once

#include "LegendasFundo.h"
#include "LeitorLayout.h"

#include <QList>
#include <QRect>
#include <QString>

enum class TEstiloCaixa { Legenda, LegendaVertical, Destaque, Coluna, Cabecalho, Sinal };

struct TCaixaFundo {
  QRect Area;
  QString Texto;
  TEstiloCaixa Estilo;
  QString Campo;  // the field of the control the caption belongs to (first anchor of a heading)
};

struct TDisposicaoFundo {
  QList<TCaixaFundo> Caixas;
  QList<QRect> Ovais;      // printed behind the single dots
  QList<QRect> Molduras;   // printed around the portrait
  QList<QRect> Controles;  // the parts of the page that the controls draw on; kept blank
};

// The picture's size, which is also the area in which a control counts as visible.
constexpr int LarguraFundo = 997;
constexpr int AlturaFundo = 1040;

// Places the decoration of page `pagina` (0-based) around that page's controls. Raises
// std::runtime_error when a named field is not on the page, a caption finds no room, or a
// caption would cover a control or another caption.
TDisposicaoFundo DisporFundo(const TLayout& layout, int pagina, const TDecoracaoPagina& decoracao);

// The part of a control that shows on the picture: a dot row's band of dots, a single dot's
// oval, any other control's whole rectangle.
QRect ParteVisivel(const TControleLayout& controle);
