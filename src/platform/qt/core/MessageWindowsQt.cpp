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

// Qt guards a thread's posted events with locks of its own, which tools that look for races
// cannot see. Every wake is posted under this one lock, and a receiver takes it before it reads
// a wake, so that posts from several threads to one thread's queue, and a post and its reading,
// are ordered for them too.
std::mutex& TravaDosDespertares() {
  static std::mutex trava;
  return trava;
}

class TReceptor : public QObject {
public:
  explicit TReceptor(IMessageWindowSink& Sink) : FSink(Sink) {}

  void Despertar(bool Enviada) {
    std::lock_guard trava(TravaDosDespertares());
    QCoreApplication::postEvent(this, new QEvent(TipoDespertar()),
                                Enviada ? Qt::HighEventPriority : Qt::NormalEventPriority);
  }

protected:
  bool event(QEvent* e) override {
    { std::lock_guard sincronizar(TravaDosDespertares()); }
    if (e->type() != TipoDespertar()) return QObject::event(e);
    FSink.DispatchPending();  // may delete this receiver: nothing of it is touched afterwards
    return true;
  }

private:
  IMessageWindowSink& FSink;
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
