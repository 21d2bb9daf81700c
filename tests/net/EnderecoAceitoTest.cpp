// The addresses a transfer fetches, the same on every platform.
#include "platform/net/KELDTransferenciaURL.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct TCasoAceito {
  const char16_t* Texto;
  TEsquemaURL Esquema;
  const char16_t* Caminho;  // file addresses: the local path
};

TEST(EnderecoAceito, AcceptsTheFetchedSchemesAndLocalPathsOfThisMachine) {
  const TCasoAceito casos[] = {
      {u"http://127.0.0.1:8080/retrato.png", TEsquemaURL::HTTP, u""},
      {u"  HTTPS://Exemplo.com.br/a%20b.png?x=1#y \t", TEsquemaURL::HTTPS, u""},
      {u"ftp://ana:senha@exemplo/retratos/a.jpg", TEsquemaURL::FTP, u""},
      {u"http://[::1]:80/a.png", TEsquemaURL::HTTP, u""},
      {u"http://exemplo:/a.png", TEsquemaURL::HTTP, u""},
      {u"http://exemplo/com espaço/ção.png", TEsquemaURL::HTTP, u""},
      {u"file:///home/ana/retrato%20novo.png", TEsquemaURL::Arquivo, u"/home/ana/retrato novo.png"},
      {u"FILE://LocalHost/tmp/a.png", TEsquemaURL::Arquivo, u"/tmp/a.png"},
      {u"file:/tmp/a.png?v=2#f", TEsquemaURL::Arquivo, u"/tmp/a.png"},
      {u"file:///tmp/%C3%A7%c3%a3o.png", TEsquemaURL::Arquivo, u"/tmp/ção.png"},
      {u"file:///tmp/100%zz%4.png", TEsquemaURL::Arquivo, u"/tmp/100%zz%4.png"},
      {u"/home/ana/retrato.png", TEsquemaURL::Arquivo, u"/home/ana/retrato.png"},
      {u" /tmp/100% #1?.png ", TEsquemaURL::Arquivo, u"/tmp/100% #1?.png"},
  };
  for (const TCasoAceito& caso : casos) {
    const String texto(caso.Texto);
    SCOPED_TRACE(texto.ToUtf8());
    const std::optional<TEnderecoURL> endereco = EnderecoAceito(texto);
    ASSERT_TRUE(endereco);
    EXPECT_EQ(endereco->Esquema, caso.Esquema);
    EXPECT_EQ(endereco->Texto, texto.Trim());
    EXPECT_EQ(endereco->CaminhoLocal, String(caso.Caminho));
  }
}

TEST(EnderecoAceito, RefusesOtherSchemesMalformedAddressesAndOtherMachinesFiles) {
  const char16_t* const casos[] = {
      u"",
      u"   ",
      u"sem esquema",
      u"exemplo.com/a.png",
      u"gopher://127.0.0.1/x",
      u"javascript:alert(1)",
      u"mailto:ana@exemplo",
      u"1http://exemplo/a.png",
      u"ht tp://exemplo/a.png",
      u"http:exemplo/a.png",
      u"http://",
      u"http:///a.png",
      u"http://ana@/a.png",
      u"http://exemplo:porta/a.png",
      u"http://exemplo:65536/a.png",
      u"http://exemplo:000080808/a.png",
      u"http://exem plo/a.png",
      u"http://[::1/a.png",
      u"http://[::1]x/a.png",
      u"http://exemplo/a\nb.png",
      u"http://exemplo/a\rHost: outro",
      u"http://exemplo/a\x7f.png",
      u"file://outro-computador/retrato.png",
      u"file:retrato.png",
      u"file://",
      u"file:///tmp/a%00b.png",
      u"//servidor/compartilhado/a.png",
  };
  for (const char16_t* caso : casos) {
    SCOPED_TRACE(String(caso).ToUtf8());
    EXPECT_FALSE(EnderecoAceito(caso));
  }
}

// A file's address is plain ASCII whatever its name holds (it lives in the sheet's narrow
// strings), and names the same path again.
TEST(EnderecoDeArquivo, IsPlainASCIIAndNamesThePathAgain) {
  for (const char16_t* caminho : {u"/tmp/simples.png", u"/tmp/com espaço.png", u"/tmp/n.º 1 #2 ?x=y 100%.png",
                                  u"/tmp/日本.png", u"/tmp/retrato \U0001F600.png", u"/tmp/a=b;c,d&e+f@g:h.png"}) {
    SCOPED_TRACE(String(caminho).ToUtf8());
    const String endereco = EnderecoDeArquivo(caminho);
    EXPECT_TRUE(endereco.StartsWith(u"file:///")) << endereco;
    EXPECT_TRUE(std::all_of(endereco.begin(), endereco.end(), [](WideChar c) { return c > u' ' && c < 0x7F; }))
        << endereco;
    EXPECT_EQ(ArquivoDoEndereco(endereco), String(caminho));
  }
  EXPECT_EQ(EnderecoDeArquivo(u"/tmp/Aelin_1-a.b~/com espaço.png"),
            String(u"file:///tmp/Aelin_1-a.b~/com%20espa%C3%A7o.png"));
}

TEST(ArquivoDoEndereco, IsThePathOfAFileAddressOrOfAPlainPathOnly) {
  EXPECT_EQ(ArquivoDoEndereco(u"  /tmp/r.png"), String(u"/tmp/r.png"));
  EXPECT_EQ(ArquivoDoEndereco(u"file://localhost/tmp/r%20s.png"), String(u"/tmp/r s.png"));
  for (const char16_t* outro : {u"http://127.0.0.1/r.png", u"file://outra-maquina/r.png", u"r.png", u""})
    EXPECT_TRUE(ArquivoDoEndereco(outro).IsEmpty()) << String(outro);
}

}  // namespace
