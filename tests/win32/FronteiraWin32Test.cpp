// The boundary as a Windows host meets it: failures arrive as the module's structured exception,
// a host's own exception raised in a call-out comes back to it after the module's frames have
// been unwound, and the host's floating-point modes never rule the module's code.
#include "keld/KELDModulo.h"
#include "platform/core/Fronteira.h"
#include "platform/core/SysUtils.h"
#include "platform/win32/core/SEHWin32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

using enum TLadoFronteira;

// Calls Corpo as a host does, catching a structured exception raised inside it.
template <class F>
std::optional<EXCEPTION_RECORD> ComoHost(F Corpo) {
  EXCEPTION_RECORD registro;
  if (ChamarSobSEH([](void* c) { (*static_cast<F*>(c))(); }, &Corpo, registro)) return std::nullopt;
  return registro;
}

unsigned short ControleX87() {
  unsigned short cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

unsigned Mxcsr() {
  unsigned csr;
  asm volatile("stmxcsr %0" : "=m"(csr));
  return csr;
}

// A host that wants to hear of a division by zero: unmasked in the x87 and in SSE.
class THostComExcecoesFPU {
public:
  THostComExcecoesFPU() : FX87(ControleX87()), FMxcsr(Mxcsr()) {
    const unsigned short x87 = FX87 & ~0x0004;
    const unsigned csr = FMxcsr & ~0x0200u;
    asm volatile("fnclex\n\tfldcw %0" : : "m"(x87));
    asm volatile("ldmxcsr %0" : : "m"(csr));
  }
  ~THostComExcecoesFPU() {
    asm volatile("fnclex\n\tfldcw %0" : : "m"(FX87));
    asm volatile("ldmxcsr %0" : : "m"(FMxcsr));
  }

private:
  unsigned short FX87;
  unsigned FMxcsr;
};

class ERecusa : public EAbort {
public:
  ERecusa() : EAbort(String(u"Ficha somente leitura")) {}
};

TEST(FronteiraWin32, AFailureReachesTheHostAsTheModulesStructuredExceptionWithItsMessage) {
  struct TCaso {
    const char* Caso;
    void (*Falhar)();
    std::u16string Mensagem;
    ULONG_PTR Silenciosa;
  };
  const TCaso casos[] = {
      {"Exception", [] { throw Exception(String(u"Ficha danificada: bloco curto")); }, u"Ficha danificada: bloco curto",
       0},
      {"EAbort's family", [] { throw ERecusa(); }, u"Ficha somente leitura", 1},
      {"std::exception", [] { throw std::runtime_error("sem memória"); }, u"sem memória", 0},
      {"anything else", [] { throw 42; }, u"Erro desconhecido no módulo", 0},
  };
  for (const TCaso& c : casos) {
    const auto registro = ComoHost([&] { AtenderHost([&] { c.Falhar(); }); });
    ASSERT_TRUE(registro) << c.Caso;
    EXPECT_EQ(registro->ExceptionCode, KELD_CODIGO_EXCECAO_MODULO) << c.Caso;
    EXPECT_TRUE(registro->ExceptionFlags & EXCEPTION_NONCONTINUABLE) << c.Caso;
    ASSERT_EQ(registro->NumberParameters, 2u) << c.Caso;
    // Read after the unwinding, as a host does.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(registro->ExceptionInformation[0])), c.Mensagem)
        << c.Caso;
    EXPECT_EQ(registro->ExceptionInformation[1], c.Silenciosa) << c.Caso;
    EXPECT_EQ(LadoDaFronteira(), lfFora) << c.Caso;
  }
  EXPECT_FALSE(ComoHost([] { EXPECT_EQ(AtenderHost([] { return 7; }), 7); })) << "a body that ends raises nothing";
}

// Many times over: the registration chain and the stack stay sound.
TEST(FronteiraWin32, AHostsExceptionInACallOutUnwindsTheModuleAndReachesTheHostUnchanged) {
  for (int vez = 0; vez < 1000; ++vez) {
    int destruidos = 0;
    struct TGuarda {
      int& Contador;
      ~TGuarda() { ++Contador; }
    };
    const auto registro = ComoHost([&] {
      AtenderHost([&] {
        const TGuarda guarda{destruidos};
        ChamarHost([] {
          const ULONG_PTR parametros[2] = {42, 43};
          RaiseException(0xE0000001, 0, 2, parametros);
        });
        ADD_FAILURE() << "the module went on after the host's exception";
      });
    });
    ASSERT_TRUE(registro);
    ASSERT_EQ(registro->ExceptionCode, 0xE0000001u);
    ASSERT_EQ(registro->ExceptionFlags & EXCEPTION_NONCONTINUABLE, 0u);
    ASSERT_EQ(registro->NumberParameters, 2u);
    ASSERT_EQ(registro->ExceptionInformation[0], 42u);
    ASSERT_EQ(registro->ExceptionInformation[1], 43u);
    ASSERT_EQ(destruidos, 1) << "the module's destructors ran";
    ASSERT_EQ(LadoDaFronteira(), lfFora);
  }
}

void RaiseDoHost() {
  RaiseException(0xE0000002, 0, 0, nullptr);
}

// A destructor cannot unwind: it goes on, and the host gets its exception when its call ends.
TEST(FronteiraWin32, AHostsExceptionInADestructorsCallOutComesBackWhenTheEntryEnds) {
  bool continuou = false;
  const auto registro = ComoHost([&] {
    AtenderHost([&] {
      ChamarHostAoDestruir([] { RaiseDoHost(); });
      continuou = true;
    });
  });
  EXPECT_TRUE(continuou);
  ASSERT_TRUE(registro);
  EXPECT_EQ(registro->ExceptionCode, 0xE0000002u);

  // Outside any call of the host's (the library's shut-down) nobody waits for it.
  EXPECT_FALSE(ComoHost([] { ChamarHostAoDestruir([] { RaiseDoHost(); }); }));
  EXPECT_FALSE(ComoHost([] { AtenderHost([] {}); })) << "nothing was left for the next entry";
}

TEST(FronteiraWin32, TheModuleRunsWithMaskedFloatingPointExceptionsAndTheHostGetsItsModesBack) {
  const THostComExcecoesFPU host;
  const unsigned short x87DoHost = ControleX87();
  const unsigned mxcsrDoHost = Mxcsr();
  volatile double zero = 0;
  double quociente = 0;
  unsigned short x87NoCallback = 0;
  const auto registro = ComoHost([&] {
    AtenderHost([&] {
      EXPECT_EQ(ControleX87() & 0x3F, 0x3F);
      EXPECT_EQ(Mxcsr() & 0x1F80u, 0x1F80u);
      quociente = 1 / zero;
      ChamarHost([&] { x87NoCallback = ControleX87(); });
      EXPECT_EQ(ControleX87() & 0x3F, 0x3F) << "the module's modes again after the call-out";
    });
  });
  EXPECT_FALSE(registro) << std::hex << (registro ? registro->ExceptionCode : 0);
  EXPECT_TRUE(quociente > 1e308);
  EXPECT_EQ(x87NoCallback, x87DoHost) << "the host's code runs with the host's modes";
  EXPECT_EQ(ControleX87(), x87DoHost);
  EXPECT_EQ(Mxcsr(), mxcsrDoHost);

  ASSERT_TRUE(ComoHost([] { AtenderHost([] { throw Exception(String(u"falhou")); }); }));
  EXPECT_EQ(ControleX87(), x87DoHost) << "also when the module fails";
  EXPECT_EQ(Mxcsr(), mxcsrDoHost);
}

}  // namespace
