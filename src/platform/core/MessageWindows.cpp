#include "platform/core/MessageWindows.h"

#include "platform/core/MessageBox.h"
#include "platform/core/MessageWindowsPeer.h"
#include "platform/core/SysUtils.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct TEnviada {
  TMessage Mensagem;
  bool Concluida = false;  // guarded by the window's lock
};

// Runs a window procedure from the message loop. Nothing above it can take an exception, so it
// is handled the way the platform's application object does: a silent abort is dropped, any
// other error is shown.
void Chamar(const TWndMethod& Metodo, TMessage& Mensagem) noexcept {
  const TWndMethod metodo = Metodo;  // the procedure may free the object that holds the window
  try {
    metodo(Mensagem);
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    ShowMessageBox(e.Message());
  } catch (const std::exception& e) {
    ShowMessageBox(String::FromUtf8(e.what()));
  } catch (...) {
  }
}

// One window: its queues, its liveness and its peer. The peer is made, woken and released under
// the rules of MessageWindowsPeer.h: every wake happens under the window's lock while the window
// lives, and the peer goes on the owner thread once the window is dead and no dispatch runs.
class TJanela final : public IMessageWindowSink, public std::enable_shared_from_this<TJanela> {
public:
  TJanela(const TWndMethod& Metodo, std::shared_ptr<TWaitSignal> SinalDoDono)
      : FMetodo(Metodo), FDono(std::this_thread::get_id()), FSinalDoDono(std::move(SinalDoDono)) {}
  void CriarPeer() { FPeer = CreateMessageWindowPeer(*this); }

  bool NoDono() const { return FDono == std::this_thread::get_id(); }
  std::thread::id Dono() const { return FDono; }
  const TWndMethod& Metodo() const { return FMetodo; }

  bool Postar(const TMessage& Mensagem) {
    std::lock_guard trava(FTrava);
    if (!FViva) return false;
    FPostadas.push_back(Mensagem);
    FPeer->Wake(false);
    return true;
  }

  // Queues a send from another thread and waits for its result.
  LRESULT Enviar(const TMessage& Mensagem) {
    auto enviada = std::make_shared<TEnviada>();
    enviada->Mensagem = Mensagem;
    std::unique_lock trava(FTrava);
    if (!FViva) return 0;
    FEnviadas.push_back(enviada);
    FPeer->Wake(true);
    FSinalDoDono->Ring();  // the owner may be waiting for a thread instead of running its loop
    FConcluiu.wait(trava, [&] { return enviada->Concluida; });
    return enviada->Mensagem.Result;
  }

  // Drops what waits and releases blocked senders; the peer goes now when the owner frees the
  // window outside a dispatch, else at the end of the dispatch that runs or that a wake brings.
  void Encerrar() {
    std::unique_ptr<IMessageWindowPeer> peer;
    {
      std::lock_guard trava(FTrava);
      FViva = false;
      FPostadas.clear();
      for (const auto& enviada : FEnviadas) enviada->Concluida = true;
      FEnviadas.clear();
      if (NoDono() && FProfundidade == 0) {
        peer = std::move(FPeer);
      } else if (!NoDono()) {
        FVidaPropria = shared_from_this();
        FPeer->Wake(false);
      }
    }
    FConcluiu.notify_all();
  }

  void DispatchPending() noexcept override {
    const std::shared_ptr<TJanela> viva = shared_from_this();  // a procedure may free the window
    ++FProfundidade;
    DespacharEnviadas();
    DespacharPostada();
    if (--FProfundidade == 0) LiberarSeEncerrada();
  }

  // On the owner thread, outside its loop: the sent messages only.
  void DespacharSomenteEnviadas() noexcept {
    const std::shared_ptr<TJanela> viva = shared_from_this();
    ++FProfundidade;
    DespacharEnviadas();
    if (--FProfundidade == 0) LiberarSeEncerrada();
  }

private:
  void DespacharEnviadas() noexcept {
    for (;;) {
      std::shared_ptr<TEnviada> enviada;
      {
        std::lock_guard trava(FTrava);
        if (!FViva || FEnviadas.empty()) return;
        enviada = std::move(FEnviadas.front());
        FEnviadas.pop_front();
      }
      Chamar(FMetodo, enviada->Mensagem);
      {
        std::lock_guard trava(FTrava);
        enviada->Concluida = true;
      }
      FConcluiu.notify_all();
    }
  }

  void DespacharPostada() noexcept {
    TMessage mensagem;
    {
      std::lock_guard trava(FTrava);
      if (!FViva || FPostadas.empty()) return;
      mensagem = FPostadas.front();
      FPostadas.pop_front();
    }
    Chamar(FMetodo, mensagem);
  }

  void LiberarSeEncerrada() noexcept {
    std::unique_ptr<IMessageWindowPeer> peer;
    std::shared_ptr<TJanela> vida;
    {
      std::lock_guard trava(FTrava);
      if (FViva) return;
      peer = std::move(FPeer);
      vida = std::move(FVidaPropria);
    }
  }

  const TWndMethod FMetodo;
  const std::thread::id FDono;
  const std::shared_ptr<TWaitSignal> FSinalDoDono;
  std::unique_ptr<IMessageWindowPeer> FPeer;  // guarded by FTrava once the window is in the table
  int FProfundidade = 0;                      // owner thread only: dispatches running
  std::mutex FTrava;                          // guards the queues, FViva, FPeer, FVidaPropria
  std::condition_variable FConcluiu;          // a send completed
  std::deque<TMessage> FPostadas;
  std::deque<std::shared_ptr<TEnviada>> FEnviadas;
  bool FViva = true;
  std::shared_ptr<TJanela> FVidaPropria;  // keeps a window freed elsewhere until its owner releases the peer
};

// A thread that owns windows: the signal its windows ring on a send, and how many it owns.
struct TDono {
  std::shared_ptr<TWaitSignal> Sinal = std::make_shared<TWaitSignal>();
  int Janelas = 0;
};

struct TTabela {
  TTabela() = default;
  TTabela(const TTabela&) = delete;
  TTabela& operator=(const TTabela&) = delete;
  // Goes when the library is unloaded or the process ends. A window still allocated then is
  // left as it is, peer included, since its owner thread may still run.
  ~TTabela() {
    if (!Janelas.empty()) static_cast<void>(new auto(std::move(Janelas)));
  }

  std::mutex Trava;
  std::unordered_map<HWND, std::shared_ptr<TJanela>> Janelas;
  std::unordered_map<std::thread::id, TDono> Donos;  // an entry while its thread owns windows
  HWND Proximo = 1;
};

TTabela& Tabela() {
  static TTabela tabela;
  return tabela;
}

std::shared_ptr<TJanela> Localizar(HWND Wnd) {
  std::lock_guard trava(Tabela().Trava);
  const auto it = Tabela().Janelas.find(Wnd);
  return it == Tabela().Janelas.end() ? nullptr : it->second;
}

// The calling thread's owner record, made when it allocates its first window. Called with the
// table's lock held.
TDono& DonoAtual() {
  return Tabela().Donos[std::this_thread::get_id()];
}

// Called with the table's lock held.
void EsquecerJanelaDoDono(std::thread::id Dono) {
  const auto it = Tabela().Donos.find(Dono);
  if (it != Tabela().Donos.end() && --it->second.Janelas <= 0) Tabela().Donos.erase(it);
}

}  // namespace

HWND AllocateHWnd(const TWndMethod& Method) {
  std::shared_ptr<TWaitSignal> sinal;
  {
    std::lock_guard trava(Tabela().Trava);
    sinal = DonoAtual().Sinal;
  }
  auto janela = std::make_shared<TJanela>(Method, std::move(sinal));
  janela->CriarPeer();
  std::lock_guard trava(Tabela().Trava);
  const HWND handle = Tabela().Proximo++;
  Tabela().Janelas.emplace(handle, std::move(janela));
  ++DonoAtual().Janelas;
  return handle;
}

void DeallocateHWnd(HWND Wnd) {
  std::shared_ptr<TJanela> janela;
  {
    std::lock_guard trava(Tabela().Trava);
    const auto it = Tabela().Janelas.find(Wnd);
    if (it == Tabela().Janelas.end()) return;
    janela = std::move(it->second);
    Tabela().Janelas.erase(it);
    EsquecerJanelaDoDono(janela->Dono());
  }
  janela->Encerrar();
}

std::shared_ptr<TWaitSignal> SentMessagesSignal() {
  std::lock_guard trava(Tabela().Trava);
  const auto it = Tabela().Donos.find(std::this_thread::get_id());
  return it == Tabela().Donos.end() ? nullptr : it->second.Sinal;
}

void DispatchSentMessages() noexcept {
  std::vector<std::shared_ptr<TJanela>> minhas;
  {
    std::lock_guard trava(Tabela().Trava);
    for (const auto& [handle, janela] : Tabela().Janelas)
      if (janela->NoDono()) minhas.push_back(janela);
  }
  for (const auto& janela : minhas) janela->DespacharSomenteEnviadas();
}

bool IsWindow(HWND Wnd) {
  return Localizar(Wnd) != nullptr;
}

bool PostMessage(HWND Wnd, unsigned Msg, WPARAM WParam, LPARAM LParam) {
  const std::shared_ptr<TJanela> janela = Localizar(Wnd);
  return janela && janela->Postar(TMessage{Msg, WParam, LParam, 0});
}

LRESULT SendMessage(HWND Wnd, unsigned Msg, WPARAM WParam, LPARAM LParam) {
  const std::shared_ptr<TJanela> janela = Localizar(Wnd);
  if (!janela) return 0;
  TMessage mensagem{Msg, WParam, LParam, 0};
  if (!janela->NoDono()) return janela->Enviar(mensagem);
  const TWndMethod metodo = janela->Metodo();
  metodo(mensagem);
  return mensagem.Result;
}

LRESULT DefWindowProc(HWND, unsigned, WPARAM, LPARAM) {
  return 0;
}

// ---- calls posted to the thread's own loop -----------------------------------------------

struct TPostedCall::TEstado {
  std::mutex Trava;
  std::function<void()> Chamada;  // guarded by Trava; emptied when the call runs or is cancelled
};

namespace {

// The calls that wait for one thread's loop, in order, and the window their messages go to. It
// frees itself (and its window) once the last of them has run or been dropped.
class TFilaDeChamadas {
public:
  static TFilaDeChamadas& DoThread() {
    if (!Atual) Atual = new TFilaDeChamadas;
    return *Atual;
  }

  void Enfileirar(std::shared_ptr<TPostedCall::TEstado> Estado) {
    FEsperando.push_back(std::move(Estado));
    if (!PostMessage(FJanela, kExecutar, 0, 0)) {
      FEsperando.pop_back();
      throw Exception(u"The call could not be queued");
    }
  }

private:
  static constexpr unsigned kExecutar = 0x8000;  // WM_APP

  TFilaDeChamadas() : FJanela(AllocateHWnd(TWndMethod(this, &TFilaDeChamadas::WndProc))) {}

  // One message per call, in the order queued. An error of the call is the procedure's, handled
  // at the loop; the queue has already let go of it.
  void WndProc(TMessage& Message) {
    if (Message.Msg != kExecutar || FEsperando.empty()) return;
    const std::shared_ptr<TPostedCall::TEstado> estado = std::move(FEsperando.front());
    FEsperando.pop_front();
    std::function<void()> chamada;
    {
      std::lock_guard trava(estado->Trava);
      chamada = std::exchange(estado->Chamada, nullptr);
    }
    if (FEsperando.empty()) Liberar();
    if (chamada) chamada();
  }

  // Frees the window from inside its own procedure, which the message windows allow.
  void Liberar() {
    Atual = nullptr;
    DeallocateHWnd(FJanela);
    delete this;
  }

  static thread_local TFilaDeChamadas* Atual;
  const HWND FJanela;
  std::deque<std::shared_ptr<TPostedCall::TEstado>> FEsperando;
};

thread_local TFilaDeChamadas* TFilaDeChamadas::Atual = nullptr;

}  // namespace

TPostedCall& TPostedCall::operator=(TPostedCall&& Outra) noexcept {
  if (this != &Outra) {
    Cancel();
    FEstado = std::move(Outra.FEstado);
  }
  return *this;
}

void TPostedCall::Cancel() noexcept {
  if (!FEstado) return;
  std::function<void()> cancelada;  // what the call holds goes outside the lock
  {
    std::lock_guard trava(FEstado->Trava);
    cancelada = std::exchange(FEstado->Chamada, nullptr);
  }
  FEstado.reset();
}

bool TPostedCall::Pending() const noexcept {
  if (!FEstado) return false;
  std::lock_guard trava(FEstado->Trava);
  return FEstado->Chamada != nullptr;
}

TPostedCall PostCall(std::function<void()> Call) {
  auto estado = std::make_shared<TPostedCall::TEstado>();
  estado->Chamada = Call ? std::move(Call) : [] {};
  TFilaDeChamadas::DoThread().Enfileirar(estado);
  return TPostedCall(std::move(estado));
}
