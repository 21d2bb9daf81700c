// The screenshot mode: a picture of a shown window, with every child window docked into it.
#pragma once

#include <QString>

class QWidget;

// Waits until janela is on screen, lets the event loop settle so that docked views have painted,
// grabs the window from the screen and writes it to arquivo as PNG (replacing the file only once
// complete). Returns an empty string on success, else the reason.
QString CapturarJanela(QWidget& janela, const QString& arquivo);
