// What a person is told of a failed transfer: a server's status under its protocol's name, and
// words for every other kind of failure.
#include "platform/net/KELDTransferenciaURL.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(DescreverFalha, NamesTheServersStatusUnderItsProtocolAndGivesWordsForEveryOtherFailure) {
  struct TCaso {
    TFalhaTransferencia Falha;
    long Codigo;
    TEsquemaURL Esquema;
    const char16_t* Esperado;
  };
  const TCaso casos[] = {
      {TFalhaTransferencia::Servidor, 404, TEsquemaURL::HTTP, u"HTTP 404"},
      {TFalhaTransferencia::Servidor, 500, TEsquemaURL::HTTPS, u"HTTP 500"},
      {TFalhaTransferencia::Servidor, 550, TEsquemaURL::FTP, u"FTP 550"},
      {TFalhaTransferencia::Servidor, 0, TEsquemaURL::HTTPS, u"erro do servidor"},
      {TFalhaTransferencia::Recusada, 0, TEsquemaURL::HTTP, u"conexão recusada"},
      {TFalhaTransferencia::Endereco, 0, TEsquemaURL::HTTP, u"endereço inválido"},
      {TFalhaTransferencia::Nenhuma, 200, TEsquemaURL::HTTP, u""},
  };
  for (const TCaso& caso : casos)
    EXPECT_EQ(DescreverFalha(caso.Falha, caso.Codigo, caso.Esquema), String(caso.Esperado));

  std::set<String> textos;
  for (int k = int(TFalhaTransferencia::Endereco); k <= int(TFalhaTransferencia::Indisponivel); ++k) {
    const String texto = DescreverFalha(TFalhaTransferencia(k), 0, TEsquemaURL::HTTP);
    EXPECT_FALSE(texto.IsEmpty()) << "kind " << k;
    textos.insert(texto);
  }
  EXPECT_EQ(textos.size(), std::size_t(int(TFalhaTransferencia::Indisponivel))) << "two kinds told alike";
}

}  // namespace
