// Strings and little-endian integers to and from a host stream, in the saved-sheet format: a
// string is a 4-byte signed length followed by that many narrow (Windows-1252) bytes.
//
// Writing hands the bytes to the host and does not check what it made of them. Reading trusts
// no length: every read first checks the bytes that remain (size minus position) and raises
// EFichaDanificada, naming the byte offset, instead of reading past the end, and a read that
// delivers fewer bytes than asked is damage too; buffers are zeroed first.
#pragma once

#include "keld/KELDModulo.h"
#include "platform/core/SysUtils.h"

#include <QByteArray>
#include <cstdint>

// A saved sheet that cannot be read: a length or count that the remaining bytes cannot hold,
// or data that ends early. The message is Portuguese and names the offset.
class EFichaDanificada : public Exception {
public:
  EFichaDanificada(const QString& Detalhe, std::int64_t Posicao, const QString& Bloco = QString(),
                   const QString& Campo = QString());
  const QString& Detalhe() const { return FDetalhe; }
  std::int64_t Posicao() const { return FPosicao; }
  const QString& Bloco() const { return FBloco; }
  const QString& Campo() const { return FCampo; }
  // The same damage, told where it was found.
  EFichaDanificada NoBloco(const QString& Bloco) const { return EFichaDanificada(FDetalhe, FPosicao, Bloco, FCampo); }
  EFichaDanificada NoCampo(const QString& Campo) const { return EFichaDanificada(FDetalhe, FPosicao, FBloco, Campo); }

private:
  QString FDetalhe;
  std::int64_t FPosicao;
  QString FBloco;
  QString FCampo;
};

// Bytes between the position and the end (0 when the position is past the end).
std::int64_t BytesRestantes(IKELDStream* Stream);

void EscreverBytes(IKELDStream* Stream, const void* Buffer, std::int32_t Count);
void EscreverInteiro(IKELDStream* Stream, std::int32_t Valor);
void EscreverWord(IKELDStream* Stream, std::uint16_t Valor);
void EscreverByte(IKELDStream* Stream, std::uint8_t Valor);
void EscreverString(IKELDStream* Stream, const QByteArray& S);

// Each raises EFichaDanificada when the stream holds fewer bytes than it needs, or delivers
// fewer than it was asked for (damage at the first byte it did not deliver).
void LerBytes(IKELDStream* Stream, void* Buffer, std::int32_t Count);
std::int32_t LerInteiro(IKELDStream* Stream);
std::uint16_t LerWord(IKELDStream* Stream);
std::uint8_t LerByte(IKELDStream* Stream);
// A negative length or one beyond the end is damage.
QByteArray LerString(IKELDStream* Stream);
// Damage unless 0 <= Contagem and Contagem items of at least Minimo bytes each fit in what
// remains; Oque names the items in the message ("campos", "registros").
void VerificarContagem(IKELDStream* Stream, std::int64_t Posicao, std::int32_t Contagem, std::int64_t Minimo,
                       const char* Oque);

// Records of a block with no field descriptors take no bytes, so the remaining bytes cannot
// bound their count; no sheet holds more than this many of them.
constexpr std::int32_t kMaximoRegistrosSemCampos = 4096;
// VerificarContagem for the record count of a block with Campos descriptors (1 byte a value at
// least), and the cap above when it has none.
void VerificarRegistros(IKELDStream* Stream, std::int64_t Posicao, std::int32_t Registros, std::int64_t Campos);

// What one load may build: each record it inserts takes its dataset's record size, whatever the
// saved block holds, so a few saved bytes can ask for a great deal of memory. A real sheet takes
// a few kilobytes; 256 MiB is some tens of thousands of records of a 100-field dataset.
class TOrcamentoDeCarga {
public:
  static constexpr std::int64_t kLimite = std::int64_t{256} << 20;
  // Takes Registros records of Tamanho bytes from what is left, or raises EFichaDanificada at
  // Posicao, before anything is built, when they do not fit.
  void Reservar(std::int64_t Posicao, std::int32_t Registros, std::int64_t Tamanho);
  std::int64_t Usado() const { return FUsado; }

private:
  std::int64_t FUsado = 0;
};
