// The message windows' peer on Windows: a hidden message-only window of the owner thread, woken
// by a message posted to it, which the thread's message loop dispatches.
// A peer keeps at most one wake message in the thread's queue and counts the wakes it stands
// for: each message brings one dispatch and is posted again while wakes are left, so a flood
// of posts never fills the system's queue (and loses none of them). A message carries its
// peer's serial number, so one that outlives its window is ignored by a window that later gets
// the same handle.
#include "platform/core/MessageWindowsPeer.h"

#include "platform/core/SysUtils.h"
#include "platform/win32/core/InstanciaWin32.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace {

constexpr UINT kDespertar = WM_APP + 1;

std::atomic<WPARAM> ProximoSerial{1};

LRESULT CALLBACK ProcedimentoDespertar(HWND Janela, UINT Mensagem, WPARAM WParam, LPARAM LParam);

// Registered once per load of the library. A class left by an earlier load at the same address
// (the system keeps a library's classes after it is unloaded) is registered again with this
// load's procedure.
const wchar_t* ClasseDespertar() {
  static const std::wstring nome = [] {
    const HINSTANCE instancia = EstaInstancia();
    const std::wstring classe = L"KELDJanelaMensagens." + std::to_wstring(reinterpret_cast<std::uintptr_t>(instancia));
    WNDCLASSEXW descricao{};
    descricao.cbSize = sizeof descricao;
    descricao.lpfnWndProc = &ProcedimentoDespertar;
    descricao.hInstance = instancia;
    descricao.lpszClassName = classe.c_str();
    if (!RegisterClassExW(&descricao) && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
      UnregisterClassW(classe.c_str(), instancia);
      RegisterClassExW(&descricao);
    }
    return classe;
  }();
  return nome.c_str();
}

class TMessageWindowPeerWin32 final : public IMessageWindowPeer {
public:
  explicit TMessageWindowPeerWin32(IMessageWindowSink& Sink) : FSink(Sink) {
    FJanela =
        CreateWindowExW(0, ClasseDespertar(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, EstaInstancia(), nullptr);
    if (!FJanela) throw Exception(u"The message window could not be created");
    SetWindowLongPtrW(FJanela, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // On the owner thread: the wake still queued goes with the window.
  ~TMessageWindowPeerWin32() override {
    if (FDestruido) *FDestruido = true;
    SetWindowLongPtrW(FJanela, GWLP_USERDATA, 0);
    DestroyWindow(FJanela);
  }
  TMessageWindowPeerWin32(const TMessageWindowPeerWin32&) = delete;
  TMessageWindowPeerWin32& operator=(const TMessageWindowPeerWin32&) = delete;

  void Wake(bool) noexcept override {
    if (FDespertares.fetch_add(1) == 0) Postar();
  }

  // From the owner thread's loop. The dispatch may destroy this peer: then nothing of it is
  // touched afterwards.
  void Receber(WPARAM Serial) noexcept {
    if (Serial != FSerial) return;
    bool destruido = false;
    FDestruido = &destruido;
    FSink.DispatchPending();
    if (destruido) return;
    FDestruido = nullptr;
    if (FDespertares.fetch_sub(1) > 1) Postar();
  }

private:
  void Postar() noexcept { PostMessageW(FJanela, kDespertar, FSerial, 0); }

  IMessageWindowSink& FSink;
  const WPARAM FSerial = ProximoSerial.fetch_add(1);
  HWND FJanela = nullptr;
  std::atomic<long> FDespertares{0};  // wakes not yet dispatched
  bool* FDestruido = nullptr;         // owner thread only: set while a dispatch runs
};

LRESULT CALLBACK ProcedimentoDespertar(HWND Janela, UINT Mensagem, WPARAM WParam, LPARAM LParam) {
  if (Mensagem != kDespertar) return DefWindowProcW(Janela, Mensagem, WParam, LParam);
  auto* peer = reinterpret_cast<TMessageWindowPeerWin32*>(GetWindowLongPtrW(Janela, GWLP_USERDATA));
  if (peer) peer->Receber(WParam);
  return 0;
}

}  // namespace

std::unique_ptr<IMessageWindowPeer> CreateMessageWindowPeer(IMessageWindowSink& Sink) {
  return std::make_unique<TMessageWindowPeerWin32>(Sink);
}
