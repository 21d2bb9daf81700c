// The calling thread's message loop on Windows.
#include "LacoMensagens.h"

#include <windows.h>

void ProcessarMensagens() {
  MSG mensagem;
  while (PeekMessageW(&mensagem, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&mensagem);
    DispatchMessageW(&mensagem);
  }
}
