// The transfer on URL monikers, against the loopback HTTP server that runs beside this program
// (KELD_SERVIDOR_TESTE), and on local files.
#include "platform/net/KELDTransferenciaURL.h"

#include "host/PastaTemporaria.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// What the listener heard, in order: "I" start, "P" progress, "A" the file, "F" end.
struct TOuvinteGravador : IKELDOuvinteTransferencia {
  void InicioTransferencia() override { Eventos += 'I'; }
  bool AbortarTransferencia() override { return AbortarNoProgresso && !Progressos.empty(); }
  void ProgressoTransferencia(std::int64_t Posicao, std::int64_t Maximo) override {
    // A run of progress calls leaves a single P, so "IPAF" holds however many blocks the body
    // comes in. Progressos still keeps each report.
    if (Eventos.empty() || Eventos.back() != 'P') Eventos += 'P';
    Progressos.push_back({Posicao, Maximo});
  }
  void ArquivoTransferencia(const String& AArquivo) override {
    Eventos += 'A';
    Arquivo = AArquivo;
    // Read during the call, so the bytes remain for the checks even after the file has been
    // deleted.
    Conteudo = Ler(AArquivo);
  }
  void FimTransferencia() override { Eventos += 'F'; }

  static std::string Ler(const String& Caminho) {
    // Binary mode keeps line-end bytes as they are. A file that cannot be opened reads as an empty
    // string.
    std::ifstream arquivo(reinterpret_cast<const wchar_t*>(Caminho.c_str()), std::ios::binary);
    return {std::istreambuf_iterator<char>(arquivo), {}};
  }

  bool AbortarNoProgresso = false;  // asks to stop once some of the body has come
  std::string Eventos;
  std::vector<std::pair<std::int64_t, std::int64_t>> Progressos;
  String Arquivo;
  std::string Conteudo;
};

String Servidor(const char16_t* Caminho) {
  const char* base = std::getenv("KELD_SERVIDOR_TESTE");
  // Without the variable the result is empty whatever the path, which is what SetUp tests for.
  return base ? String::FromUtf8(base) + Caminho : String();
}

std::string CorpoDoRetrato() {
  std::string corpo;
  // The 3000 bytes run through 0 to 255 eleven times and then up to 183. They include nulls and
  // line ends, so a body cut at a null or changed as text would not compare equal. The server must
  // send the same sequence.
  for (int i = 0; i < 3000; ++i) corpo += static_cast<char>(i % 256);
  return corpo;
}

String EnderecoLocal(const std::wstring& Caminho) {
  String endereco = u"file:///";
  for (const wchar_t c : Caminho) endereco += WideChar(c == L'\\' ? L'/' : c);
  return endereco;
}

// How the server's last slow answer went, once it has noticed a closed connection (at its next
// block, 50 ms on).
std::string EstadoDoLento() {
  // Up to 100 tries with 50 ms between them give the server about 5 seconds to notice. If it never
  // does, the last state is returned and the caller's comparison shows it.
  for (int tentativa = 0; tentativa < 100; ++tentativa) {
    TOuvinteGravador ouvinte;
    // Each try uses a new transfer and a new listener, so Conteudo holds one answer only.
    if (!CriarTransferenciaURL()->Executar({Servidor(u"/lento/estado"), {}, {}}, ouvinte)) return "<falhou>";
    if (ouvinte.Conteudo != "enviando") return ouvinte.Conteudo;
    Sleep(50);
  }
  return "enviando";
}

class TransferenciaWin32 : public testing::Test {
protected:
  void SetUp() override {
    // The skip leaves SetUp before the start call, yet TearDown still runs, so
    // FinalizarTransferenciasURL must accept a call with no start before it.
    if (Servidor(u"").IsEmpty()) GTEST_SKIP() << "no loopback server (KELD_SERVIDOR_TESTE)";
    IniciarTransferenciasURL();
  }
  void TearDown() override { FinalizarTransferenciasURL(); }

  // Built with the fixture, before SetUp starts the transfers, and destroyed after TearDown has
  // ended them unless the test resets it. Creating and destroying a transfer must therefore not
  // depend on being between those two calls.
  std::unique_ptr<IKELDTransferenciaURL> Transferencia = CriarTransferenciaURL();
  TOuvinteGravador Ouvinte;
};

TEST_F(TransferenciaWin32, SmallBodyArrivesWholeWithProgressAndStaysUntilTheTransferGoes) {
  ASSERT_TRUE(Transferencia->Executar({Servidor(u"/retrato.png"), {}, {}}, Ouvinte));
  EXPECT_EQ(Transferencia->Falha(), TFalhaTransferencia::Nenhuma);
  EXPECT_EQ(Transferencia->CodigoResposta(), 200);
  EXPECT_EQ(Ouvinte.Eventos, "IPAF");
  ASSERT_FALSE(Ouvinte.Progressos.empty());
  EXPECT_EQ(Ouvinte.Progressos.back().first, 3000);
  EXPECT_EQ(Ouvinte.Conteudo, CorpoDoRetrato());
  EXPECT_TRUE(Ouvinte.Arquivo.EndsWith(u".png"));
  // The file is still on disk after Executar has returned; the transfer object owns it, and the
  // reset below deletes it.
  EXPECT_EQ(TOuvinteGravador::Ler(Ouvinte.Arquivo), CorpoDoRetrato());
  Transferencia.reset();
  EXPECT_EQ(GetFileAttributesW(reinterpret_cast<const wchar_t*>(Ouvinte.Arquivo.c_str())), INVALID_FILE_ATTRIBUTES);
}

TEST_F(TransferenciaWin32, NotFoundEndsAsServerFailureWithItsCodeAndNoFile) {
  EXPECT_FALSE(Transferencia->Executar({Servidor(u"/ausente"), {}, {}}, Ouvinte));
  EXPECT_EQ(Transferencia->Falha(), TFalhaTransferencia::Servidor);
  EXPECT_EQ(Transferencia->CodigoResposta(), 404);
  // The body of an error answer is not reported: neither progress nor a file comes between start
  // and end.
  EXPECT_EQ(Ouvinte.Eventos, "IF");
}

TEST_F(TransferenciaWin32, ListenerAbortStopsASlowTransfer) {
  Ouvinte.AbortarNoProgresso = true;
  EXPECT_FALSE(Transferencia->Executar({Servidor(u"/lento"), {}, {}}, Ouvinte));
  EXPECT_EQ(Transferencia->Falha(), TFalhaTransferencia::Abortada);
  EXPECT_EQ(Ouvinte.Eventos.find('A'), std::string::npos);
  // An aborted transfer still tells the listener that it ended.
  EXPECT_EQ(Ouvinte.Eventos.back(), 'F');
  // The server sends for 10 s: the connection was closed under it, not read to its end.
  EXPECT_EQ(EstadoDoLento(), "interrompido");
}

TEST_F(TransferenciaWin32, BodyAnnouncedAboveTheMaximumFails) {
  TLimitesTransferencia limites;
  limites.TamanhoMaximo = 100000;
  // Limits are given at creation, so the fixture's transfer is replaced by one that stops at
  // 100,000 bytes.
  Transferencia = CriarTransferenciaURL(limites);
  EXPECT_FALSE(Transferencia->Executar({Servidor(u"/lento"), {}, {}}, Ouvinte));
  EXPECT_EQ(Transferencia->Falha(), TFalhaTransferencia::Excesso);
  EXPECT_EQ(Ouvinte.Eventos.find('A'), std::string::npos);
}

TEST_F(TransferenciaWin32, PortNobodyListensOnFailsAsNoConnection) {
  const char* fechado = std::getenv("KELD_SERVIDOR_FECHADO");
  // SetUp checks only the other variable, so this one is required here before it is used.
  ASSERT_NE(fechado, nullptr);
  EXPECT_FALSE(Transferencia->Executar({String::FromUtf8(fechado) + u"/retrato.png", {}, {}}, Ouvinte));
  // Windows tells a refusal apart; Wine does not, and says only that nothing came.
  EXPECT_TRUE(SemConexao(Transferencia->Falha())) << static_cast<int>(Transferencia->Falha());
  // No HTTP answer came, so there is no code to give and it stays 0.
  EXPECT_EQ(Transferencia->CodigoResposta(), 0);
  EXPECT_EQ(Ouvinte.Eventos, "IF");
}

TEST_F(TransferenciaWin32, RefusedAddressesFailBeforeAnythingIsReported) {
  // In turn: a scheme that is not accepted, a script, a relative name with no scheme, and an empty
  // address. One transfer object runs all four, each with a new listener.
  for (const char16_t* url : {u"gopher://127.0.0.1/retrato.png", u"javascript:alert(1)", u"retrato.png", u""}) {
    SCOPED_TRACE(String(url).ToUtf8());
    TOuvinteGravador ouvinte;
    EXPECT_FALSE(Transferencia->Executar({url, {}, {}}, ouvinte));
    EXPECT_EQ(Transferencia->Falha(), TFalhaTransferencia::Endereco);
    // Not even the start is reported, unlike a missing page or a closed port, which give "IF".
    EXPECT_EQ(ouvinte.Eventos, "");
  }
}

TEST_F(TransferenciaWin32, LocalFileIsCopiedAndOnlyARegularFileIsRead) {
  const TPastaTemporaria pasta;
  pasta.Escrever(L"retrato.png", CorpoDoRetrato());
  ASSERT_TRUE(Transferencia->Executar({EnderecoLocal(pasta.Caminho(L"retrato.png")), {}, {}}, Ouvinte));
  EXPECT_EQ(Ouvinte.Eventos, "IPAF");
  EXPECT_EQ(Ouvinte.Conteudo, CorpoDoRetrato());
  // The listener receives the path of a copy, so deleting the transfer's file leaves the user's
  // original alone.
  EXPECT_NE(Ouvinte.Arquivo, String(reinterpret_cast<const WideChar*>(pasta.Caminho(L"retrato.png").c_str())));

  // A missing file and a folder are both well-formed addresses, so they fail only after the start
  // has been reported.
  for (const std::wstring& caminho : {pasta.Caminho(L"ausente.png"), pasta.Pasta()}) {
    TOuvinteGravador ouvinte;
    EXPECT_FALSE(Transferencia->Executar({EnderecoLocal(caminho), {}, {}}, ouvinte));
    EXPECT_EQ(Transferencia->Falha(), TFalhaTransferencia::ArquivoLocal);
    EXPECT_EQ(ouvinte.Eventos, "IF");
  }
}

}  // namespace
