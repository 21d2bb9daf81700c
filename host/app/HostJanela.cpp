#include "HostJanela.h"

#include "HostAreaFicha.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

namespace {

const QString NomeDoPrograma = QStringLiteral("keld-host");

QString NomeDoPlugin(IKELDPluginFicha* plugin) {
  return TextoDoModulo(plugin->GetNomePlugin());
}

QString RotuloDaAba(const THostFicha& ficha) {
  QString rotulo = ficha.Titulo();
  if (ficha.Alterada()) rotulo += QLatin1Char('*');
  if (ficha.SomenteLeitura()) rotulo += QStringLiteral(" [somente leitura]");
  return rotulo;
}

QString SugestaoDeArquivo(const THostFicha& ficha) {
  if (!ficha.Arquivo().isEmpty()) return ficha.Arquivo();
  return QDir::current().filePath(ficha.Titulo() + QStringLiteral(".ficha"));
}

}  // namespace

THostJanela::THostJanela(std::vector<TRef<IKELDPluginFicha>> plugins, std::unique_ptr<THostDialogos> dialogos,
                         QWidget* parent)
    : QMainWindow(parent), FPlugins(std::move(plugins)), FDialogos(std::move(dialogos)) {
  if (!FDialogos) FDialogos = std::make_unique<THostDialogos>();
  FDialogos->SetPai(this);
  setWindowTitle(NomeDoPrograma);

  FAbas = new QTabWidget;
  FAbas->setDocumentMode(true);
  FAbas->setTabsClosable(true);
  FAbas->setMovable(true);
  FAviso = new QLabel(FPlugins.empty() ? QStringLiteral("O módulo não registrou nenhum plug-in de ficha.")
                                       : QStringLiteral("Nenhuma ficha aberta.\nUse Arquivo > Novo ou Arquivo > Abrir..."));
  FAviso->setAlignment(Qt::AlignCenter);
  FCentro = new QStackedWidget;
  FCentro->addWidget(FAviso);
  FCentro->addWidget(FAbas);
  setCentralWidget(FCentro);

  connect(FAbas, &QTabWidget::tabCloseRequested, this, [this](int indice) {
    if (auto* area = Area(indice); area && PodeFechar(*area)) FecharArea(area);
  });
  connect(FAbas, &QTabWidget::currentChanged, this, [this] { AtualizarAcoes(); });

  CriarAcoes();
  CriarMenus();
  QStringList nomes;
  for (const auto& p : FPlugins) nomes << NomeDoPlugin(p.get());
  statusBar()->showMessage(nomes.isEmpty() ? QStringLiteral("Nenhum plug-in de ficha")
                                           : QStringLiteral("Plug-ins: ") + nomes.join(QStringLiteral(", ")));
  const QSize disponivel = QGuiApplication::primaryScreen()->availableSize();
  resize(QSize(1040, 820).boundedTo(disponivel));
  AtualizarAcoes();
}

THostJanela::~THostJanela() {
  while (FAbas->count() > 0) delete FAbas->widget(0);
}

void THostJanela::CriarAcoes() {
  auto criar = [this](const QString& texto, const char* nome, QKeySequence atalho, QStyle::StandardPixmap icone) {
    auto* acao = new QAction(texto, this);
    if (icone != QStyle::SP_CustomBase) acao->setIcon(style()->standardIcon(icone));
    acao->setObjectName(QString::fromLatin1(nome));
    acao->setShortcut(atalho);
    // A docked view is a window of its own to Qt: the shortcuts must work while it has the keyboard.
    acao->setShortcutContext(Qt::ApplicationShortcut);
    return acao;
  };
  FAcaoNovo = criar(QStringLiteral("Novo"), "acaoNovo", QKeySequence::New, QStyle::SP_FileIcon);
  FAcaoAbrir = criar(QStringLiteral("Abrir..."), "acaoAbrir", QKeySequence::Open, QStyle::SP_DialogOpenButton);
  FAcaoSalvar = criar(QStringLiteral("Salvar"), "acaoSalvar", QKeySequence::Save, QStyle::SP_DialogSaveButton);
  FAcaoSalvarComo = criar(QStringLiteral("Salvar como..."), "acaoSalvarComo", QKeySequence::SaveAs, QStyle::SP_DialogSaveButton);
  FAcaoFechar = criar(QStringLiteral("Fechar"), "acaoFechar", QKeySequence::Close, QStyle::SP_DialogCloseButton);
  FAcaoSomenteLeitura = criar(QStringLiteral("Somente leitura"), "acaoSomenteLeitura", QKeySequence(Qt::CTRL | Qt::Key_R),
                              QStyle::SP_CustomBase);
  FAcaoSomenteLeitura->setCheckable(true);
  FAcaoIrParaFicha =
      criar(QStringLiteral("Ir para a ficha"), "acaoIrParaFicha", QKeySequence(Qt::Key_F6), QStyle::SP_CustomBase);
  FAcaoSair = criar(QStringLiteral("Sair"), "acaoSair", QKeySequence::Quit, QStyle::SP_DialogCloseButton);

  connect(FAcaoNovo, &QAction::triggered, this, [this] { Novo(); });
  connect(FAcaoAbrir, &QAction::triggered, this, [this] { Abrir(); });
  connect(FAcaoSalvar, &QAction::triggered, this, [this] { Salvar(); });
  connect(FAcaoSalvarComo, &QAction::triggered, this, [this] { SalvarComo(); });
  connect(FAcaoFechar, &QAction::triggered, this, [this] { Fechar(); });
  connect(FAcaoSomenteLeitura, &QAction::triggered, this, [this](bool valor) { SetSomenteLeitura(valor); });
  connect(FAcaoIrParaFicha, &QAction::triggered, this, [this] { IrParaFicha(); });
  connect(FAcaoSair, &QAction::triggered, this, &QWidget::close);
}

void THostJanela::CriarMenus() {
  QMenu* arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
  arquivo->addActions({FAcaoNovo, FAcaoAbrir, FAcaoSalvar, FAcaoSalvarComo, FAcaoFechar});
  arquivo->addSeparator();
  arquivo->addAction(FAcaoSair);
  menuBar()->addMenu(QStringLiteral("&Ficha"))->addActions({FAcaoSomenteLeitura, FAcaoIrParaFicha});

  QToolBar* barra = addToolBar(QStringLiteral("Arquivo"));
  barra->setObjectName(QStringLiteral("barraArquivo"));
  barra->setMovable(false);
  barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  barra->addActions({FAcaoNovo, FAcaoAbrir, FAcaoSalvar});
  barra->addSeparator();
  barra->addAction(FAcaoSomenteLeitura);
}

int THostJanela::QuantidadeFichas() const {
  return FAbas->count();
}

THostAreaFicha* THostJanela::Area(int indice) const {
  return qobject_cast<THostAreaFicha*>(FAbas->widget(indice));
}

THostAreaFicha* THostJanela::AreaAtual() const {
  return qobject_cast<THostAreaFicha*>(FAbas->currentWidget());
}

IKELDPluginFicha* THostJanela::EscolherPlugin() {
  if (FPlugins.empty()) {
    FDialogos->MostrarErro(QStringLiteral("Nenhum tipo de ficha"), QStringLiteral("O módulo não registrou nenhum plug-in de ficha."));
    return nullptr;
  }
  if (FPlugins.size() == 1) return FPlugins.front().get();
  QStringList nomes;
  for (const auto& p : FPlugins)
    nomes << QStringLiteral("%1 (%2)").arg(NomeDoPlugin(p.get()), TextoDoModulo(p->GetDescricaoPlugin()));
  const int escolhido = FDialogos->EscolherPlugin(nomes);
  if (escolhido < 0 || escolhido >= static_cast<int>(FPlugins.size())) return nullptr;
  return FPlugins[static_cast<std::size_t>(escolhido)].get();
}

void THostJanela::AdicionarFicha(IKELDPluginFicha* plugin, const std::function<void(THostFicha&)>& preparar) {
  const QString nomeProvisorio = QStringLiteral("Sem título %1").arg(FSemTitulo + 1);
  auto ficha = std::make_unique<THostFicha>(plugin, nomeProvisorio);
  preparar(*ficha);
  auto* area = new THostAreaFicha(std::move(ficha), *FDialogos);
  FAbas->addTab(area, RotuloDaAba(area->Ficha()));
  FAbas->setCurrentWidget(area);
  FCentro->setCurrentWidget(FAbas);
  try {
    area->Acoplar();
  } catch (...) {
    FecharArea(area);  // a tab without its view would show nothing; the file is still on disk
    throw;
  }
  if (area->Ficha().Arquivo().isEmpty()) ++FSemTitulo;
  connect(&area->Ficha(), &THostFicha::EstadoMudou, this, [this, area] { AtualizarAba(area); });
  AtualizarAcoes();
}

bool THostJanela::Novo() {
  IKELDPluginFicha* plugin = EscolherPlugin();
  if (!plugin) return false;
  return ExecutarMostrandoErro(*FDialogos, QStringLiteral("Erro ao criar a ficha"),
                               [&] { AdicionarFicha(plugin, [](THostFicha&) {}); });
}

bool THostJanela::Abrir() {
  const QString arquivo = FDialogos->PedirArquivoParaAbrir();
  return !arquivo.isEmpty() && AbrirArquivo(arquivo);
}

THostAreaFicha* THostJanela::AreaDoArquivo(const QString& arquivo) const {
  const QString procurado = QFileInfo(arquivo).canonicalFilePath();
  if (procurado.isEmpty()) return nullptr;
  for (int i = 0; i < FAbas->count(); ++i) {
    const QString aberto = Area(i)->Ficha().Arquivo();
    if (!aberto.isEmpty() && QFileInfo(aberto).canonicalFilePath() == procurado) return Area(i);
  }
  return nullptr;
}

bool THostJanela::AbrirArquivo(const QString& arquivo) {
  // Two tabs on one file would let the second save silently undo the first.
  if (auto* aberta = AreaDoArquivo(arquivo)) {
    FAbas->setCurrentWidget(aberta);
    return true;
  }
  IKELDPluginFicha* plugin = EscolherPlugin();
  if (!plugin) return false;
  const QString absoluto = QFileInfo(arquivo).absoluteFilePath();
  return ExecutarMostrandoErro(*FDialogos, QStringLiteral("Erro ao abrir a ficha"), [&] {
    AdicionarFicha(plugin, [&](THostFicha& ficha) { ficha.Abrir(absoluto); });
  });
}

bool THostJanela::SalvarArea(THostAreaFicha& area, bool pedirArquivo) {
  THostFicha& ficha = area.Ficha();
  QString arquivo = ficha.Arquivo();
  if (pedirArquivo || arquivo.isEmpty()) {
    arquivo = FDialogos->PedirArquivoParaSalvar(SugestaoDeArquivo(ficha));
    if (arquivo.isEmpty()) return false;
  }
  if (auto* outra = AreaDoArquivo(arquivo); outra && outra != &area) {
    FDialogos->MostrarErro(QStringLiteral("Erro ao salvar a ficha"),
                           QStringLiteral("\"%1\" está aberta em outra aba; feche-a antes de salvar por cima dela.")
                               .arg(outra->Ficha().Titulo()));
    return false;
  }
  return ExecutarMostrandoErro(*FDialogos, QStringLiteral("Erro ao salvar a ficha"),
                               [&] { ficha.Salvar(QFileInfo(arquivo).absoluteFilePath()); });
}

bool THostJanela::Salvar() {
  auto* area = AreaAtual();
  return area && SalvarArea(*area, false);
}

bool THostJanela::SalvarComo() {
  auto* area = AreaAtual();
  return area && SalvarArea(*area, true);
}

bool THostJanela::PodeFechar(THostAreaFicha& area) {
  if (!area.Ficha().Alterada()) return true;
  FAbas->setCurrentWidget(&area);
  switch (FDialogos->PerguntarSalvar(area.Ficha().Titulo())) {
    case THostDialogos::TResposta::Salvar:
      return SalvarArea(area, false);
    case THostDialogos::TResposta::Descartar:
      return true;
    case THostDialogos::TResposta::Cancelar:
      break;
  }
  return false;
}

void THostJanela::FecharArea(THostAreaFicha* area) {
  FAbas->removeTab(FAbas->indexOf(area));
  delete area;
  if (FAbas->count() == 0) FCentro->setCurrentWidget(FAviso);
  AtualizarAcoes();
}

bool THostJanela::Fechar() {
  auto* area = AreaAtual();
  if (!area || !PodeFechar(*area)) return false;
  FecharArea(area);
  return true;
}

bool THostJanela::FecharTodas() {
  for (int i = 0; i < FAbas->count(); ++i)
    if (!PodeFechar(*Area(i))) return false;
  while (FAbas->count() > 0) FecharArea(Area(0));
  return true;
}

bool THostJanela::SetSomenteLeitura(bool valor) {
  auto* area = AreaAtual();
  const bool feito = area && ExecutarMostrandoErro(*FDialogos, QStringLiteral("Erro ao mudar o modo da ficha"),
                                                   [&] { area->Ficha().SetSomenteLeitura(valor); });
  AtualizarAcoes();  // also puts the check mark back when the module refused
  return feito;
}

void THostJanela::IrParaFicha() {
  auto* area = AreaAtual();
  if (!area) return;
  area->setFocus(Qt::OtherFocusReason);
  area->EntregarTeclado(TEntradaTeclado::Atual);
}

void THostJanela::closeEvent(QCloseEvent* evento) {
  if (FecharTodas())
    evento->accept();
  else
    evento->ignore();
}

void THostJanela::AtualizarAba(THostAreaFicha* area) {
  FAbas->setTabText(FAbas->indexOf(area), RotuloDaAba(area->Ficha()));
  if (area == AreaAtual()) AtualizarAcoes();
}

void THostJanela::AtualizarAcoes() {
  const THostAreaFicha* area = AreaAtual();
  const bool temPlugins = !FPlugins.empty();
  FAcaoNovo->setEnabled(temPlugins);
  FAcaoAbrir->setEnabled(temPlugins);
  for (QAction* acao : {FAcaoSalvar, FAcaoSalvarComo, FAcaoFechar, FAcaoSomenteLeitura, FAcaoIrParaFicha})
    acao->setEnabled(area);
  const QSignalBlocker bloqueio(FAcaoSomenteLeitura);
  FAcaoSomenteLeitura->setChecked(area && area->Ficha().SomenteLeitura());
  if (!area) {
    setWindowTitle(NomeDoPrograma);
    return;
  }
  setWindowTitle(QStringLiteral("%1[*] - %2").arg(area->Ficha().Titulo(), NomeDoPrograma));
  setWindowModified(area->Ficha().Alterada());
}
