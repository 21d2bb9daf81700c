/*
 * Tracks each thread's boundary crossings as a linked stack of the scope objects themselves, and
 * turns exceptions into messages.
 */
#include "platform/core/Fronteira.h"

#include "platform/core/SysUtils.h"

namespace {

thread_local const TLadoNaFronteira* LadoAtual = nullptr;

}  // namespace

TLadoFronteira LadoDaFronteira(int Nivel) {
  const TLadoNaFronteira* lado = LadoAtual;
  // With one scope open, Nivel 1 steps to its null FAnterior and yields lfFora.
  for (; lado && Nivel > 0; --Nivel) lado = lado->FAnterior;
  return lado ? lado->FLado : TLadoFronteira::lfFora;
}

TLadoNaFronteira::TLadoNaFronteira(TLadoFronteira Lado) : FLado(Lado), FAnterior(LadoAtual) {
  LadoAtual = this;
}

TLadoNaFronteira::~TLadoNaFronteira() {
  LadoAtual = FAnterior;
}

TFalhaDoModulo DescreverFalha(const std::exception_ptr& Erro) {
  // EAbort is caught before Exception, whose handler would otherwise take it and lose the silent
  // flag.
  try {
    std::rethrow_exception(Erro);
  } catch (const EAbort& e) {
    return {e.Message(), true};
  } catch (const Exception& e) {
    return {e.Message(), false};
  } catch (const std::exception& e) {
    return {String::FromUtf8(e.what()), false};
  } catch (...) {
    return {u"Erro desconhecido no módulo", false};
  }
}
