// The boundary on 32-bit Windows, where no C++ exception may reach the host (its frames know
// nothing of ours) and the host's structured exceptions know nothing of our destructors.
// - An entry runs its body with the module's floating-point modes, puts the host's back on every
//   way out, and turns a failure into the module's structured exception (KELDModulo.h).
// - A call-out puts the host's modes back while the host runs. A structured exception the host
//   raises there is caught under a registration record of ours; the host's own records above it
//   are unwound by the system, ours by a C++ exception that carries the record to the entry,
//   which raises it again as it was. One raised in a call-out from a destructor, which cannot
//   unwind, waits until the entry's body has ended.
#include "platform/core/Fronteira.h"

#include "keld/KELDModulo.h"
#include "platform/win32/core/ModosFPUWin32.h"
#include "platform/win32/core/SEHWin32.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

// The x87 control word and the SSE control register.
struct TModosFPU {
  unsigned short X87;
  unsigned Mxcsr;
};

// Every floating-point exception masked, round to nearest; the x87 at its start-up precision.
constexpr TModosFPU kModosDoModulo{0x037F, 0x1F80};

TModosFPU LerModos() {
  TModosFPU modos;
  asm volatile("fnstcw %0" : "=m"(modos.X87));
  asm volatile("stmxcsr %0" : "=m"(modos.Mxcsr));
  return modos;
}

// Clears what the x87 may hold pending first, or the next wait would raise it.
void PorModos(const TModosFPU& Modos) {
  asm volatile("fnclex\n\tfldcw %0" : : "m"(Modos.X87));
  asm volatile("ldmxcsr %0" : : "m"(Modos.Mxcsr));
}

// The host's modes while the module serves it (the innermost entry's), for its call-outs.
thread_local const TModosFPU* ModosDoHost = nullptr;

// An entry's modes: the module's for its scope, the host's back at its end.
class TModosNaEntrada {
public:
  TModosNaEntrada() : FDoHost(LerModos()), FAnterior(ModosDoHost) {
    ModosDoHost = &FDoHost;
    PorModos(kModosDoModulo);
  }
  ~TModosNaEntrada() {
    ModosDoHost = FAnterior;
    PorModos(FDoHost);
  }
  TModosNaEntrada(const TModosNaEntrada&) = delete;
  TModosNaEntrada& operator=(const TModosNaEntrada&) = delete;

private:
  TModosFPU FDoHost;
  const TModosFPU* FAnterior;
};

// A call-out's modes: the host's for its scope (when the module serves it), the module's back.
class TModosNaChamada {
public:
  TModosNaChamada() : FDoModulo(LerModos()) {
    if (ModosDoHost) PorModos(*ModosDoHost);
  }
  ~TModosNaChamada() { PorModos(FDoModulo); }
  TModosNaChamada(const TModosNaChamada&) = delete;
  TModosNaChamada& operator=(const TModosNaChamada&) = delete;

private:
  TModosFPU FDoModulo;
};

// A host's structured exception on its way through the module's frames to the entry.
struct EExcecaoDoHost {
  EXCEPTION_RECORD Registro;
};

// The message of each thread's last failure, valid until the module's next failure on that
// thread (a host reads it after unwinding) or until the library is unloaded. Not a thread's
// object with a destructor: the runtime would keep the library loaded for as long as any thread
// that heard a failure lives, and unload it from that thread's exit, under the loader lock. A
// thread that ends leaves its message to the next thread given the same identifier.
class TUltimasFalhas {
public:
  const WideChar* Guardar(String Mensagem) {
    std::lock_guard trava(FTrava);
    String& ultima = FPorThread[GetCurrentThreadId()];
    ultima = std::move(Mensagem);
    return ultima.c_str();
  }

private:
  std::mutex FTrava;
  std::unordered_map<DWORD, String> FPorThread;
};

TUltimasFalhas& UltimasFalhas() {
  static TUltimasFalhas falhas;
  return falhas;
}

// The message moves out of Falha: the frame that holds it is left without its destructor.
[[noreturn]] void LevantarFalha(TFalhaDoModulo& Falha) {
  const WideChar* mensagem = UltimasFalhas().Guardar(std::move(Falha.Mensagem));
  const ULONG_PTR parametros[2] = {reinterpret_cast<ULONG_PTR>(mensagem), Falha.Silenciosa ? 1u : 0u};
  RaiseException(KELD_CODIGO_EXCECAO_MODULO, EXCEPTION_NONCONTINUABLE, 2, parametros);
  std::abort();  // a non-continuable exception never returns
}

[[noreturn]] void LevantarDeNovo(const EXCEPTION_RECORD& Registro) {
  RaiseException(Registro.ExceptionCode, Registro.ExceptionFlags & EXCEPTION_NONCONTINUABLE, Registro.NumberParameters,
                 Registro.ExceptionInformation);
  std::abort();  // the host's handler does not continue an exception it raised in our call
}

// A host's exception from a call-out in a destructor, which cannot unwind: the destructor goes
// on, and the entry raises it again when its body has ended.
thread_local std::optional<EXCEPTION_RECORD> AdiadaDoHost;

}  // namespace

void AtenderHostNativo(TCorpoFronteira Corpo, void* Contexto) {
  std::optional<EXCEPTION_RECORD> doHost;
  TFalhaDoModulo falha;
  {
    const TModosNaEntrada modos;
    const TLadoNaFronteira lado(TLadoFronteira::lfModulo);
    try {
      Corpo(Contexto);
      if (!AdiadaDoHost) return;
    } catch (const EExcecaoDoHost& e) {
      doHost = e.Registro;
    } catch (...) {
      falha = DescreverFalha(std::current_exception());
    }
    if (AdiadaDoHost) doHost = std::exchange(AdiadaDoHost, std::nullopt);
  }
  // The host's modes and side are back, and nothing of the module's is left on the stack.
  if (doHost) LevantarDeNovo(*doHost);
  LevantarFalha(falha);
}

void ChamarHostNativo(TCorpoFronteira Corpo, void* Contexto) {
  EXCEPTION_RECORD registro;
  bool concluiu;
  {
    const TModosNaChamada modos;
    const TLadoNaFronteira lado(TLadoFronteira::lfHost);
    concluiu = ChamarSobSEH(Corpo, Contexto, registro);
  }
  if (!concluiu) throw EExcecaoDoHost{registro};
}

void ChamarHostAoDestruirNativo(TCorpoFronteira Corpo, void* Contexto) {
  EXCEPTION_RECORD registro;
  const TModosNaChamada modos;
  const TLadoNaFronteira lado(TLadoFronteira::lfHost);
  const bool numaEntrada = ModosDoHost != nullptr;  // else no host's frame waits for it
  if (!ChamarSobSEH(Corpo, Contexto, registro) && numaEntrada && !AdiadaDoHost) AdiadaDoHost = registro;
}

void ExecutarComModosDoModulo(void (*Corpo)(void*), void* Contexto) {
  const TModosNaEntrada modos;
  Corpo(Contexto);
}
