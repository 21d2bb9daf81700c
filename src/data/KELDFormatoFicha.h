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

#include "data/KELDBaseDataSet.h"
#include "data/KELDDataSetUtil.h"
#include "data/KELDStreamUtils.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

constexpr std::int32_t kNumeroSemRegistros = -1;  // the record number of a block without records
constexpr std::int64_t kMenorDescritor = 6;       // an empty name and its tag
// Records of a block without descriptors take no bytes, so the remaining bytes cannot bound
// their count; no sheet holds more than this many of them.
constexpr std::int32_t kMaximoRegistrosSemCampos = 4096;

struct TDescritorCampo {
  std::string_view Nome;  // narrow, as saved; its bytes belong to whoever made the descriptor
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
  AnsiString Bruto();
  // A present string payload (tags 256 and 8192): its first Maximo bytes.
  AnsiString Texto(std::int32_t Maximo);
  // The same, read into the memory Memoria gives when it fits them (TLeitorStream::LerAnsiString).
  AnsiString Texto(std::int32_t Maximo, TMemoriaDeTextos& Memoria);
  // A present payload of T's size.
  template <class T>
  T Numero() {
    FPendente = false;
    return FLeitor.Ler<T>();
  }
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
  virtual void IniciarBloco(const AnsiString& Nome) = 0;
  // The block's field descriptors; their names stay valid until the block ends (a visitor
  // that keeps one copies it). The answer is the memory one record of the block takes when
  // the visitor keeps its records (counted against the load's budget), or kLerPorCima.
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

// What a dataset's block says of its fields, and the lookup of its fields by saved name, made
// once per sheet class (the dataset owner's class) and dataset name: the narrow names are not
// converted again for every save or load. Made again when a dataset's fields are not the ones
// it was made for.
class TCamposSalvos {
public:
  // The answer holds until the next call.
  static const TCamposSalvos& De(const TDataSet& DataSet);
  TCamposSalvos(const TCamposSalvos&) = delete;
  TCamposSalvos& operator=(const TCamposSalvos&) = delete;
  // The dataset's name, narrow.
  const AnsiString& Nome() const { return FNome; }
  // The data fields' descriptors, in field-list order; their names are views of FNomesJuntos.
  const std::vector<TDescritorCampo>& Descritores() const { return FDescritores; }
  // The field of DataSet (one of those it was made for) that a saved name names: the same
  // name, else the same ignoring letter case (FindField's rule); null when none does. Proximo
  // is where the next descriptor is looked for first (a saved block lists the fields in the
  // dataset's order): 0 for a block's first descriptor, then as the lookup leaves it.
  TField* Procurar(const TDataSet& DataSet, std::string_view Nome, std::size_t& Proximo) const;
  // The field of each saved descriptor, as Procurar finds them, into Campos. A block that
  // names the data fields as the dataset has them (nearly every one) is recognised at once.
  void ProcurarTodos(const TDataSet& DataSet, const std::vector<TDescritorCampo>& Descritores,
                     std::vector<TField*>& Campos) const;

private:
  struct TCampo {
    String Nome;
    TFieldKind Categoria;
    TFieldType DataType;
  };
  explicit TCamposSalvos(const TDataSet& DataSet);
  // Compares the fields only when DataSet is not the one it was last found good for, or its
  // fields changed since.
  bool ServePara(const TDataSet& DataSet) const;
  bool NomesDoDataSet(const std::vector<TDescritorCampo>& Descritores) const;

  AnsiString FNome;
  mutable std::uint64_t FGeracaoServida;  // the GeracaoCampos it was last found good for
  std::vector<TCampo> FCampos;  // every field, in field-list order
  std::vector<TDescritorCampo> FDescritores;
  AnsiString FNomesJuntos;  // the data fields' narrow names, one after another
  // Narrow names in byte order with their field-list index; a name met twice keeps its first
  // field, and a name the code page cannot hold is left out (no saved name can be it).
  std::vector<std::pair<AnsiString, int>> FOrdenados;
  // For each descriptor, the field-list index its name finds, or -1 when it finds another
  // field or none; for each field, its descriptor's index, or -1.
  std::vector<int> FCampoDoDescritor;
  std::vector<int> FDescritorDoCampo;
};

// Writes blocks at a host stream's position.
class TEscritorFicha : public TEscritorStream {
public:
  using TEscritorStream::TEscritorStream;
  // The block of an open dataset, straight from its record store: every stored record, one
  // value per data field, and the last record's RecNo. Refuses a dataset without data fields
  // that holds more records than a reader accepts, before writing anything.
  void EscreverDataSet(TKCustomDataSet& DataSet);
  // The whole block of a dataset without records.
  void EscreverBlocoVazio(std::string_view Nome);
  // F, then each descriptor.
  void EscreverDescritores(const std::vector<TDescritorCampo>& Campos);
  // A value as saved: its presence byte, then, when present, its payload's bytes for its tag.
  void EscreverValorBruto(std::uint16_t Tipo, std::uint8_t Presenca, std::string_view Payload);
};
