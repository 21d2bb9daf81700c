// Paints one background picture: parchment, a faded illustration, the page frame, the title,
// and every caption box of the page's disposition.
#pragma once

#include "DisposicaoFundo.h"
#include "LegendasFundo.h"

#include <QImage>

// The parchment colour: what the picture shows wherever nothing is printed.
QColor CorDoPapel();

// An opaque picture (alpha 255 everywhere) of LarguraFundo x AlturaFundo pixels at 96 dpi.
// Needs a QGuiApplication for its fonts.
QImage PintarFundo(const TDisposicaoFundo& disposicao, const TDecoracaoPagina& decoracao);

// Writes the picture as an LZW-compressed RGBA TIFF; raises std::runtime_error on failure.
void SalvarFundoTiff(const QImage& fundo, const QString& caminho);
