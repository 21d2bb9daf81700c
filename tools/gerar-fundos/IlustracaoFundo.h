// The faded illustrations printed under a page's captions and controls.
#pragma once

#include "LegendasFundo.h"

#include <QRect>

class QPainter;

// Draws the illustration centred in `area` in pale, translucent ink, so that whatever is
// printed over it stays legible. Leaves the painter's state as it found it.
void DesenharIlustracao(QPainter& pintor, TIlustracao ilustracao, const QRect& area);
