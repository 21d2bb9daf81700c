#include "platform/core/Resources.h"

#include <mutex>
#include <unordered_map>

namespace {

// Made on first use, from any thread, and freed with the library's static objects: a module a host
// unloads takes its names along (the data is the module's own).
struct TRecursos {
  std::mutex Trava;
  std::unordered_map<String, TResourceData> PorNome;
};

TRecursos& Recursos() {
  static TRecursos recursos;
  return recursos;
}

}  // namespace

void RegisterResource(const String& Name, TResourceData Data) {
  TRecursos& recursos = Recursos();
  const std::lock_guard trava(recursos.Trava);
  recursos.PorNome.insert_or_assign(Name, Data);
}

std::optional<TResourceData> FindResource(const String& Name) {
  TRecursos& recursos = Recursos();
  const std::lock_guard trava(recursos.Trava);
  const auto achado = recursos.PorNome.find(Name);
  if (achado == recursos.PorNome.end()) return std::nullopt;
  return achado->second;
}
