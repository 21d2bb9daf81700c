#include "data/KELDFormatoFicha.h"

#include "platform/core/Windows1252.h"

namespace {

std::vector<TDescritorCampo> LerDescritores(TLeitorStream& Leitor) {
  const std::int64_t posicao = Leitor.Posicao();
  const std::int32_t quantidade = Leitor.LerInteiro();
  VerificarContagem(Leitor, posicao, quantidade, kMenorDescritor, "campos");
  std::vector<TDescritorCampo> campos(static_cast<std::size_t>(quantidade));
  for (TDescritorCampo& campo : campos) {
    campo.Nome = Leitor.LerString();
    campo.Tipo = Leitor.LerWord();
  }
  return campos;
}

// Each record takes one byte a value at least; without descriptors nothing bounds the count.
std::int32_t LerContagemDeRegistros(TLeitorStream& Leitor, std::size_t Campos) {
  const std::int64_t posicao = Leitor.Posicao();
  const std::int32_t registros = Leitor.LerInteiro();
  VerificarContagem(Leitor, posicao, registros, static_cast<std::int64_t>(Campos), "registros");
  if (Campos == 0 && registros > kMaximoRegistrosSemCampos)
    throw EFichaDanificada(QStringLiteral("%1 registros sem nenhum campo passam do máximo de %2")
                               .arg(registros)
                               .arg(kMaximoRegistrosSemCampos),
                           posicao);
  return registros;
}

// One record; damage while it is read names the field and drops the record.
void LerRegistro(TLeitorStream& Leitor, const std::vector<TDescritorCampo>& Campos, TVisitanteFicha* Visitante) {
  if (Visitante) Visitante->IniciarRegistro();
  std::size_t i = 0;
  try {
    for (; i < Campos.size(); ++i) {
      TValorLido valor(Leitor, Campos[i].Tipo, Leitor.LerByte());
      if (Visitante) Visitante->Valor(i, valor);
      valor.Terminar();
    }
  } catch (const EFichaDanificada& e) {
    if (Visitante) Visitante->AbandonarRegistro();
    throw e.NoCampo(DeAnsi(Campos[i].Nome));
  }
  if (Visitante) Visitante->TerminarRegistro();
}

void LerBloco(TLeitorStream& Leitor, TVisitanteFicha& Visitante, TOrcamentoDeCarga& Orcamento) {
  const QByteArray nome = Leitor.LerString();
  Visitante.IniciarBloco(nome);
  try {
    const std::vector<TDescritorCampo> campos = LerDescritores(Leitor);
    const std::int64_t tamanho = Visitante.Descritores(campos);
    const std::int64_t posicao = Leitor.Posicao();
    const std::int32_t registros = LerContagemDeRegistros(Leitor, campos.size());
    TVisitanteFicha* visitante = tamanho == TVisitanteFicha::kLerPorCima ? nullptr : &Visitante;
    if (visitante) {
      Orcamento.Reservar(posicao, registros, tamanho);
      visitante->IniciarRegistros(registros);
    }
    for (std::int32_t r = 0; r < registros; ++r) LerRegistro(Leitor, campos, visitante);
    Visitante.TerminarBloco(Leitor.LerInteiro());
  } catch (const EFichaDanificada& e) {
    throw e.NoBloco(DeAnsi(nome));
  }
}

}  // namespace

// ---- budget ----------------------------------------------------------------------------------

void TOrcamentoDeCarga::Reservar(std::int64_t Posicao, std::int32_t Registros, std::int64_t Tamanho) {
  const std::int64_t pedido = static_cast<std::int64_t>(Registros) * Tamanho;  // both below 2^31
  if (pedido > kLimite - FUsado)
    throw EFichaDanificada(QStringLiteral("%1 registros de %2 bytes passam do limite de %3 MiB de uma carga")
                               .arg(Registros)
                               .arg(Tamanho)
                               .arg(kLimite >> 20),
                           Posicao);
  FUsado += pedido;
}

// ---- values ----------------------------------------------------------------------------------

Variant TValorLido::Valor() {
  if (!FPendente) return Presente() ? Variant() : Variant::Null();
  FPendente = false;
  return LerPayload(FLeitor, FTipo);
}

QByteArray TValorLido::Bruto() {
  if (!FPendente) return QByteArray();
  FPendente = false;
  return LerPayloadBruto(FLeitor, FTipo);
}

void TValorLido::Terminar() {
  if (!FPendente) return;
  FPendente = false;
  PularPayload(FLeitor, FTipo);
}

// ---- reading ---------------------------------------------------------------------------------

void LerFicha(IKELDStream* Stream, TVisitanteFicha& Visitante) {
  TLeitorStream leitor(Stream);
  TOrcamentoDeCarga orcamento;
  while (leitor.Restantes() > 0) LerBloco(leitor, Visitante, orcamento);
}

// ---- writing ---------------------------------------------------------------------------------

void TEscritorFicha::EscreverBlocoVazio(const QByteArray& Nome) {
  EscreverString(Nome);
  EscreverInteiro(0);
  EscreverInteiro(0);
  EscreverInteiro(kNumeroSemRegistros);
}

void TEscritorFicha::EscreverDescritores(const std::vector<TDescritorCampo>& Campos) {
  EscreverInteiro(static_cast<std::int32_t>(Campos.size()));
  for (const TDescritorCampo& campo : Campos) {
    EscreverString(campo.Nome);
    EscreverWord(campo.Tipo);
  }
}

void TEscritorFicha::EscreverValorBruto(std::uint16_t Tipo, std::uint8_t Presenca, const QByteArray& Payload) {
  EscreverByte(Presenca);
  if (Presenca == kValorAusente) return;
  if (TamanhoPayload(Tipo) < 0)
    EscreverString(Payload);
  else
    EscreverBytes(Payload.constData(), Payload.size());
}
