// Message windows: hidden windows that exist only to receive messages on the thread that made
// them. A window belongs to the thread that allocated it, and its procedure runs on that thread
// only, from the thread's message loop (the platform backend wakes the loop):
// - PostMessage queues a message and returns; posted messages are handled in the order posted.
// - SendMessage from another thread waits until the owner has handled the message and returns
//   its result; sent messages are handled before posted ones that still wait. From the owner
//   thread it calls the procedure directly.
// - After DeallocateHWnd, posts and sends to the window are dropped without error, and a thread
//   blocked in a send to it is released with result 0. Handles are never reused.
// A procedure may free its own window, and anything else, while it handles a message. A
// procedure's error stops at the loop: a silent abort is dropped, any other error is shown.
#pragma once

#include "platform/core/Events.h"
#include "platform/core/PostCall.h"  // the calls posted to a thread's loop, on its message windows
#include "platform/core/SyncObjs.h"

#include <cstdint>
#include <functional>
#include <memory>

using HWND = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct TMessage {
  unsigned Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

using TWndMethod = TBoundEvent<TMessage&>;

// Creates a window owned by the calling thread, whose procedure is Method. The thread must run
// its message loop for queued messages to be handled.
HWND AllocateHWnd(const TWndMethod& Method);
// Frees the window; messages still queued for it are lost. Any thread; the native part goes on
// the owner thread (at once there, else from its loop).
void DeallocateHWnd(HWND Wnd);
// False when the window does not exist (never allocated or already freed).
bool IsWindow(HWND Wnd);

// Any thread. False when the window does not exist.
bool PostMessage(HWND Wnd, unsigned Msg, WPARAM WParam, LPARAM LParam);
// Any thread. 0 when the window does not exist or is freed before handling the message.
LRESULT SendMessage(HWND Wnd, unsigned Msg, WPARAM WParam, LPARAM LParam);
// What a window does with a message it does not handle: nothing, result 0.
LRESULT DefWindowProc(HWND Wnd, unsigned Msg, WPARAM WParam, LPARAM LParam);

// A thread that owns windows and waits for another thread must go on handling what other
// threads send to its windows, or a thread blocked sending to it stalls the wait (TThreadHandle's
// waits do so). What such a wait uses:
// The signal that a send from another thread to any window of the calling thread rings; null
// when the thread owns no window.
std::shared_ptr<TWaitSignal> SentMessagesSignal();
// Handles the messages other threads have sent to the calling thread's windows and that still
// wait; posted messages stay queued for the loop.
void DispatchSentMessages() noexcept;
