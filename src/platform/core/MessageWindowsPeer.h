// What a platform backend gives the message windows (MessageWindows.cpp keeps the window table,
// the posted and sent queues, liveness, the send wait and a procedure's errors): a way to make
// the thread that owns a window handle its messages from that thread's own message loop.
//   Qt:    an object living on the owner thread; a wake posts an event to it.
//   Win32: a hidden message-only window of the owner thread; a wake posts a message to it.
#pragma once

#include <memory>

// Implemented by the portable message window.
class IMessageWindowSink {
public:
  // On the owner thread, from its message loop: handles every sent message waiting, then at most
  // one posted one. Never throws (a procedure's error is handled inside). It may destroy the peer
  // that called it (a procedure that frees its own window): the peer then touches nothing of
  // itself once this returns.
  virtual void DispatchPending() noexcept = 0;

protected:
  ~IMessageWindowSink() = default;
};

class IMessageWindowPeer {
public:
  // On the owner thread only, never while a Wake runs; afterwards the peer never calls the sink
  // again and releases its native object.
  virtual ~IMessageWindowPeer() = default;

  // Any thread: makes the owner thread call DispatchPending once, from its message loop. One
  // wake per queued message; wakes may be merged, never lost. Sent asks for a prompt wake (Qt: a
  // high-priority event); correctness never depends on it, since every dispatch handles the sent
  // messages first. Never throws.
  virtual void Wake(bool Sent) noexcept = 0;
};

// On the owner thread (the thread that allocates the window). One definition per backend.
// Raises Exception when the system refuses.
std::unique_ptr<IMessageWindowPeer> CreateMessageWindowPeer(IMessageWindowSink& Sink);
