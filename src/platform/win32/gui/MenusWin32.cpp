// The pop-up menu's peer on Windows: a menu of the system, opened by TrackPopupMenu, which runs
// modal and returns the chosen entry's command. The choice is posted to the thread's message
// loop, so that it arrives after Popup has returned, as on every backend.
#include "platform/gui/MenusPeer.h"

#include "platform/core/PostCall.h"
#include "platform/core/SysUtils.h"
#include "platform/win32/core/TextoWin32.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// Entries carry command numbers of their own, never 0 (TrackPopupMenu's "nothing chosen").
class TPopupMenuWin32 final : public IPopupMenuPeer {
public:
  explicit TPopupMenuWin32(IMenuEvents& Events) : FEvents(Events), FMenu(CreatePopupMenu()) {
    if (!FMenu) throw Exception(u"Não foi possível criar o menu");
  }
  ~TPopupMenuWin32() override {
    if (FDono) DestroyWindow(FDono);
    DestroyMenu(FMenu);
  }
  TPopupMenuWin32(const TPopupMenuWin32&) = delete;
  TPopupMenuWin32& operator=(const TPopupMenuWin32&) = delete;

  void InsertItem(int Index, const String& Caption) override {
    FEscolha.Cancel();
    if (!InsertMenuW(FMenu, UINT(Index), MF_BYPOSITION | MF_STRING, FProximoComando, Largo(Caption)))
      throw Exception(u"Não foi possível incluir o item no menu");
    ++FProximoComando;
  }
  void RemoveItem(int Index) override {
    FEscolha.Cancel();
    RemoveMenu(FMenu, UINT(Index), MF_BYPOSITION);
  }
  void SetItemCaption(int Index, const String& Caption) override {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING;
    item.dwTypeData = const_cast<wchar_t*>(Largo(Caption));
    SetMenuItemInfoW(FMenu, UINT(Index), TRUE, &item);
  }
  void SetItemEnabled(int Index, bool Enabled) override {
    EnableMenuItem(FMenu, UINT(Index), MF_BYPOSITION | (Enabled ? MF_ENABLED : MF_GRAYED));
  }
  void Popup(TPoint Screen) override {
    FEscolha.Cancel();
    const int indice = Escolher(Screen);
    if (indice >= 0) FEscolha = PostCall([this, indice] { FEvents.PeerItemChosen(indice); });
  }

private:
  // Shows the menu until it closes; the chosen entry's position, -1 for none.
  int Escolher(TPoint Tela) {
    const HWND dono = Dono();
    const HWND anterior = GetForegroundWindow();
    // The owner must be in front, or a click elsewhere would not close the menu.
    SetForegroundWindow(dono);
    const UINT comando =
        UINT(TrackPopupMenu(FMenu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, Tela.X, Tela.Y, 0, dono, nullptr));
    PostMessageW(dono, WM_NULL, 0, 0);  // the next click after the menu then reaches its window
    if (anterior && anterior != dono) SetForegroundWindow(anterior);
    if (comando == 0) return -1;
    const int quantos = GetMenuItemCount(FMenu);
    for (int i = 0; i < quantos; ++i)
      if (GetMenuItemID(FMenu, i) == comando) return i;
    return -1;
  }

  // A hidden window of the menu's own: the view's controls have no window of theirs to offer.
  // A system class, so that nothing of this library runs in its procedure.
  HWND Dono() {
    if (!FDono)
      FDono =
          CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!FDono) throw Exception(u"Não foi possível abrir o menu");
    return FDono;
  }

  IMenuEvents& FEvents;
  HMENU FMenu;
  HWND FDono = nullptr;
  UINT FProximoComando = 1;
  TPostedCall FEscolha;  // the choice on its way to the loop; goes with the menu
};

}  // namespace

std::unique_ptr<IPopupMenuPeer> CreatePopupMenuPeer(IMenuEvents& Events, const TPopupMenu&) {
  return std::make_unique<TPopupMenuWin32>(Events);
}
