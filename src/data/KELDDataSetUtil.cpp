#include "data/KELDDataSetUtil.h"

#include "data/KELDBaseDataSet.h"
#include "data/KELDStreamUtils.h"
#include "platform/db/Fields.h"

namespace {

template <class T>
void Escrever(IKELDStream* Stream, T valor) {
  EscreverBytes(Stream, &valor, sizeof(valor));
}

template <class T>
T Ler(IKELDStream* Stream) {
  T valor{};
  LerBytes(Stream, &valor, sizeof(valor));
  return valor;
}

void EscreverPayload(IKELDStream* Stream, const Variant& v, std::uint16_t tipo) {
  switch (tipo) {
    case varSmallint: Escrever(Stream, static_cast<std::int16_t>(v.ComoTipo(varSmallint).ParaInteger())); break;
    case varWord: Escrever(Stream, static_cast<std::uint16_t>(v.ComoTipo(varWord).ParaInteger())); break;
    case varInteger: Escrever(Stream, v.ParaInteger()); break;
    case varSingle: Escrever(Stream, static_cast<float>(v.ComoTipo(varSingle).ParaDouble())); break;
    case varDouble: Escrever(Stream, v.ParaDouble()); break;
    case varCurrency: Escrever(Stream, v.ParaCurrency().Valor); break;
    case varDate: Escrever(Stream, v.ParaDateTime().Valor); break;
    case varBoolean: Escrever(Stream, static_cast<std::uint16_t>(v.ParaBoolean() ? 0xFFFF : 0)); break;
    case varShortInt: Escrever(Stream, static_cast<std::int8_t>(v.ComoTipo(varShortInt).ParaInteger())); break;
    case varByte: Escrever(Stream, static_cast<std::uint8_t>(v.ComoTipo(varByte).ParaInteger())); break;
    case varInt64: Escrever(Stream, v.ParaInt64()); break;
    case varString:
    case varArray: EscreverString(Stream, v.ParaAnsiString()); break;
    default: break;
  }
}

}  // namespace

std::uint16_t TipoGravado(const TField* Field) {
  const TVarType tipo = TipoVariantDoCampo(Field->DataType());
  return Field->IsBlob() && tipo == varUnknown ? varString : tipo;
}

int TamanhoPayload(std::uint16_t Tipo) {
  switch (Tipo) {
    case varSmallint:
    case varWord:
    case varBoolean: return 2;
    case varInteger:
    case varSingle: return 4;
    case varDouble:
    case varCurrency:
    case varDate:
    case varInt64: return 8;
    case varShortInt:
    case varByte: return 1;
    case varString:
    case varArray: return -1;
    default: return 0;
  }
}

void EscreverValorCampo(IKELDStream* Stream, TField* Field) {
  // The value is read before the presence byte is written, so a failure writes nothing.
  if (auto* blob = dynamic_cast<TBlobField*>(Field)) {
    if (blob->IsNull()) {
      EscreverByte(Stream, 0);
      return;
    }
    const QByteArray conteudo = blob->AsBytes();
    EscreverByte(Stream, 1);
    EscreverString(Stream, conteudo);
    return;
  }
  const Variant valor = Field->AsVariant();
  if (valor.IsClear()) {
    EscreverByte(Stream, 0);
    return;
  }
  const std::uint16_t tipo = TipoVariantDoCampo(Field->DataType());
  const Variant convertido = TamanhoPayload(tipo) == 0 ? valor : ConverterVariant(valor, tipo == varArray ? varString : tipo);
  EscreverByte(Stream, 1);
  EscreverPayload(Stream, convertido, tipo);
}

Variant LerValorCampo(IKELDStream* Stream, std::uint16_t Tipo) {
  if (LerByte(Stream) == 0) return Variant::Null();
  switch (Tipo) {
    case varSmallint: return Variant(Ler<std::int16_t>(Stream));
    case varWord: return Variant(Ler<std::uint16_t>(Stream));
    case varInteger: return Variant(Ler<std::int32_t>(Stream));
    case varSingle: return Variant(Ler<float>(Stream));
    case varDouble: return Variant(Ler<double>(Stream));
    case varCurrency: return Variant(Currency{Ler<std::int64_t>(Stream)});
    case varDate: return Variant(TDateTime{Ler<double>(Stream)});
    case varBoolean: return Variant(Ler<std::uint16_t>(Stream) != 0);
    case varShortInt: return Variant(Ler<std::int8_t>(Stream));
    case varByte: return Variant(Ler<std::uint8_t>(Stream));
    case varInt64: return Variant(Ler<std::int64_t>(Stream));
    case varString:
    case varArray: return Variant(LerString(Stream));
    default: return Variant();
  }
}
