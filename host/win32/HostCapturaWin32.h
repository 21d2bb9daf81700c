// The screenshot mode: a picture of the docked view as the screen shows it.
#pragma once

#include <string>
#include <windows.h>

class THostAplicacaoWin32;

// Waits until janela is on screen and settled (so that its docked view has painted), shows page
// `pagina` of the view when it is above 0 (MostrarPagina), takes the window's client area from
// the screen and writes it to arquivo as PNG, replacing the file only once complete. Returns an
// empty string on success, else the reason.
std::string CapturarJanela(THostAplicacaoWin32& app, HWND janela, const std::string& arquivo, int pagina);

// Shows page `pagina` (1 = the first) of the view docked into area the way a user would: by
// clicking that tab of the view's tab bar. The view is the module's, so the host knows it only
// as the window system shows it: the first tab control among area's descendants. Returns an
// empty string on success, else the reason (no tab bar, no such page).
std::string MostrarPagina(HWND area, int pagina);
// The view's tab control docked into area, or null when it has none.
HWND BarraDePaginas(HWND area);
