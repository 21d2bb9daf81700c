/*
 * Converts single field values to and from their tagged saved form. Writing puts the presence byte
 * and the payload; for reading, the caller takes the presence byte itself and then calls one of
 * the payload functions with the same tag. The writing switch, the reading switch and
 * TamanhoPayload must agree on each tag's width, because a difference would shift everything read
 * after that value.
 */
#include "data/KELDDataSetUtil.h"

#include "data/KELDBaseDataSet.h"
#include "data/KELDStreamUtils.h"
#include "platform/db/Fields.h"

namespace {

void EscreverPayload(TEscritorStream& e, const Variant& v, std::uint16_t tipo) {
  switch (tipo) {
    case varSmallint: e.Escrever(static_cast<std::int16_t>(v.ComoTipo(varSmallint).ParaInteger())); break;
    case varWord: e.Escrever(static_cast<std::uint16_t>(v.ComoTipo(varWord).ParaInteger())); break;
    case varInteger: e.Escrever(v.ParaInteger()); break;
    case varSingle: e.Escrever(static_cast<float>(v.ComoTipo(varSingle).ParaDouble())); break;
    case varDouble: e.Escrever(v.ParaDouble()); break;
    case varCurrency: e.Escrever(v.ParaCurrency().Valor); break;
    case varDate: e.Escrever(v.ParaDateTime().Valor); break;
    // Written as a full 16-bit word, 0xFFFF for true; LerPayload takes any nonzero word as true.
    case varBoolean: e.Escrever(static_cast<std::uint16_t>(v.ParaBoolean() ? 0xFFFF : 0)); break;
    case varShortInt: e.Escrever(static_cast<std::int8_t>(v.ComoTipo(varShortInt).ParaInteger())); break;
    case varByte: e.Escrever(static_cast<std::uint8_t>(v.ComoTipo(varByte).ParaInteger())); break;
    case varInt64: e.Escrever(v.ParaInt64()); break;
    case varString:
    case varArray: e.EscreverString(v.ParaAnsiString()); break;
    default: break;
  }
}

}  // namespace

std::uint16_t TipoGravado(const TField* Field) {
  const TVarType tipo = TipoVariantDoCampo(Field->DataType());
  // With varUnknown kept, TamanhoPayload would give 0, and a reader would take the first byte of
  // the blob's length for the next value's presence byte.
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
    // A tag without a payload still has its presence byte, so a present value of such a tag takes
    // one byte in all.
    default: return 0;
  }
}

void EscreverValorCampo(TEscritorStream& Escritor, const Variant& Valor, std::uint16_t Tipo) {
  if (Valor.IsClear()) {
    Escritor.EscreverByte(kValorAusente);
    return;
  }
  // Conteudo yields null when the value holds another type, which then falls through to the
  // conversion below. A varSmallint 7 goes that way and takes three bytes: presence 1, then the 7
  // in two.
  if (const AnsiString* texto = Tipo == varString ? Valor.Conteudo<AnsiString>() : nullptr) {
    Escritor.EscreverByte(kValorPresente);
    Escritor.EscreverString(texto->Data(), texto->Length());
    return;
  }
  if (const std::int32_t* inteiro = Tipo == varInteger ? Valor.Conteudo<std::int32_t>() : nullptr) {
    Escritor.EscreverByte(kValorPresente);
    Escritor.EscreverInteiro(*inteiro);
    return;
  }
  // Converted before the presence byte is written, so a value that fails writes nothing.
  const Variant convertido =
      TamanhoPayload(Tipo) == 0 ? Valor : ConverterVariant(Valor, Tipo == varArray ? varString : Tipo);
  Escritor.EscreverByte(kValorPresente);
  EscreverPayload(Escritor, convertido, Tipo);
}

void EscreverBlob(TEscritorStream& Escritor, const AnsiString* Conteudo) {
  // No content and empty content stay distinct: a null pointer writes a lone 0, an empty string
  // writes 1 and a zero length.
  if (!Conteudo) {
    Escritor.EscreverByte(kValorAusente);
    return;
  }
  Escritor.EscreverByte(kValorPresente);
  Escritor.EscreverString(Conteudo->Data(), Conteudo->Length());
}

Variant LerPayload(TLeitorStream& l, std::uint16_t Tipo) {
  switch (Tipo) {
    case varSmallint: return Variant(l.Ler<std::int16_t>());
    case varWord: return Variant(l.Ler<std::uint16_t>());
    case varInteger: return Variant(l.Ler<std::int32_t>());
    case varSingle: return Variant(l.Ler<float>());
    case varDouble: return Variant(l.Ler<double>());
    case varCurrency: return Variant(Currency{l.Ler<std::int64_t>()});
    case varDate: return Variant(TDateTime{l.Ler<double>()});
    case varBoolean: return Variant(l.Ler<std::uint16_t>() != 0);
    case varShortInt: return Variant(l.Ler<std::int8_t>());
    case varByte: return Variant(l.Ler<std::uint8_t>());
    case varInt64: return Variant(l.Ler<std::int64_t>());
    case varString:
    case varArray: return Variant(l.LerAnsiString());
    // Consumes nothing and gives an empty variant, not Null.
    default: return Variant();
  }
}

AnsiString LerPayloadBruto(TLeitorStream& Leitor, std::uint16_t Tipo) {
  const int tamanho = TamanhoPayload(Tipo);
  // The length prefix is consumed but not returned, so whoever writes these bytes back must add it
  // again for string tags, as EscreverValorBruto does.
  if (tamanho < 0) return Leitor.LerString();
  AnsiString payload;
  payload.SetLength(tamanho);
  Leitor.LerBytes(payload.Data(), tamanho);
  return payload;
}

void PularPayload(TLeitorStream& Leitor, std::uint16_t Tipo) {
  const int tamanho = TamanhoPayload(Tipo);
  // For a string, LerTamanhoString first consumes the length and its result is the distance to
  // skip: a five-byte text skips 5 after its length. Tags without a payload skip 0.
  Leitor.Pular(tamanho < 0 ? Leitor.LerTamanhoString() : tamanho);
}
