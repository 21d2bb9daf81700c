// The screenshot mode: a picture of a shown window, with every child window docked into it.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Waits until janela is on screen, lets the event loop settle so that docked views have painted,
// grabs the window from the screen and writes it to arquivo as PNG (replacing the file only once
// complete). Returns an empty string on success, else the reason.
// preparar, when given, runs once the window has settled and before the grab; an error it
// returns is returned instead of a picture.
QString CapturarJanela(QWidget& janela, const QString& arquivo,
                       const std::function<QString()>& preparar = {});

// Shows page `pagina` (1 = the first) of the view docked into `area` the way a user would: by
// clicking that tab of the view's tab bar. The view is the module's, so the host knows it only
// as the window system shows it: it looks for a tab bar in the window docked into `area`.
// Returns an empty string on success, else the reason (no tab bar, no such page).
QString MostrarPagina(QWidget& area, int pagina);
// Whether the view docked into `area` has pages (a tab bar) to choose from.
bool TemPaginas(QWidget& area);
