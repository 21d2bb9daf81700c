/*
 * Exercises the guards around calls between a module and its host. One test throws values of
 * several types and checks the message and silent flag that DescreverFalha draws from the caught
 * exception. The other nests AtenderHost and ChamarHost and checks on which side the thread stands
 * at each depth, and that results travel back out.
 */
#include "platform/core/Fronteira.h"

#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using enum TLadoFronteira;

class ERecusaDaFicha : public EAbort {
public:
  ERecusaDaFicha() : EAbort(String(u"Ficha somente leitura")) {}
};

// std::current_exception() is non-null only while an exception is being handled, so the
// description is made inside the handler.
template <class E>
TFalhaDoModulo DescreverLancada(E Erro) {
  try {
    throw Erro;
  } catch (...) {
    return DescreverFalha(std::current_exception());
  }
}

TEST(Fronteira, DescribesAFailureByItsMessageAndTheEAbortFamilyAsSilent) {
  struct TCaso {
    const char* Caso;
    TFalhaDoModulo Falha;
    std::u16string Mensagem;
    bool Silenciosa;
  };
  const TCaso casos[] = {
      {"Exception", DescreverLancada(Exception(String(u"Dimensões inválidas"))), u"Dimensões inválidas", false},
      {"EAbort", DescreverLancada(EAbort()), u"Operation aborted", true},
      {"EAbort's descendant", DescreverLancada(ERecusaDaFicha()), u"Ficha somente leitura", true},
      {"std::exception, UTF-8", DescreverLancada(std::runtime_error("Arquivo não encontrado")),
       u"Arquivo não encontrado", false},
      {"not an exception class", DescreverLancada(42), u"Erro desconhecido no módulo", false},
  };
  for (const TCaso& c : casos) {
    EXPECT_EQ(c.Falha.Mensagem, String(c.Mensagem)) << c.Caso;
    EXPECT_EQ(c.Falha.Silenciosa, c.Silenciosa) << c.Caso;
  }
}

// A host call that the module serves, calling the host back, which calls the module again.
TEST(Fronteira, EachGuardPutsTheThreadOnItsSideAndBackAndPassesResultsThrough) {
  EXPECT_EQ(LadoDaFronteira(), lfFora);
  const auto resultado = AtenderHost([] {
    EXPECT_EQ(LadoDaFronteira(), lfModulo);
    const int doHost = ChamarHost([] {
      EXPECT_EQ(LadoDaFronteira(), lfHost);
      EXPECT_EQ(LadoDaFronteira(1), lfModulo);
      return AtenderHost([] {
        // The argument counts guards outwards. In this innermost call 0 is the module, 1 the host,
        // 2 the outer module call and 3 lies beyond the three guards, where the thread is outside.
        EXPECT_EQ(LadoDaFronteira(), lfModulo);
        EXPECT_EQ(LadoDaFronteira(1), lfHost);
        EXPECT_EQ(LadoDaFronteira(3), lfFora);
        return 7;
      });
    });
    EXPECT_EQ(LadoDaFronteira(), lfModulo);
    // A unique_ptr cannot be copied, so this also shows that the guard moves its result out. The
    // inner 7 times 6 gives 42.
    return std::make_unique<int>(doHost * 6);
  });
  EXPECT_EQ(*resultado, 42);
  EXPECT_EQ(LadoDaFronteira(), lfFora);
}

}  // namespace
