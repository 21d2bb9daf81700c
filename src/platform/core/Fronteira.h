// The host boundary. The body of every method the host calls runs through AtenderHost; every call
// the module makes into the host (its streams, registry, central object and controllers, and the
// reference counts of those objects) runs through ChamarHost, or ChamarHostAoDestruir in a
// destructor.
//
// What the guards do belongs to the platform backend. Where the host is C++ on our own runtime
// (Linux), our exceptions reach it as they are and its exceptions pass through us. Where no C++
// exception may cross (32-bit Windows), an entry turns any failure into a structured exception
// for the host, a host's structured exception raised during a call unwinds our frames (their
// destructors run) and reaches the host again unchanged, and each side's floating-point modes
// are in force while its own code runs.
#pragma once

#include "platform/core/UnicodeString.h"

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Whose code this thread runs, seen from the boundary.
enum class TLadoFronteira : unsigned char {
  lfFora,    // no call of the host's is being served (the library's start-up and shut-down)
  lfModulo,  // the module's, serving a call of the host's
  lfHost,    // the host's, called by the module
};

// The side this thread runs now (Nivel 0), or the side that crossed into it (1), and so on;
// lfFora beyond the first crossing.
TLadoFronteira LadoDaFronteira(int Nivel = 0);

// Puts this thread on a side for its scope. At its end the thread is back where it was when the
// scope began, also when scopes opened since were left without their end (a jump past them).
class TLadoNaFronteira {
public:
  explicit TLadoNaFronteira(TLadoFronteira Lado);
  ~TLadoNaFronteira();
  TLadoNaFronteira(const TLadoNaFronteira&) = delete;
  TLadoNaFronteira& operator=(const TLadoNaFronteira&) = delete;

private:
  TLadoFronteira FLado;
  const TLadoNaFronteira* FAnterior;
  friend TLadoFronteira LadoDaFronteira(int);
};

// A failure of the module as a host that takes no C++ exception hears it: the message, and
// whether it is a silent refusal (the EAbort family), which the host shows nobody.
struct TFalhaDoModulo {
  String Mensagem;
  bool Silenciosa = false;
};

// Describes Erro (not null): an Exception by its message, any other std::exception by its
// what() read as UTF-8, anything else by a message of our own.
TFalhaDoModulo DescreverFalha(const std::exception_ptr& Erro);

// A guard's body: called with the address of the caller's callable.
using TCorpoFronteira = void (*)(void* Contexto);

// The guards, defined once by each platform backend. Each runs Corpo(Contexto) on the side it
// names (TLadoNaFronteira). AtenderHostNativo and ChamarHostNativo return only when Corpo did;
// ChamarHostAoDestruirNativo never turns a host's failure into a C++ exception, which a
// destructor could not let through (on Windows the entry raises it again once its body ends).
void AtenderHostNativo(TCorpoFronteira Corpo, void* Contexto);
void ChamarHostNativo(TCorpoFronteira Corpo, void* Contexto);
void ChamarHostAoDestruirNativo(TCorpoFronteira Corpo, void* Contexto);

// Runs Corpo through a native guard and hands back what it returned.
template <class F>
std::invoke_result_t<F&> ExecutarNaFronteira(void (*Guarda)(TCorpoFronteira, void*), F& Corpo) {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    Guarda([](void* c) { (*static_cast<F*>(c))(); }, &Corpo);
  } else {
    std::optional<R> resultado;
    auto guardar = [&] { resultado.emplace(Corpo()); };
    Guarda([](void* c) { (*static_cast<decltype(guardar)*>(c))(); }, &guardar);
    return std::move(*resultado);
  }
}

// The body of a method the host called: AtenderHost([&] { ... }).
template <class F>
std::invoke_result_t<F&> AtenderHost(F&& Corpo) {
  return ExecutarNaFronteira(&AtenderHostNativo, Corpo);
}

// A call into the host: ChamarHost([&] { return Stream->Read(Buffer, Count); }). On Windows a
// host's exception leaves the body's own frames without their destructors (the module's frames
// outside it are unwound): a body owns nothing of the module's that needs one.
template <class F>
std::invoke_result_t<F&> ChamarHost(F&& Corpo) {
  return ExecutarNaFronteira(&ChamarHostNativo, Corpo);
}

// A call into the host from a destructor (releasing the host's objects). A host's failure there
// cannot unwind the destructor: on Windows the destructor goes on and the host gets its exception
// back when the method it called ends.
template <class F>
void ChamarHostAoDestruir(F&& Corpo) noexcept {
  ExecutarNaFronteira(&ChamarHostAoDestruirNativo, Corpo);
}
