#include "HostAplicacao.h"

#include "HostCaptura.h"
#include "HostAreaFicha.h"
#include "HostDialogos.h"
#include "HostJanela.h"
#include "HostSessao.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <X11/Xlib.h>
#include <cstdio>

namespace {

// Hands the application its error dialogs for the lifetime of the window that owns them.
class TDialogosDaAplicacao {
public:
  TDialogosDaAplicacao(THostAplicacao& app, THostDialogos& dialogos) : FApp(app) { FApp.SetDialogos(&dialogos); }
  ~TDialogosDaAplicacao() { FApp.SetDialogos(nullptr); }
  TDialogosDaAplicacao(const TDialogosDaAplicacao&) = delete;
  TDialogosDaAplicacao& operator=(const TDialogosDaAplicacao&) = delete;

private:
  THostAplicacao& FApp;
};

void Relatar(const QString& mensagem) {
  std::fprintf(stderr, "keld-host: %s\n", qUtf8Printable(mensagem));
}

// The window over the session's plug-ins; returns the exit code.
int ExecutarComSessao(THostAplicacao& app, THostSessao& sessao, const TOpcoesJanela& opcoes) {
  const bool captura = !opcoes.Captura.isEmpty();
  std::unique_ptr<THostDialogos> dialogos;
  if (captura)
    dialogos = std::make_unique<THostDialogosSilenciosos>();
  else
    dialogos = std::make_unique<THostDialogos>();
  THostDialogos& aviso = *dialogos;
  // The screenshot's window keeps its own size and leaves the user's recent files alone.
  THostJanela janela(sessao.Plugins(), std::move(dialogos), captura ? nullptr : THostPreferencias::DoUsuario());
  const TDialogosDaAplicacao guarda(app, aviso);

  if (!captura) {
    janela.show();  // a file that cannot be opened is told over the window, not before it
    for (const QString& arquivo : opcoes.Arquivos) janela.AbrirArquivo(arquivo);
    return app.exec();
  }
  const bool pronta = opcoes.Arquivos.isEmpty() ? janela.Novo() : janela.AbrirArquivo(opcoes.Arquivos.front());
  if (!pronta) return 1;
  janela.resize(TamanhoDeUmaPagina(janela));
  janela.show();

  std::function<QString()> mostrarPagina;
  if (opcoes.Pagina > 0) {
    mostrarPagina = [&janela, pagina = opcoes.Pagina] {
      THostAreaFicha* area = janela.AreaAtual();
      if (!area) return QStringLiteral("nenhuma ficha está aberta");
      // A view of one page has nothing to choose: the picture shows it as it opens.
      if (!TemPaginas(*area)) {
        Relatar(QStringLiteral("a visão não tem páginas para escolher; --page %1 foi ignorado").arg(pagina));
        return QString();
      }
      return MostrarPagina(*area, pagina);
    };
  }
  const QString erro = CapturarJanela(janela, opcoes.Captura, mostrarPagina);
  if (!erro.isEmpty()) {
    Relatar(erro);
    return 1;
  }
  std::printf("Gravado: %s\n", qUtf8Printable(opcoes.Captura));
  return 0;
}

}  // namespace

THostAplicacao::THostAplicacao(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("keld-host"));
  setOrganizationName(QStringLiteral("keld-host"));
  InstalarTraducaoDoQt();
}

void THostAplicacao::InstalarTraducaoDoQt() {
  if (CarregarTraducaoDoQt(FTraducaoDoQt, QLocale::system())) installTranslator(&FTraducaoDoQt);
}

// Debian ships Qt's translations apart (qt6-translations-l10n); without them, or for a language
// Qt has none for, Qt's texts stay in English and our own in Portuguese.
bool CarregarTraducaoDoQt(QTranslator& traducao, const QLocale& idioma) {
  const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  return traducao.load(idioma, QStringLiteral("qtbase"), QStringLiteral("_"), pasta);
}

bool THostAplicacao::notify(QObject* receptor, QEvent* evento) {
  try {
    return QApplication::notify(receptor, evento);
  } catch (...) {
    MostrarErroDeEvento(MensagemDaExcecaoAtual());
    return false;
  }
}

void THostAplicacao::MostrarErroDeEvento(const QString& mensagem) {
  if (!FDialogos || FErroPendente) {
    Relatar(mensagem);
    return;
  }
  FErroPendente = true;
  // Shown from the event loop: a modal box inside a paint or a key press would re-enter it.
  QMetaObject::invokeMethod(this, [this, mensagem] {
    if (FDialogos) FDialogos->MostrarErro(QStringLiteral("Erro no módulo"), mensagem);
    FErroPendente = false;
  }, Qt::QueuedConnection);
}

bool TemTela(QString& motivo) {
  const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
  if (!plataforma.isEmpty() && !plataforma.startsWith("xcb")) return true;  // the named platform answers for itself
  const QByteArray display = qgetenv("DISPLAY");
  if (display.isEmpty()) {
    motivo = QStringLiteral(
        "sem tela: a janela precisa de uma tela X (DISPLAY não está definida). Use --list para o modo console, "
        "rode sob xvfb-run ou defina QT_QPA_PLATFORM=offscreen");
    return false;
  }
  // Qt aborts the process when it cannot reach the display; ask first.
  Display* conexao = XOpenDisplay(nullptr);
  if (!conexao) {
    motivo = QStringLiteral("não foi possível abrir a tela X \"%1\"").arg(QString::fromLocal8Bit(display));
    return false;
  }
  XCloseDisplay(conexao);
  return true;
}

int ExecutarJanela(int& argc, char** argv, const TOpcoesJanela& opcoes) {
  QString motivo;
  if (!TemTela(motivo)) {
    Relatar(motivo);
    return 3;
  }
  THostAplicacao app(argc, argv);
  std::unique_ptr<THostSessao> sessao;
  try {
    sessao = std::make_unique<THostSessao>(opcoes.Modulo);
  } catch (...) {
    const QString mensagem = MensagemDaExcecaoAtual();
    Relatar(mensagem);
    if (opcoes.Captura.isEmpty()) QMessageBox::critical(nullptr, QStringLiteral("keld-host"), mensagem);
    return 1;
  }
  return ExecutarComSessao(app, *sessao, opcoes);
}
