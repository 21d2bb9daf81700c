/*
 * Exercises a store of downloaded files on a real file system, from the write that fills a copy to
 * the pruning that removes it. A copy passes through IniciarGravacao, Gravar and Concluir, after
 * which Consultar finds it by URL and Reservar holds on to its file. The fixture gives each test a
 * temporary root with the cache folder and, beside it, a folder the store must leave alone.
 * Helpers plant files, links, modes and dates there and read them back to compare. The last two
 * tests prepare the folder before constructing the store, because Persistente is checked as soon
 * as it exists.
 */
#include "platform/qt/net/KELDCacheURL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

// Pasta and Fora are public because the case functions below reach them through a const CacheURL&,
// which a test's derived class may not do with protected members; the static helpers can stay
// protected.
class CacheURL : public ::testing::Test {
public:
  // Only names the folder: nothing exists there until a store or CriarPasta makes it.
  QString Pasta() const { return FRaiz.path() + QStringLiteral("/cache/url"); }
  // A folder beside the cache, where its tricks point.
  QString Fora() const { return FRaiz.path() + QStringLiteral("/fora"); }

protected:
  // Stores Corpo as the copy of URL and answers its path.
  static QString Guardar(TKELDCacheURL& Cache, const QString& URL, const QByteArray& Corpo,
                         const QString& Extensao = QStringLiteral("png"), TKELDCacheURL::TValidadores Validadores = {}) {
    auto gravacao = Cache.IniciarGravacao(URL, Extensao);
    EXPECT_TRUE(gravacao && gravacao->Gravar(Corpo.constData(), Corpo.size()));
    // Until this call the bytes are no copy of the URL; Validadores are kept beside the body for
    // Consultar to return.
    return Cache.Concluir(*gravacao, Validadores);
  }

  // A missing file and an empty one both read as empty, and a link is followed to its target.
  static QByteArray Ler(const QString& Caminho) {
    QFile arquivo(Caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
  }

  QStringList Temporarios() const { return QDir(Pasta() + QStringLiteral("/tmp")).entryList(QDir::Files); }

  // Writes a file, optionally dated HorasAtras hours ago.
  static void Plantar(const QString& Caminho, const QByteArray& Conteudo, int HorasAtras = 0) {
    QFile arquivo(Caminho);
    // An ASSERT in a helper leaves only the helper; the test that called it goes on, marked as
    // failed.
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly)) << Caminho.toStdString();
    arquivo.write(Conteudo);
    arquivo.close();
    if (HorasAtras > 0) {
      // The first entry leaves the access time alone and the second sets the modification time: 2
      // hours back is now minus 7200 seconds.
      const timespec tempos[2] = {{0, UTIME_OMIT}, {::time(nullptr) - HorasAtras * 3600, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Caminho).constData(), tempos, 0), 0);
    }
  }

  static void Ligar(const QString& Alvo, const QString& Link) {
    ASSERT_EQ(::symlink(QFile::encodeName(Alvo).constData(), QFile::encodeName(Link).constData()), 0);
  }

  static void CriarPasta(const QString& Caminho, mode_t Modo) {
    ASSERT_TRUE(QDir().mkpath(Caminho));
    // The mode is set separately because the umask filters what mkpath creates. Only the last
    // folder gets Modo; parents made on the way keep their default.
    ASSERT_EQ(::chmod(QFile::encodeName(Caminho).constData(), Modo), 0);
  }

  // Every file of a folder with its contents, to show that nothing in it changed.
  static std::map<QString, QByteArray> Conteudo(const QString& Pasta) {
    std::map<QString, QByteArray> arquivos;
    // Subfolders are not listed, so /tmp needs a snapshot of its own. Links to files are listed,
    // and Ler then reads their targets.
    for (const QString& nome : QDir(Pasta).entryList(QDir::Files | QDir::Hidden | QDir::System))
      arquivos[nome] = Ler(Pasta + u'/' + nome);
    return arquivos;
  }

  static mode_t Modo(const QString& Caminho) {
    // lstat describes a link itself, not its target, and st_mode includes the file type, so
    // comparing two results also shows a folder swapped for a link. A missing path gives 0.
    struct stat info {};
    return ::lstat(QFile::encodeName(Caminho).constData(), &info) == 0 ? info.st_mode : 0;
  }

  // Files a cache folder's tricks may reach: the user's, one that looks like a copy of the
  // store's own, and an old one named like a half-written copy.
  void PlantarFora() {
    CriarPasta(Fora(), 0755);
    Plantar(Fora() + QStringLiteral("/notas.txt"), "do usuário");
    Plantar(Fora() + u'/' + TKELDCacheURL::NomeBase(QStringLiteral("http://e/x")) + QStringLiteral(".png"), "parece");
    Plantar(Fora() + QStringLiteral("/abc123.parcial"), "antigo", 2);
    Plantar(Fora() + QStringLiteral("/sete.txt"), "mentira");  // as long as the copy it stands in for
  }

  QTemporaryDir FRaiz;
};

TEST_F(CacheURL, StoresACompleteCopyUnderAHashedNameInADirectoryPrivateToTheUser) {
  TKELDCacheURL cache(Pasta());
  const QFileDevice::Permissions permissoes = QFileInfo(Pasta()).permissions();
  EXPECT_TRUE(permissoes.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  // Any one of the six bits fails this, while the check above needs all three of the owner's;
  // together they ask for mode 0700.
  EXPECT_FALSE(permissoes & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));

  const QString url = QStringLiteral("http://exemplo/foto.png");
  const QString caminho = Guardar(cache, url, "PNGDATA", QStringLiteral("png"), {"\"v1\"", "Sat, 01 Jan 2000 00:00:00 GMT"});
  EXPECT_EQ(caminho, Pasta() + u'/' + TKELDCacheURL::NomeBase(url) + QStringLiteral(".png"));
  EXPECT_EQ(Ler(caminho), "PNGDATA");
  EXPECT_TRUE(Temporarios().isEmpty());

  const auto entrada = cache.Consultar(url);
  ASSERT_TRUE(entrada);
  EXPECT_EQ(entrada->Arquivo, caminho);
  EXPECT_EQ(entrada->Validadores.ETag, "\"v1\"");
  EXPECT_EQ(entrada->Validadores.UltimaModificacao, "Sat, 01 Jan 2000 00:00:00 GMT");
  EXPECT_FALSE(cache.Consultar(QStringLiteral("http://exemplo/outra.png")));
}

TEST_F(CacheURL, OnlyACopyThatWasConcludedAndIsWholeIsTrusted) {
  TKELDCacheURL cache(Pasta());
  const QString url = QStringLiteral("http://exemplo/a.jpg");
  {
    // The block ends without Concluir, so destroying gravacao is what must remove the temporary
    // file.
    auto gravacao = cache.IniciarGravacao(url, QStringLiteral("jpg"));
    ASSERT_TRUE(gravacao->Gravar("metade", 6));
  }  // a transfer that failed half way
  EXPECT_FALSE(cache.Consultar(url));
  EXPECT_TRUE(Temporarios().isEmpty());

  const QString caminho = Guardar(cache, url, "completo", QStringLiteral("jpg"));
  QFile corpo(caminho);
  // The body shrinks from the 8 bytes of "completo" to 4 while its record stays as it was, so the
  // two no longer agree.
  ASSERT_TRUE(corpo.open(QIODevice::WriteOnly | QIODevice::Truncate));  // damaged behind our back
  corpo.write("comp");
  corpo.close();
  EXPECT_FALSE(cache.Consultar(url));

  // Storing again mends the body, so that the next refusal can come only from the forged record.
  Guardar(cache, url, "completo", QStringLiteral("jpg"));
  QFile meta(Pasta() + u'/' + TKELDCacheURL::NomeBase(url) + QStringLiteral("-meta"));
  ASSERT_TRUE(meta.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The length 8 matches the real body, but the name leads out: from cache/url under the root,
  // ../../fora is the folder beside the cache.
  meta.write("arquivo=../../fora\ntamanho=8\n");
  meta.close();
  EXPECT_FALSE(cache.Consultar(url));
}

TEST_F(CacheURL, ValidatorsThatCouldSplitAHeaderAreNotKept) {
  TKELDCacheURL cache(Pasta());
  const QString url = QStringLiteral("http://exemplo/b.png");
  // The line break inside the ETag would start a second header if it were sent back to a server.
  // The whole value is dropped, not cut at the break, while the copy and its other validator
  // remain.
  Guardar(cache, url, "x", QStringLiteral("png"), {"\"a\"\r\nX-Injetado: 1", "ok"});
  const auto entrada = cache.Consultar(url);
  ASSERT_TRUE(entrada);
  EXPECT_TRUE(entrada->Validadores.ETag.isEmpty());
  EXPECT_EQ(entrada->Validadores.UltimaModificacao, "ok");
}

TEST_F(CacheURL, KeepsWithinItsBoundRemovingTheLeastRecentlyUsedUnreservedCopiesFirst) {
  // Two bodies take 600 of the 1000 bytes and fit with their records, so nothing is pruned before
  // the third.
  TKELDCacheURL cache(Pasta(), 1000);
  const QByteArray corpo(300, 'x');
  const QString a = QStringLiteral("http://e/a"), b = QStringLiteral("http://e/b"), c = QStringLiteral("http://e/c"),
                d = QStringLiteral("http://e/d");
  Guardar(cache, a, corpo);
  Guardar(cache, b, corpo);
  ASSERT_TRUE(cache.Consultar(a));  // a is now used more recently than b
  Guardar(cache, c, corpo);         // three copies and their records exceed 1000 bytes
  EXPECT_TRUE(cache.Consultar(a));
  EXPECT_FALSE(cache.Consultar(b));
  EXPECT_TRUE(cache.Consultar(c));

  const auto reserva = cache.Reservar(cache.Consultar(a)->Arquivo);  // a is the oldest use now
  // The fourth copy passes the bound again. c is neither reserved nor the newest, so it is the one
  // that makes room.
  Guardar(cache, d, corpo);
  EXPECT_TRUE(cache.Consultar(a)) << "a reserved copy stays";
  EXPECT_FALSE(cache.Consultar(c));
  EXPECT_TRUE(cache.Consultar(d));
}

TEST_F(CacheURL, ACopyOfAnotherTypeReplacesTheEarlierFile) {
  TKELDCacheURL cache(Pasta());
  const QString url = QStringLiteral("http://e/foto");
  const QString png = Guardar(cache, url, "png", QStringLiteral("png"));
  // The extension is part of the file name, so this copy does not overwrite the first; the store
  // has to remove the old file itself.
  const QString jpg = Guardar(cache, url, "jpeg", QStringLiteral("jpg"));
  EXPECT_NE(png, jpg);
  EXPECT_FALSE(QFile::exists(png));
  EXPECT_EQ(cache.Consultar(url)->Arquivo, jpg);
}

// One way of spoiling the cache folder: Preparar sets it up before the store is made, and SoRoot
// marks a case that needs chown.
struct TCasoPasta {
  const char* Nome;
  std::function<void(const CacheURL&)> Preparar;
  bool SoRoot = false;
};

// With write access to the cache folder another user could plant links and files in it: a folder
// that is not this user's alone, or whose temporary folder is not, is never used. The store then
// works without a cache, in a private folder of its own, and touches nothing of the folder's.
TEST_F(CacheURL, AFolderThatIsNotOursAloneIsLeftAloneAndTheStoreWorksWithoutACache) {
  const TCasoPasta casos[] = {
      {"the folder is a link",
       [](const CacheURL& t) {
         // Only the parent is made, leaving the folder's own name free for the link.
         CriarPasta(QFileInfo(t.Pasta()).path(), 0700);
         Ligar(t.Fora(), t.Pasta());
       }},
      {"the folder is writable by others", [](const CacheURL& t) { CriarPasta(t.Pasta(), 0777); }},
      {"the folder belongs to another user",
       [](const CacheURL& t) {
         CriarPasta(t.Pasta(), 0777);
         ASSERT_EQ(::chown(QFile::encodeName(t.Pasta()).constData(), 65534, 65534), 0);
       },
       true},
      {"the temporary folder is a link",
       [](const CacheURL& t) {
         // The cache folder itself is private here, so the refusal must come from the state of
         // /tmp alone.
         CriarPasta(t.Pasta(), 0700);
         Ligar(t.Fora(), t.Pasta() + QStringLiteral("/tmp"));
       }},
      {"the temporary folder is writable by others",
       [](const CacheURL& t) { CriarPasta(t.Pasta() + QStringLiteral("/tmp"), 0777); }},
  };
  for (const TCasoPasta& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    if (caso.SoRoot && ::geteuid() != 0) continue;  // only root can give a folder away
    // The cases share one fixture, so each starts by emptying the root. That removes the root too,
    // and QTemporaryDir does not make it again.
    QDir(FRaiz.path()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(FRaiz.path()));
    PlantarFora();
    caso.Preparar(*this);
    // Through a linked folder this file would land in Fora.
    if (!QFileInfo(Pasta()).isSymLink())
      Plantar(Pasta() + u'/' + TKELDCacheURL::NomeBase(QStringLiteral("http://e/y")), "plantado");
    // Taken after all planting and before the store exists, so any later difference is the store's
    // doing.
    const auto fora = Conteudo(Fora()), pasta = Conteudo(Pasta());
    const mode_t modoFora = Modo(Fora()), modoPasta = Modo(Pasta());

    QString privada;
    {
      // The inner scope destroys the store before the check that its private folder has gone.
      TKELDCacheURL cache(Pasta(), 1000);
      EXPECT_FALSE(cache.Persistente());
      privada = cache.Diretorio();
      EXPECT_FALSE(privada.startsWith(FRaiz.path()));
      EXPECT_EQ(Modo(privada) & 0777, 0700u);
      for (int i = 0; i < 5; ++i) {
        const QString url = QStringLiteral("http://e/%1").arg(i);
        auto gravacao = cache.IniciarGravacao(url, QStringLiteral("png"));
        ASSERT_TRUE(gravacao && gravacao->Gravar("0123456789", 10));
        const QString arquivo = cache.Concluir(*gravacao, {});
        ASSERT_TRUE(arquivo.startsWith(privada + u'/'));
        {
          // Without a persistent cache the reservation is what keeps the file; it ends with this
          // block, and the next check expects the file gone.
          const auto reserva = cache.Reservar(arquivo);
          EXPECT_EQ(Ler(arquivo), "0123456789") << "a download is still handed over whole";
        }
        EXPECT_FALSE(QFile::exists(arquivo)) << "and removed once nobody holds it";
        EXPECT_FALSE(cache.Consultar(url));
      }
    }
    EXPECT_FALSE(QFileInfo::exists(privada)) << "the private folder goes with the store";
    EXPECT_EQ(Conteudo(Fora()), fora);
    EXPECT_EQ(Conteudo(Pasta()), pasta);
    EXPECT_EQ(Modo(Fora()), modoFora);
    EXPECT_EQ(Modo(Pasta()), modoPasta);
  }
}

// In a folder that is ours alone, a link or a stranger's file may still appear (another program
// of ours, a restored backup): the store reads nothing through a link, writes nothing through
// one, and prunes or removes only files under names it makes itself.
TEST_F(CacheURL, NothingIsOpenedThroughALinkAndOnlyTheStoresOwnFilesArePrunedOrRemoved) {
  PlantarFora();
  CriarPasta(Pasta() + QStringLiteral("/tmp"), 0700);
  const QString a = QStringLiteral("http://e/a");
  const QString baseA = TKELDCacheURL::NomeBase(a);
  // These four names come close to the store's own without matching: a plain name, a wrong
  // character after the 63rd, a suffix other than -meta, and .parcial not at the end. All are two
  // hours old, so being recent cannot be what spares them.
  Plantar(Pasta() + QStringLiteral("/notas.txt"), "do usuário", 2);
  Plantar(Pasta() + u'/' + baseA.left(63) + QStringLiteral("g.png"), "quase um nome nosso", 2);
  Plantar(Pasta() + u'/' + baseA + QStringLiteral("-extra"), "nome nosso e algo mais", 2);
  Plantar(Pasta() + QStringLiteral("/tmp/lista.parcial.txt"), "do usuário", 2);
  Ligar(Fora() + QStringLiteral("/notas.txt"),
        Pasta() + u'/' + TKELDCacheURL::NomeBase(QStringLiteral("http://e/ligado")) + QStringLiteral(".png"));
  // The linked name is in this snapshot too, with the text of notas.txt, so the final comparison
  // also requires that link to survive pruning.
  const auto estranhos = Conteudo(Pasta()), estranhosTmp = Conteudo(Pasta() + QStringLiteral("/tmp"));
  const auto fora = Conteudo(Fora());

  TKELDCacheURL cache(Pasta(), 1000);
  ASSERT_TRUE(cache.Persistente());
  EXPECT_FALSE(cache.Consultar(QStringLiteral("http://e/ligado"))) << "a linked body is not a copy";

  const QString corpoA = Guardar(cache, a, "primeira");
  const QString metaA = Pasta() + u'/' + baseA + QStringLiteral("-meta");
  ASSERT_TRUE(QFile::remove(metaA));
  // The body stays valid and its record becomes a link, so only the refusal to follow links is
  // tested.
  Ligar(Fora() + QStringLiteral("/notas.txt"), metaA);
  EXPECT_FALSE(cache.Consultar(a)) << "a linked record is not read";
  EXPECT_EQ(Guardar(cache, a, "segunda"), corpoA);
  EXPECT_FALSE(QFileInfo(metaA).isSymLink()) << "the link itself is replaced";
  ASSERT_TRUE(cache.Consultar(a));
  EXPECT_EQ(Ler(cache.Consultar(a)->Arquivo), "segunda");

  ASSERT_TRUE(QFile::remove(corpoA));
  // "mentira" and "segunda" both have 7 bytes, so the recorded length still fits and only the link
  // gives the body away.
  Ligar(Fora() + QStringLiteral("/sete.txt"), corpoA);
  EXPECT_FALSE(cache.Consultar(a)) << "a body replaced by a link is not a copy";

  // Twenty bodies of 300 bytes make 6000 against a bound of 1000, so pruning runs repeatedly among
  // the planted files.
  for (int i = 0; i < 20; ++i) Guardar(cache, QStringLiteral("http://e/%1").arg(i), QByteArray(300, 'x'));
  TKELDCacheURL relida(Pasta(), 1);  // reads the folder afresh and prunes at the next copy
  Guardar(relida, QStringLiteral("http://e/ultima"), "x");
  for (const auto& [nome, conteudo] : estranhos) EXPECT_EQ(Ler(Pasta() + u'/' + nome), conteudo) << nome.toStdString();
  for (const auto& [nome, conteudo] : estranhosTmp)
    EXPECT_EQ(Ler(Pasta() + QStringLiteral("/tmp/") + nome), conteudo) << nome.toStdString();
  // Covers everything outside at once, including the old .parcial file and the targets of the
  // links.
  EXPECT_EQ(Conteudo(Fora()), fora);
}

}  // namespace
