// The message windows' peer on Qt: an object living on the owner thread, woken by an event.
#include "platform/core/MessageWindowsPeer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <mutex>

namespace {

QEvent::Type TipoDespertar() {
  static const auto tipo = static_cast<QEvent::Type>(QEvent::registerEventType());
  return tipo;
}

class TReceptor : public QObject {
public:
  explicit TReceptor(IMessageWindowSink& Sink) : FSink(Sink) {}

  // Posts under the receiver's lock; event() takes it before it reads the event, which orders
  // the event's making before its reading for tools that cannot see inside Qt's queue.
  void Despertar(bool Enviada) {
    std::lock_guard trava(FTrava);
    QCoreApplication::postEvent(this, new QEvent(TipoDespertar()),
                                Enviada ? Qt::HighEventPriority : Qt::NormalEventPriority);
  }

protected:
  bool event(QEvent* e) override {
    { std::lock_guard sincronizar(FTrava); }
    if (e->type() != TipoDespertar()) return QObject::event(e);
    FSink.DispatchPending();  // may delete this receiver: nothing of it is touched afterwards
    return true;
  }

private:
  IMessageWindowSink& FSink;
  std::mutex FTrava;
};

class TMessageWindowPeerQt final : public IMessageWindowPeer {
public:
  explicit TMessageWindowPeerQt(IMessageWindowSink& Sink) : FReceptor(new TReceptor(Sink)) {}
  // On the owner thread: the wakes still queued for the receiver go with it.
  ~TMessageWindowPeerQt() override { delete FReceptor; }
  TMessageWindowPeerQt(const TMessageWindowPeerQt&) = delete;
  TMessageWindowPeerQt& operator=(const TMessageWindowPeerQt&) = delete;

  void Wake(bool Sent) noexcept override { FReceptor->Despertar(Sent); }

private:
  TReceptor* FReceptor;
};

}  // namespace

std::unique_ptr<IMessageWindowPeer> CreateMessageWindowPeer(IMessageWindowSink& Sink) {
  return std::make_unique<TMessageWindowPeerQt>(Sink);
}
