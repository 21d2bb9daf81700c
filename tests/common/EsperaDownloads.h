// Waiting for downloads in tests: the event loop runs until the workers have finished and every
// report they posted has been handled.
#pragma once

#include "backend/core/LacoMensagens.h"
#include "pictures/KELDURLGetter.h"

#include <chrono>

// True once no worker runs and no job waits; the loop then runs a little longer so that the
// reports still queued are handled.
inline bool EsperarDownloads(std::chrono::milliseconds Limite = std::chrono::seconds(20)) {
  const bool terminou = ProcessarAte(
      [] {
        const TEstadoDownloads estado = EstadoDownloads();
        return estado.WorkersEmExecucao == 0 && estado.JobsEmEspera == 0;
      },
      Limite);
  ProcessarPor(std::chrono::milliseconds(30));
  return terminou;
}
