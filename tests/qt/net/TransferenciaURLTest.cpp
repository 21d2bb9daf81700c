/*
 * Runs whole transfers against an HTTP server on the local machine, and against local files, and
 * checks what a listener hears, which failure is reported and what remains in the store. Executar
 * drives the listener: a start, progress, the finished file and an end, with the file step missing
 * when the transfer fails. The recording listener turns those calls into a list that tests compare
 * directly. The fixture shares one TKELDCacheURL among the transfers of a test, so earlier
 * downloads affect later ones; tests either use a new path for each case or rely on that. The last
 * test goes through CriarTransferenciaURL, which needs IniciarTransferenciasURL first.
 */
#include "common/ImpressaoQt.h"
#include "common/ServidorHTTPLocal.h"
#include "platform/qt/net/KELDTransferenciaURLQt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

// Keeps what a transfer reports, in order, for comparison afterwards. Abortar is the one way a
// test answers back.
struct TOuvinteGravador : IKELDOuvinteTransferencia {
  void InicioTransferencia() override { Eventos << QStringLiteral("inicio"); }
  // Calling an empty std::function throws, so it is tested first; without one the transfer is not
  // aborted.
  bool AbortarTransferencia() override { return Abortar && Abortar(); }
  void ProgressoTransferencia(std::int64_t Posicao, std::int64_t Maximo) override {
    // Consecutive reports become a single entry, because how many arrive depends on how the bytes
    // are split on the way. Progressos keeps every one of them.
    if (Eventos.isEmpty() || Eventos.last() != u"progresso") Eventos << QStringLiteral("progresso");
    Progressos.emplace_back(Posicao, Maximo);
  }
  void ArquivoTransferencia(const String& Arquivo) override {
    Eventos << QStringLiteral("arquivo");
    this->Arquivo = Arquivo;
    QFile f(Arquivo);
    // Read during the call, which shows that the file is complete before the end is announced, and
    // keeps its contents even if a later download of the same URL replaces it.
    if (f.open(QIODevice::ReadOnly)) Conteudo = f.readAll();
  }
  void FimTransferencia() override { Eventos << QStringLiteral("fim"); }

  QStringList Eventos;
  std::vector<std::pair<qint64, qint64>> Progressos;
  QString Arquivo;
  QByteArray Conteudo;
  std::function<bool()> Abortar;
};

// Each test gets its own folder, store, transfer and server, so no copy passes from one test to
// another.
class TransferenciaURL : public ::testing::Test {
protected:
  TransferenciaURL() : FCache(FPasta.path() + QStringLiteral("/cache")) {}

  bool Baixar(const QString& URL, TOuvinteGravador& Ouvinte, TPedidoURL Pedido = {}) {
    // The URL in Pedido is overwritten here, which is why callers that give credentials leave its
    // first field empty.
    Pedido.URL = URL;
    return FTransferencia.Executar(Pedido, Ouvinte);
  }

  static TRespostaTeste Corpo(const QByteArray& Dados) {
    TRespostaTeste r;
    r.Corpo = Dados;
    return r;
  }

  // The order of these members matters: FCache takes its path from FPasta, and FTransferencia is
  // built from FCache and FLimites. Destruction runs backwards, so the folder goes last.
  QTemporaryDir FPasta;
  TKELDCacheURL FCache;
  TLimitesTransferencia FLimites;
  TKELDTransferenciaURLQt FTransferencia{FCache, FLimites};
  TServidorHTTPLocal FServidor;
};

// TamanhoConhecido says whether the listener should hear the body's length as the maximum, or 0
// because the server gave none.
struct TCasoSucesso {
  const char* Nome;
  std::function<void(TRespostaTeste&)> Ajustar;
  bool TamanhoConhecido;
};

TEST_F(TransferenciaURL, DeliversTheWholeBodyInAStoredFileBeforeTheEnd) {
  // Two different halves, 80000 bytes in all, so that a lost or swapped half would show in the
  // comparison.
  const QByteArray corpo = QByteArray(40000, 'a') + QByteArray(40000, 'b');
  const TCasoSucesso casos[] = {
      {"declared length", [](TRespostaTeste&) {}, true},
      {"no declared length", [](TRespostaTeste& r) { r.DeclararTamanho = false; }, false},
      {"chunked", [](TRespostaTeste& r) { r.Fragmentado = true; }, false},
      {"slow small pieces", [](TRespostaTeste& r) { r.TamanhoPedaco = 8000; r.Pausa = 10ms; }, true},
  };
  int n = 0;
  for (const TCasoSucesso& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TRespostaTeste resposta = Corpo(corpo);
    caso.Ajustar(resposta);
    // A new path for each case, so that no case can be answered from the copy stored by the one
    // before.
    const QByteArray caminho = "/caso" + QByteArray::number(++n) + ".png";
    FServidor.Definir(caminho, resposta);
    TOuvinteGravador ouvinte;
    ASSERT_TRUE(Baixar(FServidor.URL(QString::fromLatin1(caminho)), ouvinte));
    // The same events in the same order, whichever way the length was given or the body was split.
    EXPECT_EQ(ouvinte.Eventos, (QStringList{"inicio", "progresso", "arquivo", "fim"}));
    EXPECT_EQ(ouvinte.Conteudo, corpo);
    EXPECT_TRUE(ouvinte.Arquivo.endsWith(u".png"));
    ASSERT_FALSE(ouvinte.Progressos.empty());
    // The last report must reach the full 80000 bytes even when the maximum was unknown.
    EXPECT_EQ(ouvinte.Progressos.back().first, corpo.size());
    for (const auto& [posicao, maximo] : ouvinte.Progressos) EXPECT_EQ(maximo, caso.TamanhoConhecido ? corpo.size() : 0);
  }
}

TEST_F(TransferenciaURL, NamesTheFileAfterAnImageTypeTheServerGivesOrElseAfterTheURL) {
  TRespostaTeste jpeg = Corpo("jpeg");
  // The parameter after the semicolon must not hide the type, and the type wins over the .php of
  // the path: the file ends in .jpg.
  jpeg.TipoConteudo = "image/jpeg; charset=binary";
  FServidor.Definir("/foto.php", jpeg);
  FServidor.Definir("/retrato.BMP", Corpo("bmp"));
  TOuvinteGravador primeiro, segundo;
  ASSERT_TRUE(Baixar(FServidor.URL(QStringLiteral("/foto.php?id=3")), primeiro));
  // With no image type set by the test, the ending comes from the URL, in lower case: .BMP gives
  // .bmp.
  ASSERT_TRUE(Baixar(FServidor.URL(QStringLiteral("/retrato.BMP")), segundo));
  EXPECT_TRUE(primeiro.Arquivo.endsWith(u".jpg"));
  EXPECT_TRUE(segundo.Arquivo.endsWith(u".bmp"));
}

TEST_F(TransferenciaURL, FollowsRedirectsToHttpOnlyAndAtMostTen) {
  FServidor.Definir("/alvo.png", Corpo("alvo"));
  TRespostaTeste redirecionar;
  redirecionar.Status = 302;
  // A relative target, to be resolved against the address that was asked for.
  redirecionar.Local = "/alvo.png";
  FServidor.Definir("/ir", redirecionar);
  TServidorHTTPLocal desligado;  // a closed port on 127.0.0.1: nothing else is ever contacted
  desligado.Parar();
  // Nobody listens on this port, so an attempt to connect would be a different failure from
  // Endereco, which shows that the scheme was refused beforehand.
  redirecionar.Local = "ftp://127.0.0.1:" + QByteArray::number(desligado.Porta()) + "/x.png";
  FServidor.Definir("/para-ftp", redirecionar);
  redirecionar.Local = "/circulo";
  FServidor.Definir("/circulo", redirecionar);

  TOuvinteGravador seguido, ftp, circulo;
  ASSERT_TRUE(Baixar(FServidor.URL(QStringLiteral("/ir")), seguido));
  EXPECT_EQ(seguido.Conteudo, "alvo");
  EXPECT_FALSE(Baixar(FServidor.URL(QStringLiteral("/para-ftp")), ftp));
  EXPECT_EQ(FTransferencia.Falha(), TFalhaTransferencia::Endereco) << "refused, not tried";
  EXPECT_FALSE(Baixar(FServidor.URL(QStringLiteral("/circulo")), circulo));
  // The first request plus ten redirects make 11; the redirect in the eleventh answer is not
  // followed.
  EXPECT_EQ(FServidor.PedidosPara("/circulo"), 11);
}

// What one bad address should lead to. An address refused outright leaves the listener with no
// events at all, while one that was tried gives a start and an end.
struct TCasoFalha {
  const char* Nome;
  TFalhaTransferencia Falha;
  bool Iniciou;  // the address was accepted and a transfer began
};

TEST_F(TransferenciaURL, FailuresEndWithoutAFileAndStoreNothing) {
  TRespostaTeste truncado = Corpo(QByteArray(5000, 'x'));
  // The server stops after 1000 of 5000 bytes, so the transfer must notice the shortfall instead
  // of storing a short file.
  truncado.CortarEm = 1000;
  FServidor.Definir("/truncado", truncado);
  TRespostaTeste erro = Corpo("falhou");
  erro.Status = 500;
  FServidor.Definir("/erro", erro);
  TServidorHTTPLocal desligado;
  // The address is taken while the server still has its port; stopping it then leaves a port that
  // refuses connections.
  const QString fechado = desligado.URL(QStringLiteral("/x"));
  desligado.Parar();

  const std::pair<QString, TCasoFalha> casos[] = {
      {FServidor.URL(QStringLiteral("/inexistente")), {"404", TFalhaTransferencia::Servidor, true}},
      {FServidor.URL(QStringLiteral("/erro")), {"500", TFalhaTransferencia::Servidor, true}},
      {FServidor.URL(QStringLiteral("/truncado")), {"truncated body", TFalhaTransferencia::Incompleta, true}},
      {fechado, {"nobody listening", TFalhaTransferencia::Recusada, true}},
      {QStringLiteral("gopher://127.0.0.1/x"), {"unknown scheme", TFalhaTransferencia::Endereco, false}},
      {QStringLiteral("sem esquema"), {"no scheme", TFalhaTransferencia::Endereco, false}},
  };
  for (const auto& [url, caso] : casos) {
    SCOPED_TRACE(caso.Nome);
    TOuvinteGravador ouvinte;
    EXPECT_FALSE(Baixar(url, ouvinte));
    EXPECT_EQ(FTransferencia.Falha(), caso.Falha);
    ouvinte.Eventos.removeAll(QStringLiteral("progresso"));  // the truncated body had some
    EXPECT_EQ(ouvinte.Eventos, caso.Iniciou ? QStringList({"inicio", "fim"}) : QStringList());
    // Looked up in the fully encoded form, in which "sem esquema" becomes sem%20esquema.
    EXPECT_FALSE(FCache.Consultar(QUrl(url).toString(QUrl::FullyEncoded)));
  }
  // Checked once after all the cases, so a temporary file left by any of them would still be here.
  EXPECT_TRUE(QDir(FCache.Diretorio() + QStringLiteral("/tmp")).entryList(QDir::Files).isEmpty());
}

TEST_F(TransferenciaURL, OffersCredentialsOnlyWhenThereIsAUserNameAndTheServerAsks) {
  TRespostaTeste protegido = Corpo("segredo");
  protegido.UsuarioSenha = "ana:abc123";
  FServidor.Definir("/protegido", protegido);
  const QString url = FServidor.URL(QStringLiteral("/protegido"));

  TOuvinteGravador semUsuario, senhaErrada, certo;
  // The fields are URL, user name and password. A password without a name must not be offered, so
  // the 401 stands as the final answer.
  EXPECT_FALSE(Baixar(url, semUsuario, {{}, {}, QStringLiteral("abc123")}));
  EXPECT_EQ(FTransferencia.CodigoResposta(), 401);
  // Checked before any request with a user name is made, since Pedidos also holds the later ones.
  for (const TPedidoRecebido& p : FServidor.Pedidos()) EXPECT_FALSE(p.Cabecalhos.contains("authorization"));

  EXPECT_FALSE(Baixar(url, senhaErrada, {{}, QStringLiteral("ana"), QStringLiteral("errada")}));
  ASSERT_TRUE(Baixar(url, certo, {{}, QStringLiteral("ana"), QStringLiteral("abc123")}));
  EXPECT_EQ(certo.Conteudo, "segredo");
  const auto pedidos = FServidor.Pedidos();
  // Guards the index size() - 2 below.
  ASSERT_GE(pedidos.size(), 2u);
  // The last two requests belong to the successful download: one without credentials, which the
  // server turns down, and one that answers it.
  EXPECT_FALSE(pedidos[pedidos.size() - 2].Cabecalhos.contains("authorization")) << "asked first";
  EXPECT_TRUE(pedidos.back().Cabecalhos.contains("authorization"));
}

TEST_F(TransferenciaURL, StopsWhenTheListenerAsksAndWhenNoByteArrivesForTooLong) {
  TRespostaTeste parado = Corpo(QByteArray(100000, 'p'));
  parado.TamanhoPedaco = 100;
  parado.NuncaTerminar = true;
  FServidor.Definir("/parado", parado);
  const QString url = FServidor.URL(QStringLiteral("/parado"));

  TOuvinteGravador abortado;
  // Asks to stop as soon as the first progress has been heard, so the transfer is known to be
  // under way when it is aborted.
  abortado.Abortar = [&] { return !abortado.Progressos.empty(); };
  EXPECT_FALSE(Baixar(url, abortado));
  EXPECT_EQ(FTransferencia.Falha(), TFalhaTransferencia::Abortada);
  // An aborted transfer still announces its end, but hands over no file.
  EXPECT_EQ(abortado.Eventos, (QStringList{"inicio", "progresso", "fim"}));

  FLimites.SemDados = 1s;
  // A second transfer made after the limit was lowered to one second; with no Abortar set, only
  // the limits can end it.
  TKELDTransferenciaURLQt impaciente(FCache, FLimites);
  TOuvinteGravador esperou;
  EXPECT_FALSE(impaciente.Executar({url, {}, {}}, esperou));
  EXPECT_EQ(impaciente.Falha(), TFalhaTransferencia::Parada);
}

TEST_F(TransferenciaURL, RevalidatesAStoredCopyAndServesItWhenTheServerIsGone) {
  for (const bool porETag : {true, false}) {
    SCOPED_TRACE(porETag ? "ETag" : "Last-Modified");
    const QByteArray caminho = porETag ? "/etag.png" : "/data.png";
    // The conditional below selects which of the two fields is assigned, so each round tests one
    // validator by itself.
    TRespostaTeste resposta = Corpo("primeira");
    (porETag ? resposta.ETag : resposta.UltimaModificacao) = porETag ? "\"v1\"" : "Sat, 01 Jan 2000 00:00:00 GMT";
    FServidor.Definir(caminho, resposta);
    const QString url = FServidor.URL(QString::fromLatin1(caminho));

    TOuvinteGravador primeira, revalidada, mudada;
    ASSERT_TRUE(Baixar(url, primeira));
    // The server answers 304 without a body, so the contents must come from the stored copy, under
    // the same path.
    ASSERT_TRUE(Baixar(url, revalidada));
    EXPECT_EQ(revalidada.Arquivo, primeira.Arquivo);
    EXPECT_EQ(revalidada.Conteudo, "primeira");
    EXPECT_EQ(FTransferencia.CodigoResposta(), 304);

    // Body and validator change together; with the old validator the server could go on answering
    // that nothing had changed.
    resposta.Corpo = "segunda";
    (porETag ? resposta.ETag : resposta.UltimaModificacao) = porETag ? "\"v2\"" : "Sun, 02 Jan 2000 00:00:00 GMT";
    FServidor.Definir(caminho, resposta);
    ASSERT_TRUE(Baixar(url, mudada));
    EXPECT_EQ(mudada.Conteudo, "segunda");
  }
  const QString url = FServidor.URL(QStringLiteral("/etag.png"));
  // With the server stopped, a copy stored earlier is still delivered. No progress is reported
  // because no bytes arrive, and the contents are those of the last successful download.
  FServidor.Parar();
  TOuvinteGravador semRede;
  ASSERT_TRUE(Baixar(url, semRede));
  EXPECT_EQ(semRede.Conteudo, "segunda");
  EXPECT_EQ(semRede.Eventos, (QStringList{"inicio", "arquivo", "fim"}));
}

TEST_F(TransferenciaURL, FetchesLocalFilesByAddressOrByAPlainAbsolutePath) {
  QFile origem(FPasta.path() + QStringLiteral("/com espaço.png"));
  ASSERT_TRUE(origem.open(QIODevice::WriteOnly));
  origem.write("local");
  origem.close();
  TOuvinteGravador porEndereco, porCaminho;
  ASSERT_TRUE(Baixar(QUrl::fromLocalFile(origem.fileName()).toString(), porEndereco));
  // The leading spaces must be dropped before the text is recognised as an absolute path.
  ASSERT_TRUE(Baixar(QStringLiteral("  ") + origem.fileName(), porCaminho));
  for (const TOuvinteGravador* ouvinte : {&porEndereco, &porCaminho}) {
    // Local files go through the same sequence of events as downloads, and are copied into the
    // store as well.
    EXPECT_EQ(ouvinte->Eventos, (QStringList{"inicio", "progresso", "arquivo", "fim"}));
    EXPECT_EQ(ouvinte->Conteudo, "local");
    EXPECT_TRUE(ouvinte->Arquivo.endsWith(u".png"));
  }
  EXPECT_EQ(porCaminho.Arquivo, porEndereco.Arquivo) << "one stored copy for both spellings";
}

// A file's address, as EnderecoDeArquivo writes it (plain ASCII whatever the name holds: it
// lives in the sheet's narrow strings), names the same file for the transfer.
TEST_F(TransferenciaURL, TheAddressOfAFileNamesItAgain) {
  // The characters #, ? and % have meanings of their own in an address and would cut or alter the
  // name if left unescaped; the last name lies outside ASCII altogether.
  for (const char* nome : {"simples.png", "com espaço.png", "n.º 1 #2 ?x=y 100%.png", "日本.png"}) {
    SCOPED_TRACE(nome);
    const QString caminho = FPasta.filePath(QString::fromUtf8(nome));
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // Each file holds its own name, so reading the wrong file would show.
    arquivo.write(nome);
    arquivo.close();
    const QString endereco = EnderecoDeArquivo(caminho);
    // The round trip is checked on the text first, so a failure of the transfer below can be told
    // from a failure of the encoding.
    EXPECT_EQ(QString(ArquivoDoEndereco(endereco)), caminho);
    TOuvinteGravador ouvinte;
    ASSERT_TRUE(Baixar(endereco, ouvinte));
    EXPECT_EQ(ouvinte.Conteudo, QByteArray(nome));
  }
}

// Limits small enough for a test to reach each of them in a moment.
TLimitesTransferencia LimitesCurtos() {
  TLimitesTransferencia limites;
  // 256 * 1024 is 262144 bytes: more than the 64 KiB bodies the hostile cases start from, and less
  // than the 300 KiB of the oversized ones.
  limites.TamanhoMaximo = 256 * 1024;
  limites.SemDados = 2s;
  limites.JanelaVelocidade = 500ms;
  // With the window above, this asks for 2000 bytes every half second, or 4000 a second.
  limites.BytesPorJanela = 2000;
  // Longer than SemDados, so a silent server is given up for its silence before the deadline can
  // pass.
  limites.Prazo = 3s;
  return limites;
}

// Ajustar turns an ordinary answer into a hostile one, and Falha is the limit expected to stop it.
struct TCasoHostil {
  const char* Nome;
  std::function<void(TRespostaTeste&)> Ajustar;
  TFalhaTransferencia Falha;
};

TEST_F(TransferenciaURL, HostileServersAreGivenUpAndNothingOfTheirsIsStored) {
  const TLimitesTransferencia limites = LimitesCurtos();
  const TCasoHostil casos[] = {
      {"endless body", [](TRespostaTeste& r) { r.SemFim = true; }, TFalhaTransferencia::Excesso},
      {"endless chunked body", [](TRespostaTeste& r) { r.SemFim = r.Fragmentado = true; },
       TFalhaTransferencia::Excesso},
      {"endless error page",
       [](TRespostaTeste& r) {
         r.SemFim = true;
         // The reported failure is the excess, not the 404: the body of an error page counts
         // towards the maximum too.
         r.Status = 404;
       },
       TFalhaTransferencia::Excesso},
      {"announced above the maximum", [](TRespostaTeste& r) { r.Corpo = QByteArray(300 * 1024, 'g'); },
       TFalhaTransferencia::Excesso},
      {"unannounced above the maximum",
       [](TRespostaTeste& r) {
         r.Corpo = QByteArray(300 * 1024, 'g');
         // With no length announced, only counting the bytes as they arrive can reveal the excess.
         r.DeclararTamanho = false;
       },
       TFalhaTransferencia::Excesso},
      {"trickle",
       [](TRespostaTeste& r) {
         // One byte every 20 ms is about 25 in a 500 ms window, far below 2000, yet never silent
         // for the 2 seconds of SemDados.
         r.TamanhoPedaco = 1;
         r.Pausa = 20ms;
       },
       TFalhaTransferencia::Lenta},
      {"above the minimum speed, past the deadline",
       [](TRespostaTeste& r) {
         r.SemFim = true;
         // 2000 bytes every 250 ms is about 4000 a window, twice the minimum. In 3 seconds that
         // makes some 24000 bytes, far below the maximum, so only the deadline can end it.
         r.TamanhoPedaco = 2000;
         r.Pausa = 250ms;
       },
       TFalhaTransferencia::Lenta},
      {"silent", [](TRespostaTeste& r) { r.Portao = std::make_shared<TPortao>(); }, TFalhaTransferencia::Parada},
  };
  int n = 0;
  for (const TCasoHostil& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // This body is within the maximum, so what Ajustar changes is what brings on the failure.
    TRespostaTeste resposta = Corpo(QByteArray(64 * 1024, 'h'));
    caso.Ajustar(resposta);
    const QString caminho = QStringLiteral("/hostil%1.png").arg(++n);
    FServidor.Definir(caminho.toLatin1(), resposta);
    const QString url = FServidor.URL(caminho);
    TKELDTransferenciaURLQt transferencia(FCache, limites);
    TOuvinteGravador ouvinte;
    EXPECT_FALSE(transferencia.Executar({url, {}, {}}, ouvinte));
    EXPECT_EQ(transferencia.Falha(), caso.Falha);
    EXPECT_FALSE(ouvinte.Eventos.contains(u"arquivo"));
    // Even an endless body must not be reported past the maximum.
    for (const auto& [posicao, maximo] : ouvinte.Progressos) EXPECT_LE(posicao, limites.TamanhoMaximo);
    EXPECT_FALSE(FCache.Consultar(url));
    EXPECT_TRUE(QDir(FCache.Diretorio() + QStringLiteral("/tmp")).entryList(QDir::Files).isEmpty());
  }
}

TEST_F(TransferenciaURL, LocalFilesAreReadOnlyWhenRegularAndWithinTheMaximum) {
  const TLimitesTransferencia limites = LimitesCurtos();
  const QString fifo = FPasta.filePath(QStringLiteral("fila.png"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QFile grande(FPasta.filePath(QStringLiteral("grande.png")));
  // Resizing gives the file its length without writing its contents; one byte over the maximum is
  // enough for Excesso.
  ASSERT_TRUE(grande.open(QIODevice::WriteOnly) && grande.resize(limites.TamanhoMaximo + 1));
  grande.close();

  const std::pair<QString, TFalhaTransferencia> casos[] = {
      {QStringLiteral("file:///dev/zero"), TFalhaTransferencia::ArquivoLocal},
      {QStringLiteral("/dev/zero"), TFalhaTransferencia::ArquivoLocal},
      {QStringLiteral("/dev/null"), TFalhaTransferencia::ArquivoLocal},
      {fifo, TFalhaTransferencia::ArquivoLocal},  // would wait for a writer if opened blocking
      {FPasta.path(), TFalhaTransferencia::ArquivoLocal},
      {FPasta.filePath(QStringLiteral("inexistente.png")), TFalhaTransferencia::ArquivoLocal},
      {grande.fileName(), TFalhaTransferencia::Excesso},
      {QStringLiteral("file://outro-computador/retrato.png"), TFalhaTransferencia::Endereco},
  };
  for (const auto& [endereco, falha] : casos) {
    SCOPED_TRACE(endereco.toStdString());
    // The short limits matter here too: the maximum is the one the large file was sized against.
    TKELDTransferenciaURLQt transferencia(FCache, limites);
    TOuvinteGravador ouvinte;
    EXPECT_FALSE(transferencia.Executar({endereco, {}, {}}, ouvinte));
    EXPECT_EQ(transferencia.Falha(), falha);
    // An address naming another computer is refused before the start, while a file that cannot be
    // used is found out only once the transfer has begun.
    EXPECT_EQ(ouvinte.Eventos, falha == TFalhaTransferencia::Endereco ? QStringList() : QStringList({"inicio", "fim"}));
  }
  EXPECT_TRUE(QDir(FCache.Diretorio() + QStringLiteral("/tmp")).entryList(QDir::Files).isEmpty());
}

}  // namespace

namespace {

// The backend's factory: its transfers keep the limits they were made with and store in the
// user's cache folder, which each start-up finds afresh.
TEST(FabricaTransferencia, KeepsTheLimitsAndStoresInTheCacheFolderOfEachStartUp) {
  TServidorHTTPLocal servidor;
  TRespostaTeste resposta;
  resposta.Corpo = QByteArray(1000, 'r');
  servidor.Definir("/retrato.png", resposta);
  const QString url = servidor.URL(QStringLiteral("/retrato.png"));
  const QByteArray xdgAntes = qgetenv("XDG_CACHE_HOME");
  QTemporaryDir primeira, segunda;
  for (const QTemporaryDir* pasta : {&primeira, &segunda}) {
    // Set before the start-up call, which is when the cache folder is looked up; the second round
    // shows that the first folder is not remembered.
    qputenv("XDG_CACHE_HOME", pasta->path().toLocal8Bit());
    IniciarTransferenciasURL();
    TOuvinteGravador ouvinte;
    const std::unique_ptr<IKELDTransferenciaURL> transferencia = CriarTransferenciaURL();
    EXPECT_TRUE(transferencia->Executar({url, {}, {}}, ouvinte));
    EXPECT_TRUE(ouvinte.Arquivo.startsWith(pasta->path() + QStringLiteral("/MarwenGlade/downloads/")))
        << ouvinte.Arquivo.toStdString();
    EXPECT_EQ(ouvinte.Conteudo, resposta.Corpo);

    TLimitesTransferencia pequeno;
    // One byte less than the body of 1000. The transfer before it has already stored this URL, and
    // even so the answer is Excesso, not that copy.
    pequeno.TamanhoMaximo = 999;
    const std::unique_ptr<IKELDTransferenciaURL> limitada = CriarTransferenciaURL(pequeno);
    TOuvinteGravador recusado;
    EXPECT_FALSE(limitada->Executar({url, {}, {}}, recusado));
    EXPECT_EQ(limitada->Falha(), TFalhaTransferencia::Excesso);
    // Each round closes what it started, so the next start-up looks for the folder again.
    FinalizarTransferenciasURL();
  }
  qputenv("XDG_CACHE_HOME", xdgAntes);
  // Leaves the transfers started, as the environment's SetUp did, for the tests that may follow
  // and for its TearDown.
  IniciarTransferenciasURL();
}

}  // namespace
