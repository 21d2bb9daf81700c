// gerar-fundos: paints the view's three background pictures from its layout.
//   gerar-fundos [LAYOUT.ui [DIRECTORY]]
// Without arguments it reads src/sheet/TfrmTeste.ui and rewrites src/sheet/fundos/pagina1..3.tif
// and, at twice the resolution, pagina1..3@2x.tif.
#include "DisposicaoFundo.h"
#include "LegendasFundo.h"
#include "LeitorLayout.h"
#include "PintorFundo.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <exception>

namespace {

// Returns the process exit code for a directory that cannot be created; the other failures arrive
// as exceptions, which main reports. The layout is read first, so an unreadable one leaves no new
// directory behind.
int GerarFundos(const QString& layoutUi, const QString& diretorio) {
  const TLayout layout = LerLayout(layoutUi);
  if (!QDir().mkpath(diretorio)) {
    std::fprintf(stderr, "gerar-fundos: cannot create %s\n", qPrintable(diretorio));
    return 1;
  }
  for (int pagina = 0; pagina < layout.Paginas.size(); ++pagina) {
    const auto& decoracao = DecoracaoDaPagina(pagina);
    // Computed once per page and used for both scales, so the two pictures agree box for box.
    const TDisposicaoFundo disposicao = DisporFundo(layout, pagina, decoracao);
    for (const int escala : {1, 2}) {
      const QString caminho = QDir(diretorio).filePath(NomeDoFundo(pagina, escala));
      SalvarFundoTiff(PintarFundo(disposicao, decoracao, escala), caminho);
      std::printf("%s\n", qPrintable(caminho));
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt chooses its platform plugin while the application object is being constructed, so this must
  // come first. A platform already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() > 2 || args.contains(QStringLiteral("--help"))) {
    std::fprintf(stderr, "usage: gerar-fundos [LAYOUT.ui [DIRECTORY]]\n");
    return 2;
  }
  // value() falls back to the default when the argument is absent, so none, one or two arguments
  // all work.
  const QString layoutUi = args.value(0, QStringLiteral(KELD_SOURCE_DIR "/src/sheet/TfrmTeste.ui"));
  const QString diretorio = args.value(1, QStringLiteral(KELD_SOURCE_DIR "/src/sheet/fundos"));
  try {
    return GerarFundos(layoutUi, diretorio);
  } catch (const std::exception& erro) {
    std::fprintf(stderr, "gerar-fundos: %s\n", erro.what());
    return 1;
  }
}
