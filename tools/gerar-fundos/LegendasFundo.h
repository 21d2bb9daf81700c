// What each background picture prints around the view's controls: the title, the captions, the
// column heads, the heading bars and the signs, each tied to the controls it belongs to by
// their bound field. Positions are not stored here: they follow the controls in the layout.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

enum class TIlustracao { Escudo, CirculoMagico, Arvore };

// A white label box at the left of the control bound to Campo, filling the free space up to
// the nearest control or label on its left. Vertical: the text runs upwards in a narrow box
// from the control's top. Destaque: drawn as a yellow heading instead of a white box.
struct TLegenda {
  QString Campo;
  QString Texto;
  bool Vertical = false;
  bool Destaque = false;
};

// Column heads right above the control bound to Campo, side by side across its width:
// Larguras gives the width of every head but the last, which takes the rest.
struct TColunas {
  QString Campo;
  QStringList Textos;
  QList<int> Larguras;
};

// A yellow heading bar above a group of controls, as wide as the group and its left captions
// (only the captions when SoLegendas), just above whatever of the group lies under it.
struct TCabecalho {
  QString Texto;
  QStringList Campos;
  bool SoLegendas = false;
};

// A sign printed in the gap between two controls of one row.
struct TSinal {
  QString Texto;
  QString CampoEsquerdo;
  QString CampoDireito;
};

struct TDecoracaoPagina {
  QString Titulo;
  QString Subtitulo;
  QRect AreaTitulo;
  TIlustracao Ilustracao;
  QList<TLegenda> Legendas;
  QList<TColunas> Colunas;
  QList<TCabecalho> Cabecalhos;
  QList<TSinal> Sinais;
};

// The decoration of page 0, 1 or 2.
const TDecoracaoPagina& DecoracaoDaPagina(int pagina);
