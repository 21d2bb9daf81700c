#include "HostAplicacao.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Installed for the scope only, so that the other tests keep Qt's English texts.
class TTraducaoInstalada {
public:
  explicit TTraducaoInstalada(QTranslator& traducao) : FTraducao(traducao) {
    QCoreApplication::installTranslator(&FTraducao);
  }
  ~TTraducaoInstalada() { QCoreApplication::removeTranslator(&FTraducao); }
  TTraducaoInstalada(const TTraducaoInstalada&) = delete;
  TTraducaoInstalada& operator=(const TTraducaoInstalada&) = delete;

private:
  QTranslator& FTraducao;
};

// On a Brazilian system the buttons of message boxes, the file dialogs and the edit boxes' context
// menus speak Portuguese; a language Qt has no texts for leaves them as they are.
TEST(HostAplicacaoTest, QtsOwnTextsFollowTheSystemsLanguage) {
  QTranslator portugues;
  ASSERT_TRUE(CarregarTraducaoDoQt(portugues, QLocale(QStringLiteral("pt_BR"))))
      << "Qt's translations are missing (scripts/install-deps installs qt6-translations-l10n)";
  {
    const TTraducaoInstalada instalada(portugues);
    const struct {
      const char* Contexto;
      const char* Ingles;
      const char* Portugues;
    } casos[] = {
        {"QPlatformTheme", "Save", "Salvar"},     {"QPlatformTheme", "Discard", "Descartar"},
        {"QPlatformTheme", "Cancel", "Cancelar"}, {"QWidgetTextControl", "&Undo", "&Desfazer"},
        {"QLineEdit", "&Paste", "C&olar"},        {"QFileDialog", "File &name:", "&Nome do arquivo:"},
    };
    for (const auto& caso : casos)
      EXPECT_EQ(QCoreApplication::translate(caso.Contexto, caso.Ingles).toStdString(), caso.Portugues) << caso.Contexto;
  }
  QTranslator zulu;
  EXPECT_FALSE(CarregarTraducaoDoQt(zulu, QLocale(QLocale::Zulu)));
}

}  // namespace
