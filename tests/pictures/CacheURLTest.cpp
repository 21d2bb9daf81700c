#include "platform/net/KELDCacheURL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CacheURL : public ::testing::Test {
protected:
  QString Pasta() const { return FRaiz.path() + QStringLiteral("/cache/url"); }

  // Stores Corpo as the copy of URL and answers its path.
  static QString Guardar(TKELDCacheURL& Cache, const QString& URL, const QByteArray& Corpo,
                         const QString& Extensao = QStringLiteral("png"), TKELDCacheURL::TValidadores Validadores = {}) {
    auto gravacao = Cache.IniciarGravacao(URL, Extensao);
    EXPECT_TRUE(gravacao && gravacao->Gravar(Corpo.constData(), Corpo.size()));
    return Cache.Concluir(*gravacao, Validadores);
  }

  static QByteArray Ler(const QString& Caminho) {
    QFile arquivo(Caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
  }

  QStringList Temporarios() const { return QDir(Pasta() + QStringLiteral("/tmp")).entryList(QDir::Files); }

  QTemporaryDir FRaiz;
};

TEST_F(CacheURL, StoresACompleteCopyUnderAHashedNameInADirectoryPrivateToTheUser) {
  TKELDCacheURL cache(Pasta());
  const QFileDevice::Permissions permissoes = QFileInfo(Pasta()).permissions();
  EXPECT_TRUE(permissoes.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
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
    auto gravacao = cache.IniciarGravacao(url, QStringLiteral("jpg"));
    ASSERT_TRUE(gravacao->Gravar("metade", 6));
  }  // a transfer that failed half way
  EXPECT_FALSE(cache.Consultar(url));
  EXPECT_TRUE(Temporarios().isEmpty());

  const QString caminho = Guardar(cache, url, "completo", QStringLiteral("jpg"));
  QFile corpo(caminho);
  ASSERT_TRUE(corpo.open(QIODevice::WriteOnly | QIODevice::Truncate));  // damaged behind our back
  corpo.write("comp");
  corpo.close();
  EXPECT_FALSE(cache.Consultar(url));

  Guardar(cache, url, "completo", QStringLiteral("jpg"));
  QFile meta(Pasta() + u'/' + TKELDCacheURL::NomeBase(url) + QStringLiteral("-meta"));
  ASSERT_TRUE(meta.open(QIODevice::WriteOnly | QIODevice::Truncate));
  meta.write("arquivo=../../fora\ntamanho=8\n");
  meta.close();
  EXPECT_FALSE(cache.Consultar(url));
}

TEST_F(CacheURL, ValidatorsThatCouldSplitAHeaderAreNotKept) {
  TKELDCacheURL cache(Pasta());
  const QString url = QStringLiteral("http://exemplo/b.png");
  Guardar(cache, url, "x", QStringLiteral("png"), {"\"a\"\r\nX-Injetado: 1", "ok"});
  const auto entrada = cache.Consultar(url);
  ASSERT_TRUE(entrada);
  EXPECT_TRUE(entrada->Validadores.ETag.isEmpty());
  EXPECT_EQ(entrada->Validadores.UltimaModificacao, "ok");
}

TEST_F(CacheURL, KeepsWithinItsBoundRemovingTheLeastRecentlyUsedUnreservedCopiesFirst) {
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
  Guardar(cache, d, corpo);
  EXPECT_TRUE(cache.Consultar(a)) << "a reserved copy stays";
  EXPECT_FALSE(cache.Consultar(c));
  EXPECT_TRUE(cache.Consultar(d));
}

TEST_F(CacheURL, ACopyOfAnotherTypeReplacesTheEarlierFile) {
  TKELDCacheURL cache(Pasta());
  const QString url = QStringLiteral("http://e/foto");
  const QString png = Guardar(cache, url, "png", QStringLiteral("png"));
  const QString jpg = Guardar(cache, url, "jpeg", QStringLiteral("jpg"));
  EXPECT_NE(png, jpg);
  EXPECT_FALSE(QFile::exists(png));
  EXPECT_EQ(cache.Consultar(url)->Arquivo, jpg);
}

}  // namespace
