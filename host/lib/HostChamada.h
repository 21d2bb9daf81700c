// Calls into the module. How a module's failure reaches its host depends on the platform: on
// Linux it is the C++ exception the module threw, which passes through unchanged; on 32-bit
// Windows no C++ exception may cross, and the module raises a structured exception instead,
// which the guard around the call turns into EFalhaDoModulo. Every call the host makes into a
// module goes through ChamarModulo, with nothing of the host's own that needs unwinding inside
// the call (a structured exception leaves the frames between the guard and the module without
// running their destructors).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

// A failure the module reported as a structured exception. what() is the module's message in
// UTF-8, or a description of the exception when it carries none (a fault inside the module).
class EFalhaDoModulo : public std::runtime_error {
public:
  EFalhaDoModulo(std::uint32_t Codigo, const std::string& Mensagem, bool Silenciosa)
      : std::runtime_error(Mensagem), FCodigo(Codigo), FSilenciosa(Silenciosa) {}
  std::uint32_t Codigo() const { return FCodigo; }
  // A refusal the module asks the host to show nobody (a read-only sheet refusing a change).
  bool Silenciosa() const { return FSilenciosa; }

private:
  std::uint32_t FCodigo;
  bool FSilenciosa;
};

using TCorpoChamada = void (*)(void* Contexto);

// The platform's guard (HostChamadaPosix.cpp, host/win32/HostChamadaWin32.cpp): runs
// Corpo(Contexto) and returns when it did; throws EFalhaDoModulo for a structured exception
// raised inside. A C++ exception Corpo throws passes through.
void ChamarModuloNativo(TCorpoChamada Corpo, void* Contexto);

// ChamarModulo([&] { Ficha->CarregarFicha(Stream); }), or with a result:
// auto nome = ChamarModulo([&] { return Plugin->GetNomePlugin(); }).
template <class F>
std::invoke_result_t<F&> ChamarModulo(F&& Corpo) {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    ChamarModuloNativo([](void* c) { (*static_cast<std::remove_reference_t<F>*>(c))(); }, &Corpo);
  } else {
    R resultado{};
    auto guardar = [&] { resultado = Corpo(); };
    ChamarModuloNativo([](void* c) { (*static_cast<decltype(guardar)*>(c))(); }, &guardar);
    return resultado;
  }
}
