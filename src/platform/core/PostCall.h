// Calls posted to a thread's message loop, apart from the message windows that carry them
// (MessageWindows.cpp) so that code which speaks a platform's own window API, whose names the
// message windows share, can post calls too.
#pragma once

#include <functional>
#include <memory>

// A call that PostCall runs later on the thread that asked for it, from that thread's message
// loop; its error is handled as a procedure's. The handle owns the call: destroying it (or
// Cancel) before the call has run means it never runs, so an object that goes first is never
// reached. Moving the handle moves the call.
class TPostedCall {
public:
  TPostedCall() = default;
  TPostedCall(TPostedCall&& Outra) noexcept = default;
  // Cancels the call this handle held, then takes the other one.
  TPostedCall& operator=(TPostedCall&& Outra) noexcept;
  ~TPostedCall() { Cancel(); }

  // Any thread. Nothing when the call has run, runs now or was cancelled.
  void Cancel() noexcept;
  // The call has neither run nor been cancelled.
  bool Pending() const noexcept;

  struct TEstado;  // the call and whether it still waits, shared with the thread's queue

private:
  friend TPostedCall PostCall(std::function<void()> Call);
  explicit TPostedCall(std::shared_ptr<TEstado> Estado) : FEstado(std::move(Estado)) {}

  std::shared_ptr<TEstado> FEstado;
};

// Queues Call for the calling thread's loop, through a message window of the thread made on
// first use (and freed once no call waits in it).
[[nodiscard]] TPostedCall PostCall(std::function<void()> Call);
