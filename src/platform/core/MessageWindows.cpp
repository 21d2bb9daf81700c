#include "platform/core/MessageWindows.h"

#include "platform/core/MessageBox.h"
#include "platform/core/SysUtils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

// Wake-up events: one per queued message. A "sent" wake-up has high priority so that it passes
// posted wake-ups still waiting in the thread's queue.
QEvent::Type TipoPostada() {
  static const auto tipo = static_cast<QEvent::Type>(QEvent::registerEventType());
  return tipo;
}

QEvent::Type TipoEnviada() {
  static const auto tipo = static_cast<QEvent::Type>(QEvent::registerEventType());
  return tipo;
}

struct TEnviada {
  TMessage Mensagem;
  bool Concluida = false;  // guarded by the window's lock
};

class TReceptor;

struct TJanela {
  TWndMethod Metodo;
  std::thread::id Dono;
  TReceptor* Receptor = nullptr;  // guarded by the table's lock
  std::mutex Trava;               // guards the queues, Viva and every TEnviada::Concluida
  std::condition_variable Concluiu;
  std::deque<TMessage> Postadas;
  std::deque<std::shared_ptr<TEnviada>> Enviadas;
  bool Viva = true;
};

struct TTabela {
  std::mutex Trava;
  std::unordered_map<HWND, std::shared_ptr<TJanela>> Janelas;
  HWND Proximo = 1;
};

TTabela& Tabela() {
  static TTabela tabela;
  return tabela;
}

std::shared_ptr<TJanela> Localizar(HWND Wnd) {
  auto it = Tabela().Janelas.find(Wnd);
  return it == Tabela().Janelas.end() ? nullptr : it->second;
}

// Runs a window procedure from the event loop. Nothing above it can take an exception, so it is
// handled the way the platform's application object does: a silent abort is dropped, any other
// error is shown.
void Chamar(const TJanela& Janela, TMessage& Mensagem) {
  const TWndMethod metodo = Janela.Metodo;
  try {
    metodo(Mensagem);
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    ShowMessageBox(e.Message());
  } catch (const std::exception& e) {
    ShowMessageBox(QString::fromUtf8(e.what()));
  } catch (...) {
  }
}

void DespacharEnviadas(TJanela& Janela) {
  for (;;) {
    std::shared_ptr<TEnviada> enviada;
    {
      std::lock_guard trava(Janela.Trava);
      if (!Janela.Viva || Janela.Enviadas.empty()) return;
      enviada = Janela.Enviadas.front();
      Janela.Enviadas.pop_front();
    }
    Chamar(Janela, enviada->Mensagem);
    {
      std::lock_guard trava(Janela.Trava);
      enviada->Concluida = true;
    }
    Janela.Concluiu.notify_all();
  }
}

void DespacharPostada(TJanela& Janela) {
  TMessage mensagem;
  {
    std::lock_guard trava(Janela.Trava);
    if (!Janela.Viva || Janela.Postadas.empty()) return;
    mensagem = Janela.Postadas.front();
    Janela.Postadas.pop_front();
  }
  Chamar(Janela, mensagem);
}

// The window's presence in its owner thread's event loop.
class TReceptor : public QObject {
public:
  explicit TReceptor(std::shared_ptr<TJanela> Janela) : FJanela(std::move(Janela)) {}

  // Deletes the receiver now, or once the message being handled returns when the window is
  // freed from inside its own procedure.
  void Liberar() {
    if (FProfundidade > 0)
      FLiberar = true;
    else
      delete this;
  }

protected:
  bool event(QEvent* e) override {
    // The wake-up was made on the sender's thread under the window's lock; taking that lock
    // first orders its creation before this read for tools that cannot see inside Qt's queue.
    { std::lock_guard sincronizar(FJanela->Trava); }
    const bool postada = e->type() == TipoPostada();
    if (!postada && e->type() != TipoEnviada()) return QObject::event(e);
    const std::shared_ptr<TJanela> janela = FJanela;  // the procedure may free the window
    ++FProfundidade;
    DespacharEnviadas(*janela);
    if (postada) DespacharPostada(*janela);
    if (--FProfundidade == 0 && FLiberar) delete this;
    return true;
  }

private:
  std::shared_ptr<TJanela> FJanela;
  int FProfundidade = 0;
  bool FLiberar = false;
};

}  // namespace

HWND AllocateHWnd(const TWndMethod& Method) {
  auto janela = std::make_shared<TJanela>();
  janela->Metodo = Method;
  janela->Dono = std::this_thread::get_id();
  auto* receptor = new TReceptor(janela);
  std::lock_guard trava(Tabela().Trava);
  janela->Receptor = receptor;
  const HWND handle = Tabela().Proximo++;
  Tabela().Janelas.emplace(handle, std::move(janela));
  return handle;
}

void DeallocateHWnd(HWND Wnd) {
  std::shared_ptr<TJanela> janela;
  TReceptor* receptor = nullptr;
  {
    std::lock_guard trava(Tabela().Trava);
    janela = Localizar(Wnd);
    if (!janela) return;
    Tabela().Janelas.erase(Wnd);
    receptor = std::exchange(janela->Receptor, nullptr);
  }
  {
    std::lock_guard trava(janela->Trava);
    janela->Viva = false;
    janela->Postadas.clear();
    for (const auto& enviada : janela->Enviadas) enviada->Concluida = true;
    janela->Enviadas.clear();
  }
  janela->Concluiu.notify_all();
  if (janela->Dono == std::this_thread::get_id())
    receptor->Liberar();
  else
    receptor->deleteLater();
}

bool IsWindow(HWND Wnd) {
  std::lock_guard trava(Tabela().Trava);
  return Localizar(Wnd) != nullptr;
}

bool PostMessage(HWND Wnd, unsigned Msg, WPARAM WParam, LPARAM LParam) {
  std::lock_guard trava(Tabela().Trava);
  const std::shared_ptr<TJanela> janela = Localizar(Wnd);
  if (!janela) return false;
  std::lock_guard travaJanela(janela->Trava);
  janela->Postadas.push_back(TMessage{Msg, WParam, LParam, 0});
  // Under the table's lock, so the receiver cannot be deleted meanwhile.
  QCoreApplication::postEvent(janela->Receptor, new QEvent(TipoPostada()));
  return true;
}

LRESULT SendMessage(HWND Wnd, unsigned Msg, WPARAM WParam, LPARAM LParam) {
  auto enviada = std::make_shared<TEnviada>();
  enviada->Mensagem = TMessage{Msg, WParam, LParam, 0};
  std::shared_ptr<TJanela> janela;
  {
    std::lock_guard trava(Tabela().Trava);
    janela = Localizar(Wnd);
    if (!janela) return 0;
    if (janela->Dono != std::this_thread::get_id()) {
      std::lock_guard travaJanela(janela->Trava);
      janela->Enviadas.push_back(enviada);
      QCoreApplication::postEvent(janela->Receptor, new QEvent(TipoEnviada()), Qt::HighEventPriority);
    }
  }
  if (janela->Dono == std::this_thread::get_id()) {
    const TWndMethod metodo = janela->Metodo;
    metodo(enviada->Mensagem);
    return enviada->Mensagem.Result;
  }
  std::unique_lock travaJanela(janela->Trava);
  janela->Concluiu.wait(travaJanela, [&] { return enviada->Concluida; });
  return enviada->Mensagem.Result;
}

LRESULT DefWindowProc(HWND, unsigned, WPARAM, LPARAM) {
  return 0;
}
