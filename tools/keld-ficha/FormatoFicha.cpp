/*
 * Converts a saved sheet between three forms: its bytes, a list of TBlocoSalvo, and JSON. The list
 * is the middle form: LerFicha and EscreverFicha link it to the bytes, ParaJson and DeJson to
 * JSON. Tipado and PayloadDe are the two directions for one value, and ValorParaJson compares them
 * to decide whether the readable form is exact or the raw bytes must be written. LerJson turns
 * local portrait paths into URLs before DeJson sees them, so the folder matters only on that
 * route.
 */
#include "FormatoFicha.h"

#include "HostStreams.h"
#include "data/KELDFormatoFicha.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/core/Windows1252.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Keeps every block as saved: names, tags, presence bytes and payloads.
class TLeitorDeBlocos : public TVisitanteFicha {
public:
  std::vector<TBlocoSalvo> Blocos;

  // Opens the block that the later callbacks fill through Blocos.back(), so it must come before
  // them.
  void IniciarBloco(const QByteArray& Nome) override {
    Blocos.emplace_back();
    Blocos.back().Nome = Nome;
  }
  std::int64_t Descritores(const std::vector<TDescritorCampo>& Campos) override {
    for (const TDescritorCampo& campo : Campos) Blocos.back().Campos.emplace_back(campo.Nome, campo.Tipo);
    // The memory one record takes here: the vector itself plus one TValorSalvo per field, without
    // the payload bytes.
    return static_cast<std::int64_t>(sizeof(std::vector<TValorSalvo>) + Campos.size() * sizeof(TValorSalvo));
  }
  void IniciarRegistros(std::int32_t Registros) override {
    Blocos.back().Registros.reserve(static_cast<std::size_t>(Registros));
  }
  void IniciarRegistro() override { Blocos.back().Registros.emplace_back(); }
  // The field index is ignored: values are appended as they arrive, so they must come in field
  // order for position i of a record to belong to Campos[i].
  void Valor(std::size_t, TValorLido& Valor) override {
    Blocos.back().Registros.back().push_back({Valor.Presenca(), Valor.Bruto()});
  }
  // Drops the record that IniciarRegistro opened last, with the values gathered so far.
  void AbandonarRegistro() override { Blocos.back().Registros.pop_back(); }
  void TerminarBloco(std::int32_t NumeroRegistro) override { Blocos.back().NumeroRegistro = NumeroRegistro; }
};

QString Hex(const QByteArray& b) {
  return QString::fromLatin1(b.toHex());
}

template <class T>
T Valor(const QByteArray& payload) {
  // Copying avoids reading through a misaligned pointer. The payload must hold at least sizeof(T)
  // bytes, and they are taken in the machine's own byte order.
  T v{};
  std::memcpy(&v, payload.constData(), sizeof(T));
  return v;
}

template <class T>
QByteArray Bytes(T v) {
  // The inverse of Valor, in the same byte order: the 16-bit number 5 becomes 05 00 on a
  // little-endian machine.
  return QByteArray(reinterpret_cast<const char*>(&v), sizeof(T));
}

// The typed JSON form of a present value, or an undefined value when it cannot be exact.
QJsonValue Tipado(std::uint16_t tag, const QByteArray& p) {
  switch (tag) {
    case varSmallint: return Valor<std::int16_t>(p);
    case varWord: return Valor<std::uint16_t>(p);
    case varInteger: return Valor<std::int32_t>(p);
    case varShortInt: return Valor<std::int8_t>(p);
    case varByte: return Valor<std::uint8_t>(p);
    // Written as text because a JSON number read as a double is exact only up to 2^53.
    case varInt64: return QString::number(Valor<std::int64_t>(p));
    case varCurrency: return CurrToStr(Currency{Valor<std::int64_t>(p)});
    case varSingle: {
      const float f = Valor<float>(p);
      // JSON has no infinity or NaN, so these are left to the exact form.
      return std::isfinite(f) ? QJsonValue(static_cast<double>(f)) : QJsonValue(QJsonValue::Undefined);
    }
    case varDouble:
    case varDate: {
      const double d = Valor<double>(p);
      return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Undefined);
    }
    case varBoolean: {
      const auto b = Valor<std::uint16_t>(p);
      // Only 0 and 0xFFFF can be rebuilt from true and false; a stored 1 would come back as
      // 0xFFFF, so it counts as having no typed form.
      return b == 0 || b == 0xFFFF ? QJsonValue(b != 0) : QJsonValue(QJsonValue::Undefined);
    }
    case varString:
    case varArray: return DeAnsi(p);
    default: return QJsonObject();  // present, no payload
  }
}

[[noreturn]] void Recusar(const QString& esperado, std::uint16_t tag) {
  throw std::runtime_error(QStringLiteral("o tipo %1 espera %2").arg(tag).arg(esperado).toStdString());
}

// The payload bytes of a typed JSON value; a value of another kind than its tag's is refused
// rather than saved as zero or as an empty text.
QByteArray PayloadDe(std::uint16_t tag, const QJsonValue& v) {
  // Accepts only a whole number within the type's range, so the casts below cannot wrap: for
  // varByte, 256, -1 and 1.5 are all refused.
  const auto inteiro = [&](qint64 minimo, qint64 maximo) {
    if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()) || v.toDouble() < minimo || v.toDouble() > maximo)
      Recusar(QStringLiteral("um número inteiro de %1 a %2").arg(minimo).arg(maximo), tag);
    return static_cast<qint64>(v.toDouble());
  };
  // The limit keeps a double too large for a float from reaching the cast in the varSingle case.
  const auto numero = [&](double maximo) {
    if (!v.isDouble() || std::fabs(v.toDouble()) > maximo) Recusar(QStringLiteral("um número"), tag);
    return v.toDouble();
  };
  const auto texto = [&] {
    if (!v.isString()) Recusar(QStringLiteral("um texto"), tag);
    return v.toString();
  };
  switch (tag) {
    case varSmallint: return Bytes(static_cast<std::int16_t>(inteiro(INT16_MIN, INT16_MAX)));
    case varWord: return Bytes(static_cast<std::uint16_t>(inteiro(0, UINT16_MAX)));
    case varInteger: return Bytes(static_cast<std::int32_t>(inteiro(INT32_MIN, INT32_MAX)));
    case varShortInt: return Bytes(static_cast<std::int8_t>(inteiro(INT8_MIN, INT8_MAX)));
    case varByte: return Bytes(static_cast<std::uint8_t>(inteiro(0, UINT8_MAX)));
    case varInt64: {
      std::int64_t n = 0;
      if (!TryStrToInt64(texto(), n))
        Recusar(QStringLiteral("um inteiro de 64 bits escrito como texto (\"-12\")"), tag);
      return Bytes(n);
    }
    // Text that does not convert is reported with the same kind of message as a value of the wrong
    // JSON type.
    case varCurrency: try { return Bytes(Variant(texto()).ParaCurrency().Valor);
      } catch (const EConvertError&) {
        Recusar(QStringLiteral("um valor monetário escrito como texto (\"12.5\")"), tag);
      }
    case varSingle: return Bytes(static_cast<float>(numero(std::numeric_limits<float>::max())));
    case varDouble:
    case varDate: return Bytes(numero(std::numeric_limits<double>::max()));
    case varBoolean:
      if (!v.isBool()) Recusar(QStringLiteral("true ou false"), tag);
      return Bytes(static_cast<std::uint16_t>(v.toBool() ? 0xFFFF : 0));
    case varString:
    case varArray: return ParaAnsi(texto());
    // The counterpart of Tipado's empty object: the value is present but has no bytes.
    default: return QByteArray();
  }
}

// A local path where a URL belongs: no scheme ("retrato.png", "../fotos/a.png", "/srv/a.png").
bool EhCaminhoLocal(const QString& endereco) {
  static const QRegularExpression Esquema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  // Blank text is not a path; otherwise an empty portrait field would turn into the URL of the
  // folder itself.
  return !endereco.trimmed().isEmpty() && !Esquema.match(endereco).hasMatch();
}

bool EhCampoDaFoto(const QString& bloco, const QString& campo) {
  return bloco.compare(QLatin1String("CaixadeTexto"), Qt::CaseInsensitive) == 0 &&
         campo.compare(QLatin1String("Foto"), Qt::CaseInsensitive) == 0;
}

// A typed value where it holds the bytes exactly and building it again would not change them;
// the exact form otherwise.
QJsonValue ValorParaJson(std::uint16_t tag, const TValorSalvo& valor, bool ehFoto) {
  // A null is written without its payload, and ValorDeJson reads it back as presence 0 with no
  // bytes.
  if (valor.Presenca == 0) return QJsonValue::Null;
  const QJsonValue tipado = Tipado(tag, valor.Payload);
  // A stored address that looks like a local path would be rewritten as a file URL when the JSON
  // is read. The exact form is an object, not a string, so ResolverFotos passes over it.
  const bool seriaResolvido = ehFoto && tipado.isString() && EhCaminhoLocal(tipado.toString());
  // The undefined test must come before PayloadDe, which throws on a value of the wrong kind. The
  // last comparison catches text or numbers that would not rebuild to the same bytes.
  if (valor.Presenca == 1 && !tipado.isUndefined() && !seriaResolvido && PayloadDe(tag, tipado) == valor.Payload)
    return tipado;
  // For example, a smallint 5 saved with presence 2 becomes {"presence": 2, "bytes": "0500"} when
  // its bytes are 05 00.
  return QJsonObject{{QStringLiteral("presence"), valor.Presenca}, {QStringLiteral("bytes"), Hex(valor.Payload)}};
}

// The positions of the portrait's address among a dataset's fields (none outside CaixadeTexto).
std::vector<qsizetype> PosicoesDaFoto(const QJsonObject& dataset) {
  std::vector<qsizetype> posicoes;
  const QString bloco = dataset.value(QStringLiteral("name")).toString();
  const QJsonArray campos = dataset.value(QStringLiteral("fields")).toArray();
  for (qsizetype i = 0; i < campos.size(); ++i)
    if (EhCampoDaFoto(bloco, campos[i].toObject().value(QStringLiteral("name")).toString())) posicoes.push_back(i);
  return posicoes;
}

QString UrlDoArquivo(const QString& caminho, const QString& pasta) {
  return QUrl::fromLocalFile(QDir::cleanPath(QDir(pasta).absoluteFilePath(caminho))).toString(QUrl::FullyEncoded);
}

QString DescreverErroJson(QJsonParseError::ParseError erro) {
  switch (erro) {
    case QJsonParseError::UnterminatedObject: return QStringLiteral("um objeto não foi fechado com }");
    case QJsonParseError::MissingNameSeparator: return QStringLiteral("falta : depois de um nome");
    case QJsonParseError::UnterminatedArray: return QStringLiteral("uma lista não foi fechada com ]");
    case QJsonParseError::MissingValueSeparator: return QStringLiteral("falta uma vírgula entre valores");
    case QJsonParseError::IllegalValue: return QStringLiteral("valor inválido");
    case QJsonParseError::TerminationByNumber: return QStringLiteral("o texto termina no meio de um número");
    case QJsonParseError::IllegalNumber: return QStringLiteral("número inválido");
    case QJsonParseError::IllegalEscapeSequence: return QStringLiteral("sequência de escape inválida");
    case QJsonParseError::IllegalUTF8String: return QStringLiteral("texto que não é UTF-8 válido");
    case QJsonParseError::UnterminatedString: return QStringLiteral("um texto não foi fechado com aspas");
    case QJsonParseError::MissingObject: return QStringLiteral("o documento não é um objeto {...}");
    case QJsonParseError::DeepNesting: return QStringLiteral("aninhamento profundo demais");
    case QJsonParseError::DocumentTooLarge: return QStringLiteral("documento grande demais");
    case QJsonParseError::GarbageAtEnd: return QStringLiteral("há texto depois do fim do documento");
    default: return QStringLiteral("erro de sintaxe");
  }
}

// "linha L, coluna C" of a byte offset into texto, both counted from 1.
QString PosicaoNoTexto(const QByteArray& texto, qsizetype deslocamento) {
  const QByteArray antes = texto.left(deslocamento);
  const qsizetype inicioDaLinha = antes.lastIndexOf('\n') + 1;
  return QStringLiteral("linha %1, coluna %2").arg(antes.count('\n') + 1).arg(deslocamento - inicioDaLinha + 1);
}

// Accepts whole versions from 1 up to VersaoFormatoJson. DeJson calls it before looking at the
// structure, so a newer file is reported as newer and not as malformed.
void VerificarVersao(const QJsonObject& json) {
  const QJsonValue versao = json.value(QStringLiteral("format"));
  if (versao.isUndefined()) return;  // written before the key existed: version 1
  if (!versao.isDouble() || versao.toDouble() != std::floor(versao.toDouble()) || versao.toDouble() < 1)
    throw std::runtime_error("\"format\" deve ser um número de versão inteiro");
  if (versao.toDouble() > VersaoFormatoJson)
    throw std::runtime_error(QStringLiteral("o formato JSON %1 é mais novo que o que este keld-ficha lê (%2)")
                                 .arg(versao.toDouble())
                                 .arg(VersaoFormatoJson)
                                 .toStdString());
}

TValorSalvo ValorDeJson(std::uint16_t tag, const QJsonValue& v) {
  TValorSalvo valor;
  // The default TValorSalvo is already the null: presence 0 and an empty payload.
  if (v.isNull()) return valor;
  const QJsonObject objeto = v.toObject();
  // The "bytes" key marks the exact form. An object without it, such as the {} of a type with no
  // payload, goes to PayloadDe.
  if (v.isObject() && objeto.contains(QStringLiteral("bytes"))) {
    // A missing "presence" counts as 1, the ordinary present value.
    valor.Presenca = static_cast<std::uint8_t>(objeto.value(QStringLiteral("presence")).toInt(1));
    valor.Payload = QByteArray::fromHex(objeto.value(QStringLiteral("bytes")).toString().toLatin1());
  } else {
    valor.Presenca = 1;
    valor.Payload = PayloadDe(tag, v);
  }
  // A negative size means the type has no fixed length, so only fixed types are checked; Valor
  // relies on this when the payload is read later. Presence 0 is refused in the exact form,
  // because a null is written as JSON null.
  const int tamanho = TamanhoPayload(tag);
  if (valor.Presenca == 0 || (tamanho >= 0 && valor.Payload.size() != tamanho))
    throw std::runtime_error("os bytes de um valor não correspondem ao seu tipo");
  return valor;
}

}  // namespace

std::vector<TBlocoSalvo> LerFicha(const QByteArray& Bytes) {
  auto stream = TRef<THostMemoryStream>::Emprestado(
      new THostMemoryStream(std::vector<unsigned char>(Bytes.begin(), Bytes.end())));
  TLeitorDeBlocos leitor;
  // Calls the overload that takes a visitor: it walks the stream and drives leitor's callbacks.
  LerFicha(stream.get(), leitor);
  // A member of a local object is not moved on return by itself; without std::move the whole list
  // would be copied.
  return std::move(leitor.Blocos);
}

// Writes each block as name, descriptors, record count, values and record number. Nothing
// separates the records, so each one needs exactly one value per descriptor for the bytes to be
// read back properly.
QByteArray EscreverFicha(const std::vector<TBlocoSalvo>& Blocos) {
  auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  {
    TEscritorFicha escritor(stream.get());
    for (const TBlocoSalvo& bloco : Blocos) {
      std::vector<TDescritorCampo> descritores;
      for (const auto& [nome, tag] : bloco.Campos) descritores.push_back({nome, tag});
      escritor.EscreverString(bloco.Nome);
      escritor.EscreverDescritores(descritores);
      escritor.EscreverInteiro(static_cast<std::int32_t>(bloco.Registros.size()));
      for (const auto& registro : bloco.Registros)
        for (std::size_t i = 0; i < registro.size(); ++i)
          escritor.EscreverValorBruto(bloco.Campos[i].second, registro[i].Presenca, registro[i].Payload);
      escritor.EscreverInteiro(bloco.NumeroRegistro);
    }
    // Must run before the stream's data is read below.
    escritor.Descarregar();
  }
  const auto& dados = stream->Dados();
  return QByteArray(reinterpret_cast<const char*>(dados.data()), static_cast<qsizetype>(dados.size()));
}

QJsonObject ParaJson(const std::vector<TBlocoSalvo>& Blocos) {
  QJsonArray datasets;
  for (const TBlocoSalvo& bloco : Blocos) {
    QJsonArray campos;
    for (const auto& [nome, tag] : bloco.Campos)
      campos.append(QJsonObject{{QStringLiteral("name"), DeAnsi(nome)}, {QStringLiteral("tag"), tag}});
    const QString nomeBloco = DeAnsi(bloco.Nome);
    // Worked out once per field, parallel to Campos, so the names are not decoded again for each
    // record.
    std::vector<bool> ehFoto;
    for (const auto& campo : bloco.Campos) ehFoto.push_back(EhCampoDaFoto(nomeBloco, DeAnsi(campo.first)));
    QJsonArray registros;
    for (const auto& registro : bloco.Registros) {
      QJsonArray valores;
      for (std::size_t i = 0; i < registro.size(); ++i)
        valores.append(ValorParaJson(bloco.Campos[i].second, registro[i], ehFoto[i]));
      registros.append(valores);
    }
    datasets.append(QJsonObject{{QStringLiteral("name"), nomeBloco},
                                {QStringLiteral("fields"), campos},
                                {QStringLiteral("records"), registros},
                                {QStringLiteral("recno"), bloco.NumeroRegistro}});
  }
  return QJsonObject{{QStringLiteral("format"), VersaoFormatoJson}, {QStringLiteral("datasets"), datasets}};
}

// Builds the blocks without resolving portrait paths; a caller that wants them resolved passes the
// object through ResolverFotos first, as LerJson does.
std::vector<TBlocoSalvo> DeJson(const QJsonObject& Json) {
  VerificarVersao(Json);
  if (!Json.value(QStringLiteral("datasets")).isArray()) throw std::runtime_error("falta a lista \"datasets\"");
  std::vector<TBlocoSalvo> blocos;
  for (const QJsonValue& d : Json.value(QStringLiteral("datasets")).toArray()) {
    const QJsonObject obj = d.toObject();
    TBlocoSalvo bloco;
    bloco.Nome = ParaAnsi(obj.value(QStringLiteral("name")).toString());
    for (const QJsonValue& c : obj.value(QStringLiteral("fields")).toArray()) {
      // A tag that is missing or not a whole number becomes -1 and fails the range check, which
      // also protects the cast to 16 bits.
      const int tag = c.toObject().value(QStringLiteral("tag")).toInt(-1);
      if (tag < 0 || tag > 0xFFFF) throw std::runtime_error("um campo não tem um \"tag\" válido");
      bloco.Campos.emplace_back(ParaAnsi(c.toObject().value(QStringLiteral("name")).toString()),
                                static_cast<std::uint16_t>(tag));
    }
    for (const QJsonValue& r : obj.value(QStringLiteral("records")).toArray()) {
      const QJsonArray valores = r.toArray();
      // The conversion below and EscreverFicha both look up a value's tag by its position, so the
      // counts must agree.
      if (static_cast<std::size_t>(valores.size()) != bloco.Campos.size())
        throw std::runtime_error("um registro não tem um valor para cada campo");
      std::vector<TValorSalvo> registro;
      for (qsizetype i = 0; i < valores.size(); ++i)
        registro.push_back(ValorDeJson(bloco.Campos[static_cast<std::size_t>(i)].second, valores[i]));
      bloco.Registros.push_back(std::move(registro));
    }
    // Without a "recno" the block gets -1, the same as a new TBlocoSalvo.
    bloco.NumeroRegistro = obj.value(QStringLiteral("recno")).toInt(-1);
    blocos.push_back(std::move(bloco));
  }
  return blocos;
}

// Returns a copy of the document in which local portrait paths have become file URLs. Applying it
// twice changes nothing more, since the results already carry a scheme.
QJsonObject ResolverFotos(const QJsonObject& Json, const QString& Pasta) {
  if (!Json.value(QStringLiteral("datasets")).isArray()) return Json;  // DeJson says what is wrong
  QJsonArray datasets = Json.value(QStringLiteral("datasets")).toArray();
  // Iterating over a QJsonArray yields proxy objects, which auto&& can bind; assigning to d writes
  // into the array.
  for (auto&& d : datasets) {
    QJsonObject dataset = d.toObject();
    const std::vector<qsizetype> posicoes = PosicoesDaFoto(dataset);
    if (posicoes.empty()) continue;
    QJsonArray registros = dataset.value(QStringLiteral("records")).toArray();
    for (auto&& r : registros) {
      QJsonArray valores = r.toArray();
      // Nulls and exact-form objects are not strings and stay as they are. A record too short to
      // have this position is left for DeJson to refuse.
      for (const qsizetype i : posicoes)
        if (i < valores.size() && valores[i].isString() && EhCaminhoLocal(valores[i].toString()))
          valores[i] = UrlDoArquivo(valores[i].toString(), Pasta);
      // toArray and toObject return copies, so each changed level has to be stored back into the
      // one above: record, records, dataset, datasets.
      r = valores;
    }
    dataset.insert(QStringLiteral("records"), registros);
    d = dataset;
  }
  QJsonObject resolvido = Json;
  resolvido.insert(QStringLiteral("datasets"), datasets);
  return resolvido;
}

QByteArray EscreverJson(const std::vector<TBlocoSalvo>& Blocos) {
  return QJsonDocument(ParaJson(Blocos)).toJson(QJsonDocument::Indented);
}

// Parses the text, resolves the portrait paths against Pasta and only then builds the blocks, so
// the blocks hold the finished URLs.
std::vector<TBlocoSalvo> LerJson(const QByteArray& Texto, const QString& Pasta) {
  QJsonParseError erro;
  const QJsonDocument doc = QJsonDocument::fromJson(Texto, &erro);
  if (erro.error != QJsonParseError::NoError)
    throw std::runtime_error(QStringLiteral("JSON inválido na %1: %2")
                                 .arg(PosicaoNoTexto(Texto, erro.offset), DescreverErroJson(erro.error))
                                 .toStdString());
  // Valid JSON may also be an array at the top level, which the parser accepts but DeJson cannot
  // use.
  if (!doc.isObject()) throw std::runtime_error("o JSON não é um objeto {...}");
  return DeJson(ResolverFotos(doc.object(), Pasta));
}
