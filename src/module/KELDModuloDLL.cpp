/*
 * Hands the host one shared module object and relays its on/off switching to the registered
 * callbacks. The start-up step must run first, since the exported entry point yields null until
 * the object exists. Registering or unregistering while active calls the callback at once, so late
 * arrivals need no separate switch.
 */
#include "module/KELDModuloDLL.h"

#include "platform/core/Fronteira.h"
#include "platform/core/SysUtils.h"

#include <algorithm>

TNativeKELDModulo* ModuloGlobal = nullptr;

TNativeKELDModulo::~TNativeKELDModulo() {
  if (ModuloGlobal == this) ModuloGlobal = nullptr;
  if (FAtivo) {
    for (std::size_t i = FMetodosNotify.size(); i-- > 0;) {
      // Callbacks may unregister others: if the call at index 2 leaves one entry, index 1 is
      // skipped and 0 still runs.
      if (i >= FMetodosNotify.size()) continue;
      const TMetodoNotificarModulo metodo = FMetodosNotify[i];  // the call may change the array
      metodo(false);
    }
  }
  FMetodosNotify.clear();
  ChamarHostAoDestruir([this] { FCentral.Reset(); });
}

void KELD_STDCALL TNativeKELDModulo::SetCentral(IKELDCentral* Central) {
  AtenderHost([&] { ChamarHost([&] { FCentral = TRef<IKELDCentral>::Emprestado(Central); }); });
}

void KELD_STDCALL TNativeKELDModulo::Ativar() {
  AtenderHost([this] {
    if (FAtivo) return;
    // Set before the walk, so a callback registered during it gets its true from
    // RegistrarMetodoNotify; the count taken beforehand keeps the walk from calling it again.
    FAtivo = true;
    NotificarTodos(true);
  });
}

void KELD_STDCALL TNativeKELDModulo::Desativar() {
  AtenderHost([this] {
    if (!FAtivo) return;
    FAtivo = false;
    NotificarTodos(false);
  });
}

void TNativeKELDModulo::RegistrarMetodoNotify(const TMetodoNotificarModulo& Metodo) {
  FMetodosNotify.push_back(Metodo);
  if (FAtivo) Metodo(true);
}

void TNativeKELDModulo::DesregistrarMetodoNotify(const TMetodoNotificarModulo& Metodo) {
  auto it = std::find(FMetodosNotify.rbegin(), FMetodosNotify.rend(), Metodo);
  // In A, B, A the reverse search stops at the last A; next(it).base() points at that same
  // element, leaving A, B.
  if (it != FMetodosNotify.rend()) FMetodosNotify.erase(std::next(it).base());
  if (FAtivo) Metodo(false);
}

void TNativeKELDModulo::NotificarTodos(bool Valor) {
  const std::size_t quantidade = FMetodosNotify.size();
  for (std::size_t i = 0; i < quantidade && i < FMetodosNotify.size(); ++i) {
    const TMetodoNotificarModulo metodo = FMetodosNotify[i];  // the call may change the array
    metodo(Valor);
  }
}

void IniciarKELDModuloDLL() {
  ModuloGlobal = Construct<TNativeKELDModulo>();
  ModuloGlobal->_AddRef();
}

void FinalizarKELDModuloDLL() {
  if (!ModuloGlobal) return;
  ModuloGlobal->_Release();
  // If the release destroyed the object, its destructor has already nulled ModuloGlobal.
  if (ModuloGlobal) ModuloGlobal->Free();  // refused while the host still holds references
}

extern "C" void KELD_STDCALL EntryPointKELDModulo(IKELDModulo** Modulo) {
  *Modulo = nullptr;
  if (!ModuloGlobal) return;
  ModuloGlobal->_AddRef();
  *Modulo = ModuloGlobal;
}
