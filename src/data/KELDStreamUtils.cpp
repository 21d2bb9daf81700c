#include "data/KELDStreamUtils.h"

#include <algorithm>
#include <cstring>

namespace {

QString MensagemDeDano(const QString& Detalhe, std::int64_t Posicao, const QString& Bloco, const QString& Campo) {
  QString onde;
  if (!Bloco.isEmpty()) onde = QStringLiteral(" (bloco '%1'").arg(Bloco);
  if (!Campo.isEmpty()) onde += (onde.isEmpty() ? QStringLiteral(" (") : QStringLiteral(", ")) + QStringLiteral("campo '%1'").arg(Campo);
  if (!onde.isEmpty()) onde += QLatin1Char(')');
  return QStringLiteral("Ficha danificada no byte %1%2: %3").arg(Posicao).arg(onde, Detalhe);
}

}  // namespace

EFichaDanificada::EFichaDanificada(const QString& Detalhe, std::int64_t Posicao, const QString& Bloco,
                                   const QString& Campo)
    : Exception(MensagemDeDano(Detalhe, Posicao, Bloco, Campo)),
      FDetalhe(Detalhe),
      FPosicao(Posicao),
      FBloco(Bloco),
      FCampo(Campo) {}

std::int64_t BytesRestantes(IKELDStream* Stream) {
  const std::int64_t restantes = Stream->GetSize() - Stream->GetPosition();
  return restantes > 0 ? restantes : 0;
}

void EscreverBytes(IKELDStream* Stream, const void* Buffer, std::int32_t Count) {
  if (Count > 0) Stream->Write(Buffer, Count);
}

void EscreverInteiro(IKELDStream* Stream, std::int32_t Valor) {
  EscreverBytes(Stream, &Valor, sizeof(Valor));
}

void EscreverWord(IKELDStream* Stream, std::uint16_t Valor) {
  EscreverBytes(Stream, &Valor, sizeof(Valor));
}

void EscreverByte(IKELDStream* Stream, std::uint8_t Valor) {
  EscreverBytes(Stream, &Valor, sizeof(Valor));
}

void EscreverString(IKELDStream* Stream, const QByteArray& S) {
  EscreverInteiro(Stream, static_cast<std::int32_t>(S.size()));
  EscreverBytes(Stream, S.constData(), static_cast<std::int32_t>(S.size()));
}

void LerBytes(IKELDStream* Stream, void* Buffer, std::int32_t Count) {
  if (Count <= 0) return;
  const std::int64_t restantes = BytesRestantes(Stream);
  if (restantes < Count)
    throw EFichaDanificada(QStringLiteral("faltam dados: %1 bytes esperados, %2 disponíveis").arg(Count).arg(restantes),
                           Stream->GetPosition());
  const std::int64_t posicao = Stream->GetPosition();
  std::memset(Buffer, 0, static_cast<std::size_t>(Count));
  // A host stream that delivers less than it holds (a file after an I/O error) would leave the
  // position where it is and the load reading the same bytes for ever.
  const KELDInteger lidos = Stream->Read(Buffer, Count);
  if (lidos != Count)
    throw EFichaDanificada(QStringLiteral("leitura interrompida: %1 bytes pedidos, %2 lidos").arg(Count).arg(lidos),
                           posicao + std::clamp<std::int64_t>(lidos, 0, Count));
}

std::int32_t LerInteiro(IKELDStream* Stream) {
  std::int32_t valor = 0;
  LerBytes(Stream, &valor, sizeof(valor));
  return valor;
}

std::uint16_t LerWord(IKELDStream* Stream) {
  std::uint16_t valor = 0;
  LerBytes(Stream, &valor, sizeof(valor));
  return valor;
}

std::uint8_t LerByte(IKELDStream* Stream) {
  std::uint8_t valor = 0;
  LerBytes(Stream, &valor, sizeof(valor));
  return valor;
}

QByteArray LerString(IKELDStream* Stream) {
  const std::int64_t posicao = Stream->GetPosition();
  const std::int32_t tamanho = LerInteiro(Stream);
  if (tamanho < 0) throw EFichaDanificada(QStringLiteral("tamanho de texto negativo (%1)").arg(tamanho), posicao);
  if (tamanho > BytesRestantes(Stream))
    throw EFichaDanificada(QStringLiteral("texto de %1 bytes além do fim dos dados").arg(tamanho), posicao);
  QByteArray texto(tamanho, '\0');
  LerBytes(Stream, texto.data(), tamanho);
  return texto;
}

void VerificarContagem(IKELDStream* Stream, std::int64_t Posicao, std::int32_t Contagem, std::int64_t Minimo,
                       const char* Oque) {
  if (Contagem < 0)
    throw EFichaDanificada(QStringLiteral("número de %1 negativo (%2)").arg(QLatin1String(Oque)).arg(Contagem), Posicao);
  const std::int64_t restantes = BytesRestantes(Stream);
  if (Minimo > 0 && Contagem > restantes / Minimo)
    throw EFichaDanificada(
        QStringLiteral("%1 %2 não cabem nos %3 bytes restantes").arg(Contagem).arg(QLatin1String(Oque)).arg(restantes),
        Posicao);
}

void VerificarRegistros(IKELDStream* Stream, std::int64_t Posicao, std::int32_t Registros, std::int64_t Campos) {
  VerificarContagem(Stream, Posicao, Registros, Campos, "registros");
  if (Campos == 0 && Registros > kMaximoRegistrosSemCampos)
    throw EFichaDanificada(QStringLiteral("%1 registros sem nenhum campo passam do máximo de %2")
                               .arg(Registros)
                               .arg(kMaximoRegistrosSemCampos),
                           Posicao);
}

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
