// A saved sheet as data, without a sheet behind it: its blocks, their field descriptors and
// their records, exactly as the bytes have them, to and from JSON.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct TValorSalvo {
  std::uint8_t Presenca = 0;   // 0 null; any other byte present
  QByteArray Payload;          // the payload bytes as saved (a string's without its length)
};

struct TBlocoSalvo {
  QByteArray Nome;
  std::vector<std::pair<QByteArray, std::uint16_t>> Campos;  // name and tag
  std::vector<std::vector<TValorSalvo>> Registros;
  std::int32_t NumeroRegistro = -1;
};

// Reads every block; raises EFichaDanificada at the first problem (block, field, offset).
std::vector<TBlocoSalvo> LerFicha(const QByteArray& Bytes);
QByteArray EscreverFicha(const std::vector<TBlocoSalvo>& Blocos);

// Where the damage of a saved sheet starts, as EFichaDanificada tells it.
struct TDanoFicha {
  std::int64_t Posicao = 0;  // the byte offset
  QString Bloco;             // the dataset block, or empty when the damage is in a block's name
  QString Campo;             // the field, or empty outside a record
  QString Mensagem;          // the reader's whole message
};

// The blocks of a saved sheet up to its first damage. A block cut short keeps its descriptors
// and the records read whole before the damage, and stands on its first record, so that
// EscreverFicha(Blocos) is a sound sheet of what could be read.
struct TLeituraFicha {
  std::vector<TBlocoSalvo> Blocos;
  std::optional<TDanoFicha> Dano;
  int BlocosReconhecidos = 0;  // blocks whose name and field descriptors were read

  // Whether the bytes are a sheet's at all: a block's name and its field descriptors could be
  // read. An empty file, a picture or a text is damaged before that.
  bool TemConteudo() const { return BlocosReconhecidos > 0; }
};
TLeituraFicha LerFichaAteODano(const QByteArray& Bytes);

// The character's name: "Nome" of the first record of "CaixadeTexto" (letter case ignored, as
// the sheet does), without surrounding blanks; empty when the sheet has none.
QString NomeDoPersonagem(const std::vector<TBlocoSalvo>& Blocos);

// The version of the JSON form (docs/formato-json.md) that ParaJson writes as "format".
constexpr int VersaoFormatoJson = 1;

// JSON: {"format": 1, "datasets": [{"name", "fields": [{"name", "tag"}], "records": [[value...]],
// "recno"}]}. Narrow strings are decoded from Windows-1252; values are typed by tag; anything the
// typed form cannot hold exactly is written as {"presence": n, "bytes": "hex"}, and so is a
// portrait address that is a local path (see ResolverFotos), so that building the JSON again
// gives the same bytes.
QJsonObject ParaJson(const std::vector<TBlocoSalvo>& Blocos);
// Reads the form ParaJson writes, also without "format"; raises std::runtime_error (Portuguese)
// naming what is wrong and where (dataset, record from 1, field, and the value given), and for
// a "format" newer than VersaoFormatoJson.
std::vector<TBlocoSalvo> DeJson(const QJsonObject& Json);

// The portrait's address ("Foto" of "CaixadeTexto", letter case ignored as the sheet does) given
// as text that is a local path rather than a URL becomes the file:// URL of that file, a relative
// path taken from the folder Pasta. URLs (any scheme), blank text and values in the exact form
// stay as they are.
QJsonObject ResolverFotos(const QJsonObject& Json, const QString& Pasta);

// The JSON text of a sheet, indented, as keld-ficha dump writes it.
QByteArray EscreverJson(const std::vector<TBlocoSalvo>& Blocos);
// A sheet from JSON text: parsed, its portrait address resolved against Pasta (ResolverFotos)
// and read with DeJson. Raises std::runtime_error (Portuguese; a syntax error with its line
// and column).
std::vector<TBlocoSalvo> LerJson(const QByteArray& Texto, const QString& Pasta);
