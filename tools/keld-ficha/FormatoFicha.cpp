#include "FormatoFicha.h"

#include "HostStreams.h"
#include "data/KELDDataSetUtil.h"
#include "data/KELDStreamUtils.h"
#include "platform/core/Variant.h"
#include "platform/core/Windows1252.h"

#include <QJsonArray>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

TValorSalvo LerValor(IKELDStream* s, std::uint16_t tag) {
  TValorSalvo valor;
  valor.Presenca = LerByte(s);
  if (valor.Presenca == 0) return valor;
  const int tamanho = TamanhoPayload(tag);
  if (tamanho < 0) {
    valor.Payload = LerString(s);
  } else if (tamanho > 0) {
    valor.Payload = QByteArray(tamanho, '\0');
    LerBytes(s, valor.Payload.data(), tamanho);
  }
  return valor;
}

TBlocoSalvo LerBloco(IKELDStream* s) {
  TBlocoSalvo bloco;
  bloco.Nome = LerString(s);
  try {
    std::int64_t posicao = s->GetPosition();
    const std::int32_t campos = LerInteiro(s);
    VerificarContagem(s, posicao, campos, 6, "campos");
    for (std::int32_t i = 0; i < campos; ++i) {
      QByteArray nome = LerString(s);
      bloco.Campos.emplace_back(std::move(nome), LerWord(s));
    }
    posicao = s->GetPosition();
    const std::int32_t registros = LerInteiro(s);
    VerificarRegistros(s, posicao, registros, static_cast<std::int64_t>(bloco.Campos.size()));
    for (std::int32_t r = 0; r < registros; ++r) {
      std::vector<TValorSalvo> registro;
      for (const auto& [nome, tag] : bloco.Campos) {
        try {
          registro.push_back(LerValor(s, tag));
        } catch (const EFichaDanificada& e) {
          throw e.NoCampo(DeAnsi(nome));
        }
      }
      bloco.Registros.push_back(std::move(registro));
    }
    bloco.NumeroRegistro = LerInteiro(s);
  } catch (const EFichaDanificada& e) {
    throw e.NoBloco(DeAnsi(bloco.Nome));
  }
  return bloco;
}

QString Hex(const QByteArray& b) {
  return QString::fromLatin1(b.toHex());
}

template <class T>
T Valor(const QByteArray& payload) {
  T v{};
  std::memcpy(&v, payload.constData(), sizeof(T));
  return v;
}

template <class T>
QByteArray Bytes(T v) {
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
    case varInt64: return QString::number(Valor<std::int64_t>(p));
    case varCurrency: return CurrToStr(Currency{Valor<std::int64_t>(p)});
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
      return b == 0 || b == 0xFFFF ? QJsonValue(b != 0) : QJsonValue(QJsonValue::Undefined);
    }
    case varString:
    case varArray: return DeAnsi(p);
    default: return QJsonObject();  // present, no payload
  }
}

// The payload bytes of a typed JSON value.
QByteArray PayloadDe(std::uint16_t tag, const QJsonValue& v) {
  const auto inteiro = [&](qint64 minimo, qint64 maximo) {
    if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()) || v.toDouble() < minimo || v.toDouble() > maximo)
      throw std::runtime_error("an integer value is out of range for its tag");
    return static_cast<qint64>(v.toDouble());
  };
  switch (tag) {
    case varSmallint: return Bytes(static_cast<std::int16_t>(inteiro(INT16_MIN, INT16_MAX)));
    case varWord: return Bytes(static_cast<std::uint16_t>(inteiro(0, UINT16_MAX)));
    case varInteger: return Bytes(static_cast<std::int32_t>(inteiro(INT32_MIN, INT32_MAX)));
    case varShortInt: return Bytes(static_cast<std::int8_t>(inteiro(INT8_MIN, INT8_MAX)));
    case varByte: return Bytes(static_cast<std::uint8_t>(inteiro(0, UINT8_MAX)));
    case varInt64: return Bytes(StrToInt64(v.toString()));
    case varCurrency: return Bytes(Variant(v.toString()).ParaCurrency().Valor);
    case varSingle: return Bytes(static_cast<float>(v.toDouble()));
    case varDouble:
    case varDate: return Bytes(v.toDouble());
    case varBoolean: return Bytes(static_cast<std::uint16_t>(v.toBool() ? 0xFFFF : 0));
    case varString:
    case varArray: return ParaAnsi(v.toString());
    default: return QByteArray();
  }
}

QJsonValue ValorParaJson(std::uint16_t tag, const TValorSalvo& valor) {
  if (valor.Presenca == 0) return QJsonValue::Null;
  const QJsonValue tipado = Tipado(tag, valor.Payload);
  if (valor.Presenca == 1 && !tipado.isUndefined() && PayloadDe(tag, tipado) == valor.Payload) return tipado;
  return QJsonObject{{QStringLiteral("presence"), valor.Presenca}, {QStringLiteral("bytes"), Hex(valor.Payload)}};
}

TValorSalvo ValorDeJson(std::uint16_t tag, const QJsonValue& v) {
  TValorSalvo valor;
  if (v.isNull()) return valor;
  const QJsonObject objeto = v.toObject();
  if (v.isObject() && objeto.contains(QStringLiteral("bytes"))) {
    valor.Presenca = static_cast<std::uint8_t>(objeto.value(QStringLiteral("presence")).toInt(1));
    valor.Payload = QByteArray::fromHex(objeto.value(QStringLiteral("bytes")).toString().toLatin1());
  } else {
    valor.Presenca = 1;
    valor.Payload = PayloadDe(tag, v);
  }
  const int tamanho = TamanhoPayload(tag);
  if (valor.Presenca == 0 || (tamanho >= 0 && valor.Payload.size() != tamanho))
    throw std::runtime_error("a value's bytes do not fit its tag");
  return valor;
}

}  // namespace

std::vector<TBlocoSalvo> LerFicha(const QByteArray& Bytes) {
  auto stream = TRef<THostMemoryStream>::Emprestado(
      new THostMemoryStream(std::vector<unsigned char>(Bytes.begin(), Bytes.end())));
  std::vector<TBlocoSalvo> blocos;
  while (BytesRestantes(stream.get()) > 0) blocos.push_back(LerBloco(stream.get()));
  return blocos;
}

QByteArray EscreverFicha(const std::vector<TBlocoSalvo>& Blocos) {
  auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  IKELDStream* s = stream.get();
  for (const TBlocoSalvo& bloco : Blocos) {
    EscreverString(s, bloco.Nome);
    EscreverInteiro(s, static_cast<std::int32_t>(bloco.Campos.size()));
    for (const auto& [nome, tag] : bloco.Campos) {
      EscreverString(s, nome);
      EscreverWord(s, tag);
    }
    EscreverInteiro(s, static_cast<std::int32_t>(bloco.Registros.size()));
    for (const auto& registro : bloco.Registros) {
      for (std::size_t i = 0; i < registro.size(); ++i) {
        EscreverByte(s, registro[i].Presenca);
        if (registro[i].Presenca == 0) continue;
        if (TamanhoPayload(bloco.Campos[i].second) < 0)
          EscreverString(s, registro[i].Payload);
        else
          EscreverBytes(s, registro[i].Payload.constData(), static_cast<std::int32_t>(registro[i].Payload.size()));
      }
    }
    EscreverInteiro(s, bloco.NumeroRegistro);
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
    QJsonArray registros;
    for (const auto& registro : bloco.Registros) {
      QJsonArray valores;
      for (std::size_t i = 0; i < registro.size(); ++i) valores.append(ValorParaJson(bloco.Campos[i].second, registro[i]));
      registros.append(valores);
    }
    datasets.append(QJsonObject{{QStringLiteral("name"), DeAnsi(bloco.Nome)},
                                {QStringLiteral("fields"), campos},
                                {QStringLiteral("records"), registros},
                                {QStringLiteral("recno"), bloco.NumeroRegistro}});
  }
  return QJsonObject{{QStringLiteral("datasets"), datasets}};
}

std::vector<TBlocoSalvo> DeJson(const QJsonObject& Json) {
  if (!Json.value(QStringLiteral("datasets")).isArray()) throw std::runtime_error("no \"datasets\" array");
  std::vector<TBlocoSalvo> blocos;
  for (const QJsonValue& d : Json.value(QStringLiteral("datasets")).toArray()) {
    const QJsonObject obj = d.toObject();
    TBlocoSalvo bloco;
    bloco.Nome = ParaAnsi(obj.value(QStringLiteral("name")).toString());
    for (const QJsonValue& c : obj.value(QStringLiteral("fields")).toArray()) {
      const int tag = c.toObject().value(QStringLiteral("tag")).toInt(-1);
      if (tag < 0 || tag > 0xFFFF) throw std::runtime_error("a field has no valid \"tag\"");
      bloco.Campos.emplace_back(ParaAnsi(c.toObject().value(QStringLiteral("name")).toString()),
                                static_cast<std::uint16_t>(tag));
    }
    for (const QJsonValue& r : obj.value(QStringLiteral("records")).toArray()) {
      const QJsonArray valores = r.toArray();
      if (static_cast<std::size_t>(valores.size()) != bloco.Campos.size())
        throw std::runtime_error("a record does not have one value per field");
      std::vector<TValorSalvo> registro;
      for (qsizetype i = 0; i < valores.size(); ++i)
        registro.push_back(ValorDeJson(bloco.Campos[static_cast<std::size_t>(i)].second, valores[i]));
      bloco.Registros.push_back(std::move(registro));
    }
    bloco.NumeroRegistro = obj.value(QStringLiteral("recno")).toInt(-1);
    blocos.push_back(std::move(bloco));
  }
  return blocos;
}
