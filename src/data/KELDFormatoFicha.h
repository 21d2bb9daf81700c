// The saved-sheet format: its one reader and its one writer, for the sheet object and for the
// tools alike. A saved sheet has no header, version or trailer; it is a run of blocks, one per
// dataset:
//
//   block       name (string), F (4 bytes), F descriptors, R (4 bytes), R records,
//               record number (4 bytes: the RecNo of the dataset's last record)
//   descriptor  field name (string), type tag (2 bytes)
//   record      one value per descriptor, in their order (KELDDataSetUtil)
//
// The block of a dataset without records is its name, then 0, 0 and -1. Integers are
// little-endian and strings as KELDStreamUtils has them.
//
// The reader checks every count against the bytes that remain and what a load may build, and
// raises EFichaDanificada naming the block, the field and the offset; what the blocks become
// is its visitor's.
#pragma once

#include "data/KELDDataSetUtil.h"
#include "data/KELDStreamUtils.h"

#include <cstdint>
#include <vector>

constexpr std::int32_t kNumeroSemRegistros = -1;  // the record number of a block without records
constexpr std::int64_t kMenorDescritor = 6;       // an empty name and its tag
// Records of a block without descriptors take no bytes, so the remaining bytes cannot bound
// their count; no sheet holds more than this many of them.
constexpr std::int32_t kMaximoRegistrosSemCampos = 4096;

struct TDescritorCampo {
  QByteArray Nome;  // narrow, as saved
  std::uint16_t Tipo = 0;
};

// What one load may build: each record the visitor keeps takes the memory it says, whatever
// the saved block holds, so a few saved bytes can ask for a great deal of memory. A real sheet
// takes a few kilobytes; 256 MiB is some tens of thousands of records of a 100-field dataset.
class TOrcamentoDeCarga {
public:
  static constexpr std::int64_t kLimite = std::int64_t{256} << 20;
  // Takes Registros records of Tamanho bytes from what is left, or raises EFichaDanificada at
  // Posicao, before anything is built, when they do not fit.
  void Reservar(std::int64_t Posicao, std::int32_t Registros, std::int64_t Tamanho);

private:
  std::int64_t FUsado = 0;
};

// One saved value as the reader meets it: the presence byte is read, the payload not yet. The
// visitor takes the payload in the form it keeps, at most once; what it leaves is read over.
class TValorLido {
public:
  TValorLido(TLeitorStream& Leitor, std::uint16_t Tipo, std::uint8_t Presenca)
      : FLeitor(Leitor), FTipo(Tipo), FPresenca(Presenca), FPendente(Presenca != kValorAusente) {}
  std::uint16_t Tipo() const { return FTipo; }
  std::uint8_t Presenca() const { return FPresenca; }
  bool Presente() const { return FPresenca != kValorAusente; }
  // Null when absent, else the payload as a value of the tag's type (LerPayload).
  Variant Valor();
  // The payload's bytes as saved; empty when absent.
  QByteArray Bruto();
  // Reads over what the visitor did not take.
  void Terminar();

private:
  TLeitorStream& FLeitor;
  std::uint16_t FTipo;
  std::uint8_t FPresenca;
  bool FPendente;  // a payload is there and still unread
};

// What the reader tells as it walks the blocks, in the order of the bytes.
class TVisitanteFicha {
public:
  // Descritores' answer for a block whose records are read over unseen.
  static constexpr std::int64_t kLerPorCima = -1;

  virtual ~TVisitanteFicha() = default;
  virtual void IniciarBloco(const QByteArray& Nome) = 0;
  // The block's field descriptors. The answer is the memory one record of the block takes
  // when the visitor keeps its records (counted against the load's budget), or kLerPorCima.
  virtual std::int64_t Descritores(const std::vector<TDescritorCampo>& Campos) = 0;
  // The record count, checked; then each record: its start, one value per descriptor, its end.
  virtual void IniciarRegistros(std::int32_t) {}
  virtual void IniciarRegistro() {}
  virtual void Valor(std::size_t Indice, TValorLido& Valor) = 0;
  virtual void TerminarRegistro() {}
  // The record being read was cut short by damage, which the reader raises next.
  virtual void AbandonarRegistro() {}
  virtual void TerminarBloco(std::int32_t NumeroRegistro) = 0;
};

// Reads every block from the stream's position to its end, telling Visitante. Raises
// EFichaDanificada at the first damage; the visitor has heard everything before it.
void LerFicha(IKELDStream* Stream, TVisitanteFicha& Visitante);

// Writes blocks at a host stream's position.
class TEscritorFicha : public TEscritorStream {
public:
  using TEscritorStream::TEscritorStream;
  // The whole block of a dataset without records.
  void EscreverBlocoVazio(const QByteArray& Nome);
  // F, then each descriptor.
  void EscreverDescritores(const std::vector<TDescritorCampo>& Campos);
  // A value as saved: its presence byte, then, when present, its payload's bytes for its tag.
  void EscreverValorBruto(std::uint16_t Tipo, std::uint8_t Presenca, const QByteArray& Payload);
};
