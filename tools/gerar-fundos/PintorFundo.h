// Paints one background picture: parchment, a faded illustration, the page frame, the title,
// and every caption box of the page's disposition.
#pragma once

#include "DisposicaoFundo.h"
#include "LegendasFundo.h"

#include <QImage>

// The parchment colour: what the picture shows wherever nothing is printed.
QColor CorDoPapel();

// An opaque picture (alpha 255 everywhere) of LarguraFundo x AlturaFundo pixels at 96 dpi, or,
// at a larger escala, the same page drawn with escala times as many pixels each way (at escala
// times the resolution, its device pixel ratio escala), for screens of that pixel ratio.
// Needs a QGuiApplication for its fonts.
QImage PintarFundo(const TDisposicaoFundo& disposicao, const TDecoracaoPagina& decoracao, int escala = 1);

// The file of page pagina's picture (0-based) at a scale: "pagina1.tif", "pagina1@2x.tif" (Qt's
// readers give a picture named "@2x" its device pixel ratio of 2).
QString NomeDoFundo(int pagina, int escala);

// Writes the picture as an LZW-compressed RGBA TIFF; raises std::runtime_error on failure.
void SalvarFundoTiff(const QImage& fundo, const QString& caminho);
