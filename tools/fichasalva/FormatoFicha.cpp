/*
 * Converts a saved sheet between its bytes, a vector of TBlocoSalvo and JSON. Reading bytes is
 * driven by callbacks: the reader walks the stream and TLeitorDeBlocos gathers what it is told.
 * EscreverFicha feeds the same vector back to a writer in the same order. On the JSON side, Tipado
 * turns payload bytes into a typed value by tag and PayloadDe does the reverse; ValorParaJson runs
 * both to prove a value survives before using the typed form. JSON text is parsed, has its
 * portrait paths resolved, and only then becomes blocks. Throughout, value i of a record belongs
 * to Campos[i].
 */
#include "FormatoFicha.h"

#include "HostStreams.h"
#include "data/KELDFormatoFicha.h"
#include "platform/core/AnsiStrings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"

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

std::string_view Bytes(const QByteArray& a) {
  return {a.constData(), static_cast<std::size_t>(a.size())};
}

// Keeps every block as saved: names, tags, presence bytes and payloads.
class TLeitorDeBlocos : public TVisitanteFicha {
public:
  std::vector<TBlocoSalvo> Blocos;
  int BlocosReconhecidos = 0;

  void IniciarBloco(const AnsiString& Nome) override {
    // The block joins the list before its fields are known. Later callbacks reach it through
    // back(), and a block that damage interrupts is still there to be kept.
    Blocos.emplace_back();
    Blocos.back().Nome = Nome;
    FBlocoAberto = true;
  }
  std::int64_t Descritores(const std::vector<TDescritorCampo>& Campos) override {
    // Each name is copied into a QByteArray of its own, so the block does not depend on the
    // reader's descriptors.
    for (const TDescritorCampo& campo : Campos)
      Blocos.back().Campos.emplace_back(QByteArray(campo.Nome.data(), static_cast<qsizetype>(campo.Nome.size())),
                                        campo.Tipo);
    // Counted only here, once the descriptors have arrived: a block whose name was read but whose
    // descriptors were damaged is in Blocos yet not in this count.
    ++BlocosReconhecidos;
    return MemoriaDeUmRegistro(Campos);
  }
  void IniciarRegistros(std::int32_t Registros) override {
    // The count must arrive non-negative: cast to size_t, -1 would become a huge number and
    // reserve would throw.
    Blocos.back().Registros.reserve(static_cast<std::size_t>(Registros));
  }
  void IniciarRegistro() override { Blocos.back().Registros.emplace_back(); }
  // The field index is ignored and the value appended, so record positions match Campos only
  // because values come in field order.
  void Valor(std::size_t, TValorLido& Valor) override {
    Blocos.back().Registros.back().push_back({Valor.Presenca(), Valor.Bruto()});
  }
  // Drops the unfinished record that IniciarRegistro opened, so that the records kept have a value
  // for each field.
  void AbandonarRegistro() override { Blocos.back().Registros.pop_back(); }
  void TerminarBloco(std::int32_t NumeroRegistro) override {
    Blocos.back().NumeroRegistro = NumeroRegistro;
    FBlocoAberto = false;
  }
  // A block that damage cut short stands on its first record, if it kept one.
  void FecharBlocoCortado() {
    if (!FBlocoAberto) return;
    TBlocoSalvo& bloco = Blocos.back();
    // The block's real record number comes after its records and was never reached, so one is
    // chosen that fits what was kept: 0 if there are records, else the constant for none.
    bloco.NumeroRegistro = bloco.Registros.empty() ? kNumeroSemRegistros : 0;
    FBlocoAberto = false;
  }

private:
  // What one kept record may take, every value present: its array of values (and the heap's
  // own share of that block), and for each value with a payload the block that holds it. A
  // text's bytes are not counted here: together they are fewer than the sheet's own bytes.
  static std::int64_t MemoriaDeUmRegistro(const std::vector<TDescritorCampo>& Campos) {
    constexpr std::int64_t kBlocoDoHeap = 16;     // what the allocator adds to every block
    constexpr std::int64_t kBlocoDePayload = 48;  // a byte array's header, its zero, the allocator's share
    std::int64_t tamanho = sizeof(std::vector<TValorSalvo>) + kBlocoDoHeap;
    // A negative TamanhoPayload means variable length, so texts count a payload block too; only
    // tags of size 0 do not. If a vector takes 24 bytes and a TValorSalvo 32, a varInteger and a
    // varString field give 24 + 16 + 2 * (32 + 48) = 200.
    for (const TDescritorCampo& campo : Campos)
      tamanho +=
          static_cast<std::int64_t>(sizeof(TValorSalvo)) + (TamanhoPayload(campo.Tipo) != 0 ? kBlocoDePayload : 0);
    return tamanho;
  }

  // True from IniciarBloco to TerminarBloco. Still true after an exception, it tells
  // FecharBlocoCortado that the last block was cut short.
  bool FBlocoAberto = false;
};

// Reads the blocks straight from Bytes, which are not copied.
void LerBlocos(const QByteArray& bytes, TLeitorDeBlocos& leitor) {
  auto stream = TRef<THostLeituraStream>::Emprestado(new THostLeituraStream(bytes.constData(), bytes.size()));
  LerFicha(stream.get(), leitor);
}

bool MesmoNome(const QString& a, const char* b) {
  return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString Hex(const QByteArray& b) {
  return QString::fromLatin1(b.toHex());
}

template <class T>
T Valor(const QByteArray& payload) {
  // The payload must hold at least sizeof(T) bytes, since its size is not checked here. memcpy
  // works at any alignment and takes the machine's byte order: on a little-endian one, the bytes
  // 39 30 read as int16 give 0x3039, or 12345.
  T v{};
  std::memcpy(&v, payload.constData(), sizeof(T));
  return v;
}

// The reverse of Valor, for plain numbers. A QByteArray argument goes to the non-template overload
// above, which returns a view of its content; without that overload this template would copy the
// object's internal representation instead.
template <class T>
QByteArray Bytes(T v) {
  return QByteArray(reinterpret_cast<const char*>(&v), sizeof(T));
}

// The typed JSON form of a present value, or an undefined value when it cannot be exact.
QJsonValue Tipado(std::uint16_t tag, const QByteArray& p) {
  // The fixed-size cases read as many bytes as their type has, so the payload must already have
  // the size of its tag.
  switch (tag) {
    case varSmallint: return Valor<std::int16_t>(p);
    case varWord: return Valor<std::uint16_t>(p);
    case varInteger: return Valor<std::int32_t>(p);
    case varShortInt: return Valor<std::int8_t>(p);
    case varByte: return Valor<std::uint8_t>(p);
    // Written as text because PayloadDe takes JSON numbers through a double, which cannot hold
    // every integer beyond 2^53: 9007199254740993 would come back as 9007199254740992.
    case varInt64: return QString::number(Valor<std::int64_t>(p));
    case varCurrency: return QString(CurrToStr(Currency{Valor<std::int64_t>(p)}));
    // Widening a float to double is exact, so narrowing it again restores the same value.
    // Infinities and NaN have no JSON number; undefined sends them to the exact form.
    case varSingle: {
      const float f = Valor<float>(p);
      return std::isfinite(f) ? QJsonValue(static_cast<double>(f)) : QJsonValue(QJsonValue::Undefined);
    }
    case varDouble:
    case varDate: {
      const double d = Valor<double>(p);
      return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Undefined);
    }
    case varBoolean: {
      const auto b = Valor<std::uint16_t>(p);
      // PayloadDe writes true as 0xFFFF and false as 0. Any other word, such as 1, would change on
      // the way back, so it gets no typed form.
      return b == 0 || b == 0xFFFF ? QJsonValue(b != 0) : QJsonValue(QJsonValue::Undefined);
    }
    case varString:
    case varArray: return QString(DeAnsi(p));
    // The empty object keeps such a value apart from null. If its payload does have bytes, the
    // comparison in ValorParaJson fails and the exact form is written.
    default: return QJsonObject();  // present, no payload
  }
}

[[noreturn]] void Recusar(const QString& esperado, std::uint16_t tag) {
  throw std::runtime_error(QStringLiteral("o tipo %1 pede %2").arg(tag).arg(esperado).toStdString());
}

// The payload bytes of a typed JSON value; a value of another kind than its tag's is refused
// rather than saved as zero or as an empty text.
QByteArray PayloadDe(std::uint16_t tag, const QJsonValue& v) {
  // Refuses fractions and anything outside the tag's range before casting, since the narrower
  // casts below would otherwise change the number silently. For varByte, 255 passes while 256 and
  // 2.5 are refused.
  const auto inteiro = [&](qint64 minimo, qint64 maximo) {
    if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()) || v.toDouble() < minimo || v.toDouble() > maximo)
      Recusar(QStringLiteral("um número inteiro de %1 a %2").arg(minimo).arg(maximo), tag);
    return static_cast<qint64>(v.toDouble());
  };
  // The limit keeps the cast to float in range: 1e39 is refused for varSingle, whose largest value
  // is about 3.4e38, but accepted for varDouble.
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
    // Only a failed conversion is reworded here. When the value is not text at all, the refusal
    // raised inside texto() is a plain runtime_error and passes this handler by.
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
    // Tags without a case carry no payload, so the JSON value is not looked at; this is the way
    // back for the {} that Tipado writes.
    default: return QByteArray();
  }
}

// A local path where a URL belongs: no scheme ("retrato.png", "../fotos/a.png", "/srv/a.png").
bool EhCaminhoLocal(const QString& endereco) {
  static const QRegularExpression Esquema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  return !endereco.trimmed().isEmpty() && !Esquema.match(endereco).hasMatch();
}

bool EhCampoDaFoto(const QString& bloco, const QString& campo) {
  return MesmoNome(bloco, "CaixadeTexto") && MesmoNome(campo, "Foto");
}

// A typed value where it holds the bytes exactly and building it again would not change them;
// the exact form otherwise.
QJsonValue ValorParaJson(std::uint16_t tag, const TValorSalvo& valor, bool ehFoto) {
  if (valor.Presenca == 0) return QJsonValue::Null;
  const QJsonValue tipado = Tipado(tag, valor.Payload);
  const bool seriaResolvido = ehFoto && tipado.isString() && EhCaminhoLocal(tipado.toString());
  // Typed values are read back with presence 1, so any other presence byte needs the exact form: a
  // varByte 5 with presence 2 becomes {"presence": 2, "bytes": "05"}. The undefined test must come
  // before PayloadDe, which would throw on such a value.
  if (valor.Presenca == 1 && !tipado.isUndefined() && !seriaResolvido && PayloadDe(tag, tipado) == valor.Payload)
    return tipado;
  return QJsonObject{{QStringLiteral("presence"), valor.Presenca}, {QStringLiteral("bytes"), Hex(valor.Payload)}};
}

// The positions of the portrait's address among a dataset's fields (none outside CaixadeTexto).
std::vector<qsizetype> PosicoesDaFoto(const QJsonObject& dataset) {
  // Names or fields of the wrong JSON kind convert to empty ones and match nothing, so a malformed
  // dataset gives no positions and its fault is left for DeJson to report.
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

void VerificarVersao(const QJsonObject& json) {
  const QJsonValue versao = json.value(QStringLiteral("format"));
  if (versao.isUndefined()) return;  // written before the key existed: version 1
  // Refuses "1" as text, 1.5 and 0. A whole number above the known version passes here and gets
  // its own message below.
  if (!versao.isDouble() || versao.toDouble() != std::floor(versao.toDouble()) || versao.toDouble() < 1)
    throw std::runtime_error("\"format\" deve ser um número de versão inteiro");
  if (versao.toDouble() > VersaoFormatoJson)
    throw std::runtime_error(QStringLiteral("o formato JSON %1 é mais novo que o que este keld-ficha lê (%2)")
                                 .arg(versao.toDouble())
                                 .arg(VersaoFormatoJson)
                                 .toStdString());
}

// A value as JSON text, for messages: "trinta", 2.5, true.
QString Mostrar(const QJsonValue& v) {
  // QJsonDocument holds only an array or an object, so the value is wrapped in a list of one and
  // the brackets are cut off: [2.5] becomes 2.5.
  const QByteArray lista = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(lista.mid(1, lista.size() - 2));
}

// "conjunto de dados "CaixadeTexto", registro 2, campo "Idade"": where a fault of the JSON lies;
// records are counted from 1, as a reader counts them.
QString Local(const QString& bloco, qsizetype registro = -1, const QString& campo = QString()) {
  QString local = QStringLiteral("conjunto de dados \"%1\"").arg(bloco);
  if (registro >= 0) local += QStringLiteral(", registro %1").arg(registro + 1);
  if (!campo.isNull()) local += QStringLiteral(", campo \"%1\"").arg(campo);
  return local;
}

[[noreturn]] void FalharEm(const QString& local, const QString& motivo) {
  throw std::runtime_error((local + QStringLiteral(": ") + motivo).toStdString());
}

TValorSalvo ValorExato(std::uint16_t tag, const QJsonObject& objeto) {
  TValorSalvo valor;
  const QJsonValue presenca = objeto.value(QStringLiteral("presence"));
  const QString hex = objeto.value(QStringLiteral("bytes")).toString();
  static const QRegularExpression Hexadecimal(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
  // A missing "presence" means 1. toInt(-1) gives -1 for a number that is not whole, so 1.5 is
  // refused along with 0 and 256.
  if (!presenca.isUndefined() && (!presenca.isDouble() || presenca.toInt(-1) < 1 || presenca.toInt(-1) > 255))
    throw std::runtime_error("\"presence\" deve ser um número de 1 a 255 (um valor vazio é null)");
  // Both tests are needed: toString() of a non-text value is empty, and the pattern accepts empty
  // text as a payload of no bytes. The pattern must run before fromHex, which skips characters
  // that are not hexadecimal instead of failing.
  if (!objeto.value(QStringLiteral("bytes")).isString() || !Hexadecimal.match(hex).hasMatch())
    throw std::runtime_error("\"bytes\" deve ser um texto de dígitos hexadecimais, dois por byte");
  valor.Presenca = static_cast<std::uint8_t>(presenca.toInt(1));
  valor.Payload = QByteArray::fromHex(hex.toLatin1());
  const int tamanho = TamanhoPayload(tag);
  // A negative size marks a variable-length tag, where any length will do. For the others the size
  // must match, as Valor relies on it: "0102" under varInteger is two bytes where four are needed.
  if (tamanho >= 0 && valor.Payload.size() != tamanho)
    throw std::runtime_error(QStringLiteral("o tipo %1 tem %2 byte(s), não %3")
                                 .arg(tag)
                                 .arg(tamanho)
                                 .arg(valor.Payload.size())
                                 .toStdString());
  return valor;
}

TValorSalvo ValorDeJson(std::uint16_t tag, const QJsonValue& v) {
  if (v.isNull()) return TValorSalvo();
  // The "bytes" key alone selects the exact form. An object without it goes on to PayloadDe, which
  // accepts it only for tags without a payload.
  if (v.isObject() && v.toObject().contains(QStringLiteral("bytes"))) return ValorExato(tag, v.toObject());
  try {
    return TValorSalvo{1, PayloadDe(tag, v)};
  } catch (const std::runtime_error& e) {
    // Puts the offending value in front of the refusal, as in "trinta" não serve: ... Faults of
    // the exact form are raised outside this try and keep their own wording.
    throw std::runtime_error(
        QStringLiteral("%1 não serve: %2").arg(Mostrar(v), QString::fromUtf8(e.what())).toStdString());
  }
}

// A JSON array under chave of objeto; absent, an empty one.
QJsonArray Lista(const QJsonObject& objeto, const char* chave, const QString& local) {
  const QJsonValue valor = objeto.value(QLatin1String(chave));
  if (!valor.isUndefined() && !valor.isArray())
    FalharEm(local, QStringLiteral("\"%1\" deve ser uma lista [...]").arg(chave));
  return valor.toArray();
}

QString NomeDe(const QJsonValue& objeto, const QString& local) {
  const QJsonValue nome = objeto.toObject().value(QStringLiteral("name"));
  if (!objeto.isObject() || !nome.isString()) FalharEm(local, QStringLiteral("falta o nome (\"name\") em texto"));
  return nome.toString();
}

void CamposDeJson(const QJsonObject& obj, TBlocoSalvo& bloco, const QString& nomeBloco) {
  const QJsonArray campos = Lista(obj, "fields", Local(nomeBloco));
  for (qsizetype i = 0; i < campos.size(); ++i) {
    const QString nome = NomeDe(campos[i], Local(nomeBloco) + QStringLiteral(", campo %1").arg(i + 1));
    const QJsonValue tag = campos[i].toObject().value(QStringLiteral("tag"));
    // Checked before the cast to 16 bits, which would otherwise wrap 65536 to tag 0.
    if (!tag.isDouble() || tag.toDouble() != std::floor(tag.toDouble()) || tag.toDouble() < 0 ||
        tag.toDouble() > 0xFFFF)
      FalharEm(Local(nomeBloco, -1, nome), QStringLiteral("\"tag\" deve ser um número inteiro de 0 a 65535, não %1")
                                               .arg(tag.isUndefined() ? QStringLiteral("nada") : Mostrar(tag)));
    bloco.Campos.emplace_back(ParaAnsi(nome), static_cast<std::uint16_t>(tag.toInt()));
  }
}

void RegistrosDeJson(const QJsonObject& obj, TBlocoSalvo& bloco, const QString& nomeBloco) {
  const QJsonArray registros = Lista(obj, "records", Local(nomeBloco));
  for (qsizetype r = 0; r < registros.size(); ++r) {
    const QJsonArray valores = registros[r].toArray();
    // Needs the block's fields already filled in by CamposDeJson. The equal count keeps the index
    // into Campos below in range. The isArray test is not redundant: a non-list converts to an
    // empty list, which would match a block without fields.
    if (!registros[r].isArray() || static_cast<std::size_t>(valores.size()) != bloco.Campos.size())
      FalharEm(Local(nomeBloco, r), QStringLiteral("um registro é uma lista de um valor para cada campo (%1), não %2")
                                        .arg(bloco.Campos.size())
                                        .arg(Mostrar(registros[r])));
    std::vector<TValorSalvo> registro;
    for (qsizetype i = 0; i < valores.size(); ++i) {
      const auto& [nome, tag] = bloco.Campos[static_cast<std::size_t>(i)];
      try {
        registro.push_back(ValorDeJson(tag, valores[i]));
      } catch (const std::runtime_error& e) {
        // ValorDeJson knows the value but not its place; dataset, record and field are added here,
        // once.
        FalharEm(Local(nomeBloco, r, DeAnsi(nome)), QString::fromUtf8(e.what()));
      }
    }
    bloco.Registros.push_back(std::move(registro));
  }
}

}  // namespace

std::vector<TBlocoSalvo> LerFicha(const QByteArray& Bytes) {
  TLeitorDeBlocos leitor;
  LerBlocos(Bytes, leitor);
  // A member of a local object is not moved implicitly on return; without std::move all the blocks
  // would be copied. If damage throws earlier, the blocks read so far are lost with leitor, which
  // is what LerFichaAteODano avoids.
  return std::move(leitor.Blocos);
}

TLeituraFicha LerFichaAteODano(const QByteArray& Bytes) {
  // Declared outside the try so that the blocks gathered before the damage outlive the exception.
  TLeitorDeBlocos leitor;
  TLeituraFicha leitura;
  try {
    LerBlocos(Bytes, leitor);
  } catch (const EFichaDanificada& e) {
    leitura.Dano = TDanoFicha{e.Posicao(), e.Bloco(), e.Campo(), e.Message()};
    // Without this, a cut block would keep the default record number -1 even when it holds
    // records.
    leitor.FecharBlocoCortado();
  }
  leitura.Blocos = std::move(leitor.Blocos);
  leitura.BlocosReconhecidos = leitor.BlocosReconhecidos;
  return leitura;
}

QString NomeDoPersonagem(const std::vector<TBlocoSalvo>& Blocos) {
  for (const TBlocoSalvo& bloco : Blocos) {
    // A block of that name without records does not end the search; a later one may still give the
    // name.
    if (!MesmoNome(DeAnsi(bloco.Nome), "CaixadeTexto") || bloco.Registros.empty()) continue;
    for (std::size_t i = 0; i < bloco.Campos.size(); ++i) {
      const auto& [nome, tag] = bloco.Campos[i];
      const TValorSalvo& valor = bloco.Registros.front()[i];
      // The tag must be of variable length, so that a numeric field called "Nome" is not decoded
      // as text. The first present match is returned even if it trims to nothing.
      if (MesmoNome(DeAnsi(nome), "Nome") && valor.Presenca != 0 && TamanhoPayload(tag) < 0)
        return QString(DeAnsi(valor.Payload)).trimmed();
    }
  }
  return QString();
}

QByteArray EscreverFicha(const std::vector<TBlocoSalvo>& Blocos) {
  auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  {
    // The writer's scope closes, after Descarregar, before the stream's bytes are taken below.
    TEscritorFicha escritor(stream.get());
    for (const TBlocoSalvo& bloco : Blocos) {
      std::vector<TDescritorCampo> descritores;
      for (const auto& [nome, tag] : bloco.Campos) descritores.push_back({Bytes(nome), tag});
      // The order is the format: name, descriptors, record count, the values record by record,
      // then the record number. It mirrors the order in which TLeitorDeBlocos is called.
      escritor.EscreverString(Bytes(bloco.Nome));
      escritor.EscreverDescritores(descritores);
      escritor.EscreverInteiro(static_cast<std::int32_t>(bloco.Registros.size()));
      // The tag is taken from Campos by position, so a record must not have more values than the
      // block has fields.
      for (const auto& registro : bloco.Registros)
        for (std::size_t i = 0; i < registro.size(); ++i)
          escritor.EscreverValorBruto(bloco.Campos[i].second, registro[i].Presenca, Bytes(registro[i].Payload));
      escritor.EscreverInteiro(bloco.NumeroRegistro);
    }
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
      campos.append(QJsonObject{{QStringLiteral("name"), QString(DeAnsi(nome))}, {QStringLiteral("tag"), tag}});
    const QString nomeBloco = DeAnsi(bloco.Nome);
    // Worked out once for each block and indexed like Campos, which spares comparing names again
    // for each value.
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

std::vector<TBlocoSalvo> DeJson(const QJsonObject& Json) {
  // Checked first, so that a newer form is reported as such and not as a structural fault.
  VerificarVersao(Json);
  if (!Json.value(QStringLiteral("datasets")).isArray()) throw std::runtime_error("falta a lista \"datasets\"");
  const QJsonArray datasets = Json.value(QStringLiteral("datasets")).toArray();
  std::vector<TBlocoSalvo> blocos;
  for (qsizetype d = 0; d < datasets.size(); ++d) {
    const QString nome = NomeDe(datasets[d], QStringLiteral("conjunto de dados %1 de \"datasets\"").arg(d + 1));
    const QJsonObject obj = datasets[d].toObject();
    TBlocoSalvo bloco;
    bloco.Nome = ParaAnsi(nome);
    // Fields before records: RegistrosDeJson takes the tags and the expected number of values from
    // bloco.Campos.
    CamposDeJson(obj, bloco, nome);
    RegistrosDeJson(obj, bloco, nome);
    // A missing "recno", or one that is not a whole number, becomes -1, the same as the default of
    // TBlocoSalvo.
    bloco.NumeroRegistro = obj.value(QStringLiteral("recno")).toInt(-1);
    blocos.push_back(std::move(bloco));
  }
  return blocos;
}

QJsonObject ResolverFotos(const QJsonObject& Json, const QString& Pasta) {
  if (!Json.value(QStringLiteral("datasets")).isArray()) return Json;  // DeJson says what is wrong
  QJsonArray datasets = Json.value(QStringLiteral("datasets")).toArray();
  // The loop variables refer to elements of the array, but toObject and toArray give copies. Each
  // changed level must therefore be stored back into the one above it, from valores up to
  // resolvido, or the new address is lost.
  for (auto&& d : datasets) {
    QJsonObject dataset = d.toObject();
    const std::vector<qsizetype> posicoes = PosicoesDaFoto(dataset);
    if (posicoes.empty()) continue;
    QJsonArray registros = dataset.value(QStringLiteral("records")).toArray();
    for (auto&& r : registros) {
      QJsonArray valores = r.toArray();
      for (const qsizetype i : posicoes)
        if (i < valores.size() && valores[i].isString() && EhCaminhoLocal(valores[i].toString()))
          valores[i] = UrlDoArquivo(valores[i].toString(), Pasta);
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

std::vector<TBlocoSalvo> LerJson(const QByteArray& Texto, const QString& Pasta) {
  QJsonParseError erro;
  const QJsonDocument doc = QJsonDocument::fromJson(Texto, &erro);
  if (erro.error != QJsonParseError::NoError)
    throw std::runtime_error(QStringLiteral("JSON inválido na %1: %2")
                                 .arg(PosicaoNoTexto(Texto, erro.offset), DescreverErroJson(erro.error))
                                 .toStdString());
  if (!doc.isObject()) throw std::runtime_error("o JSON não é um objeto {...}");
  // Portraits are resolved while they are still JSON text; after DeJson they are payload bytes,
  // and a relative path would have been saved as given.
  return DeJson(ResolverFotos(doc.object(), Pasta));
}
