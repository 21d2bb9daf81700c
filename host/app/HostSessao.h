// The module loaded and switched on for keld-host's window: the module's own Qt objects that
// wait for deletion go before its library is unloaded.
#pragma once

#include "HostModulo.h"

class THostSessao : public THostModulo {
public:
  // As THostModulo; see there.
  explicit THostSessao(const std::string& caminho);
};
