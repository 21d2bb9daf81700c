#include "platform/core/Resources.h"

#include <mutex>
#include <unordered_map>

namespace {

// Made on first use and never freed: registration may come from any thread, and a lookup during
// the library's shut-down may run after static destructors. It holds only names and spans.
struct TRecursos {
  std::mutex Trava;
  std::unordered_map<String, TResourceData> PorNome;
};

TRecursos& Recursos() {
  static auto* recursos = new TRecursos;
  return *recursos;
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
