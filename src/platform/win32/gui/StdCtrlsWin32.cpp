// The Win32 peer of edit boxes and memos: an EDIT window taken over, so that keys reach the
// control's hooks before the EDIT acts on them, changes that no key announced (a context-menu
// paste) are asked first, and Tab moves through the form's boxes without the host's dialog
// handling. The colours are the parent's answer to the EDIT's colour request.
#include "platform/gui/StdCtrls.h"
#include "platform/win32/gui/ControlsWin32.h"

#include <windowsx.h>

namespace {

// The modifier keys now down (a key's shift state has no mouse buttons).
TShiftState TeclasModificadoras() {
  return ShiftStateNow() & (ssShift | ssCtrl | ssAlt);
}

// The characters that reach the control's KeyPress: printable ones and the editing keys.
bool ChegaAoControle(char16_t Caractere) {
  switch (Caractere) {
    case chBackspace:
    case chReturn:
    case chEscape:
    case chPaste:
    case chCut: return true;
    default: return Caractere >= 0x20 && Caractere != 0x7F;
  }
}

bool TemVertical(TScrollStyle Estilo) {
  return Estilo == TScrollStyle::ssVertical || Estilo == TScrollStyle::ssBoth;
}

bool TemHorizontal(TScrollStyle Estilo) {
  return Estilo == TScrollStyle::ssHorizontal || Estilo == TScrollStyle::ssBoth;
}

// Sets a flag for its scope.
class TMarca {
public:
  explicit TMarca(bool& Flag) : FFlag(Flag), FAntes(Flag) { FFlag = true; }
  ~TMarca() { FFlag = FAntes; }
  TMarca(const TMarca&) = delete;
  TMarca& operator=(const TMarca&) = delete;

private:
  bool& FFlag;
  bool FAntes;
};

class TWin32EditPeer : public TWin32WinPeer<IEditPeer> {
public:
  TWin32EditPeer(TWin32Window& Parent, IControlEvents& Events, bool MultiLine)
      : TWin32WinPeer(&Parent, Events), FMultiLine(MultiLine) {
    ApplyColor(clWindow);
    CreateNativeTree();
  }

  // The window goes before the font and brush it uses.
  ~TWin32EditPeer() override {
    DestroyNative();
    if (FFonte) DeleteObject(FFonte);
    if (FPincel) DeleteObject(FPincel);
  }

  bool TabStop() const override { return true; }

  String Text() const override {
    if (!Window()) return FTexto;
    const int tamanho = GetWindowTextLengthW(Window());
    std::u16string texto(std::size_t(tamanho) + 1, u'\0');
    GetWindowTextW(Window(), reinterpret_cast<wchar_t*>(texto.data()), tamanho + 1);
    texto.resize(std::size_t(tamanho));
    return String(texto);
  }

  void SetText(const String& Text) override {
    if (Text == this->Text()) return;
    FTexto = Text;
    if (!Window()) return Events().PeerChanged();
    SetWindowTextW(Window(), Largo(Text));
    if (FMultiLine) Events().PeerChanged();  // a memo's EDIT announces only the user's changes
    if (GetFocus() != Window()) SendMessageW(Window(), EM_SETSEL, 0, 0);
  }

  void SetMaxLength(int MaxLength) override {
    FLimite = MaxLength > 0 ? MaxLength : 0;
    if (Window() && !FMultiLine) SendMessageW(Window(), EM_SETLIMITTEXT, WPARAM(FLimite), 0);
  }

  void SetReadOnly(bool ReadOnly) override {
    FSomenteLeitura = ReadOnly;
    if (Window()) SendMessageW(Window(), EM_SETREADONLY, ReadOnly, 0);
  }

  void SelectAll() override {
    if (Window()) SendMessageW(Window(), EM_SETSEL, 0, -1);
  }

  // Wrapping is fixed when an EDIT is made: the window is made again.
  void SetScrollBars(TScrollStyle ScrollBars) override {
    if (!FMultiLine || ScrollBars == FBarras) return;
    FBarras = ScrollBars;
    if (!Window()) return;
    FTexto = Text();
    DestroyNative();
    CreateNativeTree();
  }

  void SetColor(TColor Color) override {
    ApplyColor(Color);
    if (FPincel) DeleteObject(FPincel);
    FPincel = nullptr;
  }

  void EnteredByTab() override {
    if (!FMultiLine) SelectAll();
  }

  LRESULT Reflected(UINT Msg, WPARAM W, LPARAM L) override {
    if (Msg == WM_COMMAND) {
      if (HIWORD(W) == EN_CHANGE) Events().PeerChanged();
      return 0;
    }
    if (Msg == WM_CTLCOLOREDIT || Msg == WM_CTLCOLORSTATIC) return LRESULT(Colorir(reinterpret_cast<HDC>(W)));
    return 0;
  }

  LRESULT Message(HWND Hwnd, UINT Msg, WPARAM W, LPARAM L) override {
    switch (Msg) {
      case WM_KEYDOWN: return TeclaAbaixo(Hwnd, W, L);
      case WM_CHAR: return Caractere(Hwnd, W, L);
      case WM_PASTE:
      case WM_CUT:
      case WM_CLEAR:
      case WM_UNDO:
      case EM_UNDO:
        if (!FTeclaPermitida && !FSomenteLeitura && !Events().PeerBeforeEdit()) return 0;
        break;
      case WM_GETDLGCODE: return DefaultMessage(Hwnd, Msg, W, L) | DLGC_WANTTAB | DLGC_WANTCHARS;
      case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(W) == Hwnd && LOWORD(L) == HTCLIENT) {
          ::SetCursor(CursorHandle(CursorShown()));
          return TRUE;
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        if (GetFocus() != Hwnd) SetNextFocusReason(TFocusReason::frMouse);
        break;
      case WM_MOUSEWHEEL:
        if (TWin32Window* forma = Form();
            forma && forma->Events().PeerMouseWheel(ShiftStateNow(), GET_WHEEL_DELTA_WPARAM(W),
                                                    TPoint{GET_X_LPARAM(L), GET_Y_LPARAM(L)}))
          return 0;
        return FMultiLine ? DefaultMessage(Hwnd, Msg, W, L) : 0;  // a memo scrolls itself
      case WM_DESTROY:
        if (Hwnd == Window()) FTexto = Text();  // the window dies with its host: the text stays
        break;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: {
        const LRESULT resultado = DefaultMessage(Hwnd, Msg, W, L);
        if (Msg == WM_SETFOCUS)
          Events().PeerFocusIn(TakeFocusReason());
        else
          Events().PeerFocusOut(PendingFocusReason());
        return resultado;
      }
      default: break;
    }
    return TWin32WinPeer::Message(Hwnd, Msg, W, L);
  }

protected:
  HWND CreateNative(HWND Parent) override {
    DWORD estilo = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP;
    if (FMultiLine) {
      estilo |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
      if (TemVertical(FBarras)) estilo |= WS_VSCROLL;
      if (TemHorizontal(FBarras)) estilo |= WS_HSCROLL | ES_AUTOHSCROLL;
    } else {
      estilo |= ES_AUTOHSCROLL;
    }
    const TRect& r = BoundsRect();
    HWND janela = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", Largo(FTexto), estilo, r.Left, r.Top, r.Width(),
                                  r.Height(), Parent, nullptr, nullptr, nullptr);
    if (janela) Subclass(janela);
    return janela;
  }

  void ApplyNativeState() override {
    TWin32WinPeer::ApplyNativeState();
    SendMessageW(Window(), WM_SETFONT, WPARAM(FFonte), FALSE);
    SetMaxLength(FLimite);
    SetReadOnly(FSomenteLeitura);
  }

  void FontChanged() override {
    HFONT nova = CreateWindowFont(Font());
    if (!nova) return;  // the window keeps the font it had
    if (Window()) SendMessageW(Window(), WM_SETFONT, WPARAM(nova), TRUE);
    if (FFonte) DeleteObject(FFonte);
    FFonte = nova;
    if (Window()) InvalidateRect(Window(), nullptr, TRUE);
  }

private:
  // The control's KeyDown first; a key it consumes takes the character it would type with it.
  LRESULT TeclaAbaixo(HWND Hwnd, WPARAM W, LPARAM L) {
    std::uint16_t tecla = std::uint16_t(W);
    const TShiftState estado = TeclasModificadoras();
    if (!Events().PeerKeyDown(tecla, estado) || tecla == 0) {
      MSG caractere;
      PeekMessageW(&caractere, Hwnd, WM_CHAR, WM_CHAR, PM_REMOVE);
      return 0;
    }
    if (tecla == VK_TAB) {
      if (!(estado & (ssCtrl | ssAlt))) MoveFocus(*this, !(estado & ssShift));
      return 0;
    }
    const TMarca permitida(FTeclaPermitida);
    return DefaultMessage(Hwnd, WM_KEYDOWN, tecla, L);
  }

  LRESULT Caractere(HWND Hwnd, WPARAM W, LPARAM L) {
    char16_t caractere = char16_t(W);
    if (caractere == u'\t') return 0;  // Tab moved the focus on key down
    if (!ChegaAoControle(caractere)) return DefaultMessage(Hwnd, WM_CHAR, W, L);
    Events().PeerKeyPress(caractere);
    if (caractere == 0) return 0;
    // Nothing for a line's EDIT to do with these but beep.
    if (!FMultiLine && (caractere == chReturn || caractere == chEscape)) return 0;
    const TMarca permitida(FTeclaPermitida);
    return DefaultMessage(Hwnd, WM_CHAR, caractere, L);
  }

  HBRUSH Colorir(HDC Dc) {
    const TColor fundo = ResolvedColor(Background());
    SetTextColor(Dc, COLORREF(ResolvedColor(Font().Color)));
    SetBkColor(Dc, COLORREF(fundo));
    if (!FPincel) FPincel = CreateSolidBrush(COLORREF(fundo));
    return FPincel;
  }

  bool FMultiLine;
  String FTexto;  // the text while there is no window
  int FLimite = 0;
  bool FSomenteLeitura = false;
  TScrollStyle FBarras = TScrollStyle::ssNone;
  bool FTeclaPermitida = false;  // an allowed key is being handled: its paste or cut may go on
  HFONT FFonte = nullptr;        // owned
  HBRUSH FPincel = nullptr;      // owned
};

}  // namespace

std::unique_ptr<IEditPeer> CreateEditPeer(IWinControlPeer& Parent, IControlEvents& Events, bool MultiLine) {
  return std::make_unique<TWin32EditPeer>(Win32Parent(Parent), Events, MultiLine);
}
