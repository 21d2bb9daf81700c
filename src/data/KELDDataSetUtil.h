// One field value in the saved-sheet format: a presence byte (0 for null, anything else
// present), then a payload chosen by the field's type tag (the variant type code of its data
// type): 2, 18 two bytes; 3, 4 four; 5, 6, 7, 20 eight; 11 two (0 or all bits set); 16, 17 one;
// 256 and 8192 a string; any other tag no payload. Blob fields always write their content as a
// string.
#pragma once

#include "data/KELDStreamUtils.h"
#include "platform/core/Variant.h"
#include "platform/db/Fields.h"

constexpr std::uint8_t kValorAusente = 0;
constexpr std::uint8_t kValorPresente = 1;  // what the writer puts; a reader takes any nonzero byte

// A field's stored value (null or of the variant type Tipo of its data type, as the record
// store keeps it) in the field's tag. Texts and integers go straight from the value.
void EscreverValorCampo(TEscritorStream& Escritor, const Variant& Valor, std::uint16_t Tipo);
// A blob field's value: its content as a string, or null without one.
void EscreverBlob(TEscritorStream& Escritor, const AnsiString* Conteudo);
// The payload of a present value with tag Tipo, as a value of the tag's type. A tag without
// payload reads as empty, which clears the field it is assigned to.
Variant LerPayload(TLeitorStream& Leitor, std::uint16_t Tipo);
// The payload's bytes as saved (a string's without its length).
AnsiString LerPayloadBruto(TLeitorStream& Leitor, std::uint16_t Tipo);
void PularPayload(TLeitorStream& Leitor, std::uint16_t Tipo);
// The tag saved for a field: its data type's variant code, except that blob kinds without a
// code of their own (tag 13) are saved as blobs (256), so that their string payload reads back.
std::uint16_t TipoGravado(const TField* Field);
// The fixed payload size of a tag; -1 for strings.
int TamanhoPayload(std::uint16_t Tipo);
