// The screenshot mode: a picture of a shown window, with every child window docked into it.
#pragma once

#include <QSize>
#include <QString>
#include <functional>

class QWidget;
class THostDialogos;
class THostFicha;

// A size that holds a whole page of a sheet's view, where janela's screen allows.
QSize TamanhoDeUmaPagina(const QWidget& janela);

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

// Writes every page of ficha's view, side by side, into one PNG at arquivo (replaced only once
// complete). A read-only copy of the character (its saved bytes) is docked into a window of its
// own at a page's size, shown, and each of its pages shown and grabbed as the screenshot mode
// does; the copy goes again before the call returns. dialogos shows the copy's errors.
// Returns an empty string on success, else the reason; errors of the module pass through.
QString ExportarPaginas(THostFicha& ficha, THostDialogos& dialogos, const QString& arquivo);
