// A message window for tests: it records what it handles and on which thread, and answers
// WParam * 2.
#pragma once

#include "platform/core/MessageWindows.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

struct TJanelaGravadora {
  TJanelaGravadora() : Handle(AllocateHWnd(TWndMethod(this, &TJanelaGravadora::WndProc))) {}
  ~TJanelaGravadora() { DeallocateHWnd(Handle); }
  TJanelaGravadora(const TJanelaGravadora&) = delete;
  TJanelaGravadora& operator=(const TJanelaGravadora&) = delete;

  void WndProc(TMessage& Message) {
    Recebidas.push_back(Message.Msg);
    Threads.push_back(std::this_thread::get_id());
    Message.Result = static_cast<LRESULT>(Message.WParam * 2);
    if (AoReceber) AoReceber(Message);
  }

  // Whether every message so far was handled on thread Dono.
  bool SoNaThread(std::thread::id Dono) const {
    return std::all_of(Threads.begin(), Threads.end(), [Dono](std::thread::id t) { return t == Dono; });
  }

  HWND Handle;
  std::vector<unsigned> Recebidas;
  std::vector<std::thread::id> Threads;
  std::function<void(TMessage&)> AoReceber;
};
