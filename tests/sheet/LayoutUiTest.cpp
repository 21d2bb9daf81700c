// The view's layout as Qt Designer and uic read it (src/sheet/TfrmTeste.ui): the module's own
// classes are promoted from the headers that declare them.
#include "LeitorLayout.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(TfrmTesteUi, PromotesTheModulesOwnClassesFromTheirHeaders) {
  const TLayout layout = LerLayout(QStringLiteral(KELD_SOURCE_DIR "/src/sheet/TfrmTeste.ui"));
  const QHash<QString, QString> esperados = {{"TDBEdit", "platform/gui/DBCtrls.h"},
                                             {"TDBMemo", "platform/gui/DBCtrls.h"},
                                             {"TKDBBolinhaNumerica", "controls/KELDDBControls.h"},
                                             {"TKDBBolinhaBooleana", "controls/KELDDBControls.h"},
                                             {"TKDBUrlImage", "controls/KELDDBControls.h"},
                                             {"TPageControl", "platform/gui/ComCtrls.h"},
                                             {"TImage", "platform/gui/ExtCtrls.h"}};
  EXPECT_EQ(layout.Cabecalhos, esperados);
  for (const QString& cabecalho : layout.Cabecalhos)
    EXPECT_TRUE(QFile::exists(QStringLiteral(KELD_SOURCE_DIR "/src/") + cabecalho)) << cabecalho.toStdString();
}

}  // namespace
