// A saved sheet as data, without a sheet behind it: its blocks, their field descriptors and
// their records, exactly as the bytes have them, to and from JSON.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <cstdint>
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

// JSON: {"datasets": [{"name", "fields": [{"name", "tag"}], "records": [[value...]], "recno"}]}.
// Narrow strings are decoded from Windows-1252; values are typed by tag; anything the typed
// form cannot hold exactly is written as {"presence": n, "bytes": "hex"}.
QJsonObject ParaJson(const std::vector<TBlocoSalvo>& Blocos);
// Raises std::runtime_error naming what is wrong.
std::vector<TBlocoSalvo> DeJson(const QJsonObject& Json);
