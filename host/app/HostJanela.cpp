/*
 * Runs the main window: a tab for each open character, and actions in menus and a toolbar that
 * work on the current tab. New, opened, recovered and imported characters all enter through
 * AdicionarFicha, which takes a function that fills the sheet before its tab exists. Closing first
 * settles the questions about unsaved changes and then goes through FecharArea. Sheets report
 * changes by signal, and AtualizarAba and AtualizarAcoes rebuild labels, title and enabled actions
 * from the sheet itself, so that state is not kept twice. Questions and errors go through
 * FDialogos.
 */
#include "HostJanela.h"

#include "ArquivoFicha.h"
#include "HostAreaFicha.h"
#include "HostCaptura.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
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

// The character's name and its file's ("Aelin (aelin.ficha)"), or whichever it has.
QString TituloComArquivo(const THostFicha& ficha) {
  if (ficha.Nome().isEmpty() || ficha.Arquivo().isEmpty()) return ficha.Titulo();
  return QStringLiteral("%1 (%2)").arg(ficha.Nome(), ficha.NomeDoArquivo());
}

// A character's name as a file name: what no file system takes (and Windows refuses) becomes
// "_", and blanks and dots at the ends go.
QString NomeDeArquivo(QString nome) {
  // Each forbidden character gives one "_": Ana/Bia: "Nv 3" becomes Ana_Bia_ _Nv 3_.
  static const QRegularExpression Proibidos(QStringLiteral("[\\x00-\\x1F/\\\\:*?\"<>|]"));
  nome.replace(Proibidos, QStringLiteral("_"));
  // " Aelin. " becomes "Aelin", and a name of dots alone becomes empty, so the caller needs
  // another name ready.
  static const QRegularExpression Pontas(QStringLiteral("^[\\s.]+|[\\s.]+$"));
  return nome.remove(Pontas);
}

// The name typed since the last save, for a question about the character. A module that cannot
// save here says so when the answer is to save; until then the name read last stands.
void LerNomeParaPergunta(THostFicha& ficha) {
  try {
    ficha.LerNomeAtual();
  } catch (...) {}
}

// The sentence that tells where the damage of a sheet starts.
QString OndeComecaODano(const EFichaIlegivel& erro) {
  // Dano is set here: AbrirIlegivel has already turned away errors without content, and an error
  // with content is raised only when the reader reported damage.
  const TDanoFicha& dano = *erro.Leitura().Dano;
  QString onde = QStringLiteral("no byte %1 de %2").arg(dano.Posicao).arg(erro.Tamanho());
  if (!dano.Bloco.isEmpty()) onde += QStringLiteral(", no conjunto de dados \"%1\"").arg(dano.Bloco);
  if (!dano.Campo.isEmpty()) onde += QStringLiteral(", campo \"%1\"").arg(dano.Campo);
  return onde;
}

}  // namespace

THostJanela::THostJanela(std::vector<TRef<IKELDPluginFicha>> plugins, std::unique_ptr<THostDialogos> dialogos,
                         std::unique_ptr<THostPreferencias> preferencias, QWidget* parent)
    : QMainWindow(parent),
      FPlugins(std::move(plugins)),
      FDialogos(std::move(dialogos)),
      FPreferencias(std::move(preferencias)) {
  if (!FDialogos) FDialogos = std::make_unique<THostDialogos>();
  if (!FPreferencias) FPreferencias = std::make_unique<THostPreferencias>();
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
  // The first widget added is the one a QStackedWidget shows, so the window opens on the notice.
  // AdicionarFicha switches to the tabs, and FecharArea goes back to the notice after the last
  // one.
  FCentro->addWidget(FAviso);
  FCentro->addWidget(FAbas);
  setCentralWidget(FCentro);

  connect(FAbas, &QTabWidget::tabCloseRequested, this, [this](int indice) {
    // The area is kept rather than the index, because tabs can be moved and an index is only good
    // for the moment.
    if (auto* area = Area(indice); area && PodeFechar(*area)) FecharArea(area);
  });
  connect(FAbas, &QTabWidget::currentChanged, this, [this] { AtualizarAcoes(); });

  // The actions must exist before the menus that list them, and both before AtualizarRecentes and
  // AtualizarAcoes, which write to them.
  CriarAcoes();
  CriarMenus();
  QStringList nomes;
  for (const auto& p : FPlugins) nomes << NomeDoPlugin(p.get());
  statusBar()->showMessage(nomes.isEmpty() ? QStringLiteral("Nenhum plug-in de ficha")
                                           : QStringLiteral("Plug-ins: ") + nomes.join(QStringLiteral(", ")));
  const QSize disponivel = QGuiApplication::primaryScreen()->availableSize();
  resize(QSize(1040, 820).boundedTo(disponivel));
  restoreGeometry(FPreferencias->Geometria());  // nothing remembered yet leaves the size above
  AtualizarRecentes();
  AtualizarAcoes();
}

// The tabs go here, while FDialogos and FPlugins still exist. Left to QMainWindow, they would be
// deleted as child widgets only after this class's members were destroyed, yet each area holds a
// reference to the dialogs and each sheet a lent plug-in. Deleting a page also takes it out of
// FAbas, so the loop ends.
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
  FAcaoNovo = criar(QStringLiteral("&Novo"), "acaoNovo", QKeySequence::New, QStyle::SP_FileIcon);
  FAcaoAbrir = criar(QStringLiteral("&Abrir..."), "acaoAbrir", QKeySequence::Open, QStyle::SP_DialogOpenButton);
  FAcaoSalvar = criar(QStringLiteral("&Salvar"), "acaoSalvar", QKeySequence::Save, QStyle::SP_DialogSaveButton);
  // Named, not QKeySequence::SaveAs: that one is empty outside GNOME and KDE.
  FAcaoSalvarComo = criar(QStringLiteral("Salvar &como..."), "acaoSalvarComo",
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), QStyle::SP_DialogSaveButton);
  FAcaoImportarJson =
      criar(QStringLiteral("&Importar JSON..."), "acaoImportarJson", QKeySequence(), QStyle::SP_CustomBase);
  FAcaoExportarJson =
      criar(QStringLiteral("&Exportar JSON..."), "acaoExportarJson", QKeySequence(), QStyle::SP_CustomBase);
  FAcaoExportarImagem =
      criar(QStringLiteral("Exportar i&magem..."), "acaoExportarImagem", QKeySequence(), QStyle::SP_CustomBase);
  FAcaoFechar = criar(QStringLiteral("&Fechar"), "acaoFechar", QKeySequence::Close, QStyle::SP_DialogCloseButton);
  FAcaoSomenteLeitura = criar(QStringLiteral("Somente &leitura"), "acaoSomenteLeitura",
                              QKeySequence(Qt::CTRL | Qt::Key_R), QStyle::SP_CustomBase);
  FAcaoSomenteLeitura->setCheckable(true);
  FAcaoIrParaFicha =
      criar(QStringLiteral("Ir para a &ficha"), "acaoIrParaFicha", QKeySequence(Qt::Key_F6), QStyle::SP_CustomBase);
  FAcaoSair = criar(QStringLiteral("Sai&r"), "acaoSair", QKeySequence::Quit, QStyle::SP_DialogCloseButton);

  connect(FAcaoNovo, &QAction::triggered, this, [this] { Novo(); });
  connect(FAcaoAbrir, &QAction::triggered, this, [this] { Abrir(); });
  connect(FAcaoSalvar, &QAction::triggered, this, [this] { Salvar(); });
  connect(FAcaoSalvarComo, &QAction::triggered, this, [this] { SalvarComo(); });
  connect(FAcaoImportarJson, &QAction::triggered, this, [this] { ImportarJson(); });
  connect(FAcaoExportarJson, &QAction::triggered, this, [this] { ExportarJson(); });
  connect(FAcaoExportarImagem, &QAction::triggered, this, [this] { ExportarImagem(); });
  connect(FAcaoFechar, &QAction::triggered, this, [this] { Fechar(); });
  // triggered comes only from the user's action, not from setChecked, so AtualizarAcoes can set
  // the check mark without changing the sheet's mode again.
  connect(FAcaoSomenteLeitura, &QAction::triggered, this, [this](bool valor) { SetSomenteLeitura(valor); });
  connect(FAcaoIrParaFicha, &QAction::triggered, this, [this] { IrParaFicha(); });
  // Quitting goes through closeEvent, so it asks about unsaved changes as closing the window does.
  connect(FAcaoSair, &QAction::triggered, this, &QWidget::close);
}

void THostJanela::CriarMenus() {
  QMenu* arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
  arquivo->addActions({FAcaoNovo, FAcaoAbrir});
  FMenuRecentes = arquivo->addMenu(QStringLiteral("Abrir recen&te"));
  FMenuRecentes->setObjectName(QStringLiteral("menuRecentes"));
  arquivo->addActions({FAcaoSalvar, FAcaoSalvarComo});
  arquivo->addSeparator();
  arquivo->addActions({FAcaoImportarJson, FAcaoExportarJson, FAcaoExportarImagem});
  arquivo->addSeparator();
  arquivo->addAction(FAcaoFechar);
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
  // An index without a tab gives null, since widget() returns null and the cast passes it on.
  return qobject_cast<THostAreaFicha*>(FAbas->widget(indice));
}

THostAreaFicha* THostJanela::AreaAtual() const {
  return qobject_cast<THostAreaFicha*>(FAbas->currentWidget());
}

// Asks only when there is a choice: a single plug-in is taken at once. Null means that the user
// cancelled or that the error has already been shown, so callers just stop. The pointer is lent;
// FPlugins holds the reference.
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

// preparar fills the sheet before any tab exists: when it throws, the unique_ptr frees the sheet
// and the window is as before. Then the area takes the sheet over, gets its tab and docks the
// view. Exceptions leave this method, so callers run it under a handler.
void THostJanela::AdicionarFicha(IKELDPluginFicha* plugin, const std::function<void(THostFicha&)>& preparar) {
  // The number is only used up at the end, by a character that still has no file. With FSemTitulo
  // at 0, opening a file leaves it at 0 and the next new sheet is "Sem título 1".
  const QString nomeProvisorio = QStringLiteral("Sem título %1").arg(FSemTitulo + 1);
  auto ficha = std::make_unique<THostFicha>(plugin, nomeProvisorio);
  preparar(*ficha);
  auto* area = new THostAreaFicha(std::move(ficha), *FDialogos);
  FAbas->setTabToolTip(FAbas->addTab(area, RotuloDaAba(area->Ficha())), area->Ficha().Arquivo());
  FAbas->setCurrentWidget(area);
  FCentro->setCurrentWidget(FAbas);
  try {
    area->Acoplar();
  } catch (...) {
    FecharArea(area);  // a tab without its view would show nothing; the file is still on disk
    throw;
  }
  if (area->Ficha().Arquivo().isEmpty()) ++FSemTitulo;
  // Connected last, so signals sent while loading and docking do not reach a tab still being set
  // up. The sheet sends the signal and belongs to area, so the captured pointer is not used after
  // area is gone.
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
  // Canonical paths resolve links and "..", so two spellings of one file match. The path is empty
  // for a file that does not exist, which is why a new name matches no tab and a tab whose file
  // was deleted is not found.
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
  try {
    AdicionarFicha(plugin, [&](THostFicha& ficha) { ficha.Abrir(absoluto); });
  } catch (const EFichaIlegivel& erro) {
    // A damaged file takes its own path and does not enter the recent list.
    return AbrirIlegivel(plugin, erro);
  } catch (...) {
    FDialogos->MostrarErro(QStringLiteral("Erro ao abrir a ficha"), MensagemDaExcecaoAtual());
    // Only a file that is gone is forgotten; one that exists but failed to load is not taken off
    // the recent list.
    if (!QFileInfo::exists(absoluto)) FPreferencias->EsquecerArquivo(absoluto);
    AtualizarRecentes();
    return false;
  }
  LembrarArquivo(absoluto);
  return true;
}

// Nothing of a sheet (an empty file, a picture, a text) is refused; of a damaged sheet the user
// may open what was read before the damage, read-only and tied to no file, so that no save
// ever replaces the damaged file by its beginning.
bool THostJanela::AbrirIlegivel(IKELDPluginFicha* plugin, const EFichaIlegivel& erro) {
  const QString nome = QFileInfo(erro.Arquivo()).fileName();
  if (!erro.Leitura().TemConteudo()) {
    const QString motivo = erro.Tamanho() == 0 ? QStringLiteral("o arquivo está vazio.")
                                               : QStringLiteral(
                                                     "nada nele pôde ser lido como ficha. Talvez seja outro "
                                                     "tipo de arquivo, como uma imagem ou um texto.");
    FDialogos->MostrarErro(QStringLiteral("Erro ao abrir a ficha"),
                           QStringLiteral("\"%1\" não parece ser uma ficha salva: %2").arg(nome, motivo));
    return false;
  }
  const QString pergunta = QStringLiteral(
                               "A ficha \"%1\" está danificada: o dano começa %2.\n\nDá para abrir o que foi lido "
                               "antes dele, somente para leitura. O arquivo não será alterado.")
                               .arg(nome, OndeComecaODano(erro));
  if (!FDialogos->PerguntarAbrirDanificada(pergunta)) return false;
  // The blocks read before the damage are written out again as whole bytes, so the module loads
  // them like a saved sheet. erro stays alive throughout, as the caller is still inside its catch
  // block.
  const QByteArray legivel = EscreverFicha(erro.Leitura().Blocos);
  return ExecutarMostrandoErro(*FDialogos, QStringLiteral("Erro ao abrir a ficha"), [&] {
    AdicionarFicha(plugin, [&](THostFicha& ficha) { ficha.AbrirRecuperada(legivel); });
  });
}

// The folder is the character's own, else the last one used, else the current one when that folder
// is gone. The name is the character's, else the file's. Aelin, saved in /fichas/velho.ficha and
// exported as json, is offered /fichas/Aelin.json.
QString THostJanela::SugestaoDeArquivo(THostFicha& ficha, const QString& extensao) const {
  QString pasta = FPreferencias->UltimaPasta();
  if (!ficha.Arquivo().isEmpty()) pasta = QFileInfo(ficha.Arquivo()).absolutePath();
  if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) pasta = QDir::currentPath();
  QString base = NomeDeArquivo(ficha.Nome());
  if (base.isEmpty()) base = QFileInfo(ficha.NomeDoArquivo()).completeBaseName();
  // A file called ".ficha" has nothing before its last dot; cleaning the whole name gives "ficha"
  // instead of an empty one.
  if (base.isEmpty()) base = NomeDeArquivo(ficha.NomeDoArquivo());
  return QDir(pasta).filePath(base + QLatin1Char('.') + extensao);
}

// Returns true only once the file is written; a cancelled dialog, a file open in another tab and a
// failed write all give false, and the closing code relies on that to keep unsaved sheets.
bool THostJanela::SalvarArea(THostAreaFicha& area, bool pedirArquivo) {
  THostFicha& ficha = area.Ficha();
  QString arquivo = ficha.Arquivo();
  if (pedirArquivo || arquivo.isEmpty()) {
    arquivo = PedirArquivoDaFicha(ficha, THostDialogos::TTipoArquivo::Ficha, QStringLiteral("Erro ao salvar a ficha"));
    if (arquivo.isEmpty()) return false;
  }
  // Finding the area itself is the normal case of saving to its own file. Another tab's file is
  // refused, since that tab would go on showing old content and could later write over this save.
  if (auto* outra = AreaDoArquivo(arquivo); outra && outra != &area) {
    FDialogos->MostrarErro(QStringLiteral("Erro ao salvar a ficha"),
                           QStringLiteral("\"%1\" está aberta em outra aba; feche-a antes de salvar por cima dela.")
                               .arg(outra->Ficha().NomeDoArquivo()));
    return false;
  }
  const QString absoluto = QFileInfo(arquivo).absoluteFilePath();
  if (!ExecutarMostrandoErro(*FDialogos, QStringLiteral("Erro ao salvar a ficha"), [&] { ficha.Salvar(absoluto); }))
    return false;
  LembrarArquivo(absoluto);
  return true;
}

bool THostJanela::Salvar() {
  auto* area = AreaAtual();
  return area && SalvarArea(*area, false);
}

bool THostJanela::SalvarComo() {
  auto* area = AreaAtual();
  return area && SalvarArea(*area, true);
}

QString THostJanela::PedirArquivoDaFicha(THostFicha& ficha, THostDialogos::TTipoArquivo tipo, const QString& titulo) {
  // Reading the name makes the module produce the sheet's bytes, so a module that cannot save
  // fails here, before the user has picked a file. An empty result therefore means a cancel or an
  // error already shown.
  if (!ExecutarMostrandoErro(*FDialogos, titulo, [&] { ficha.LerNomeAtual(); })) return QString();
  // Indexed by the enum's value, so the order must follow TTipoArquivo: Ficha 0, Json 1, Imagem 2,
  // which gives "png".
  static const QString Extensoes[] = {QStringLiteral("ficha"), QStringLiteral("json"), QStringLiteral("png")};
  return FDialogos->PedirArquivoParaSalvar(SugestaoDeArquivo(ficha, Extensoes[static_cast<int>(tipo)]), tipo);
}

bool THostJanela::ExportarAtual(THostDialogos::TTipoArquivo tipo, const QString& titulo,
                                const std::function<QString(THostFicha&, const QString&)>& exportar) {
  auto* area = AreaAtual();
  if (!area) return false;
  THostFicha& ficha = area->Ficha();
  const QString arquivo = PedirArquivoDaFicha(ficha, tipo, titulo);
  if (arquivo.isEmpty()) return false;
  return ExecutarMostrandoErro(*FDialogos, titulo, [&] {
    const QString erro = exportar(ficha, arquivo);
    // A returned reason is thrown so that it ends in the same error dialog and the same false as
    // an exception.
    if (!erro.isEmpty()) throw EFichaHost(erro);
  });
}

bool THostJanela::ExportarJson() {
  return ExportarAtual(THostDialogos::TTipoArquivo::Json, QStringLiteral("Erro ao exportar a ficha"),
                       [this](THostFicha& ficha, const QString& arquivo) {
                         // Goes from the sheet's bytes to JSON without ficha.Salvar, so arquivo
                         // does not become the character's file.
                         GravarArquivoJson(LerFicha(ficha.Bytes()), QFile::encodeName(arquivo).toStdString());
                         statusBar()->showMessage(QStringLiteral("Ficha exportada para %1").arg(arquivo));
                         return QString();
                       });
}

bool THostJanela::ImportarJson() {
  const QString arquivo = FDialogos->PedirArquivoParaAbrir(THostDialogos::TTipoArquivo::Json);
  if (arquivo.isEmpty()) return false;
  IKELDPluginFicha* plugin = EscolherPlugin();
  if (!plugin) return false;
  return ExecutarMostrandoErro(*FDialogos, QStringLiteral("Erro ao importar a ficha"), [&] {
    // Parsed and converted before the sheet is created, so a bad JSON file shows an error and adds
    // no tab.
    const QByteArray bytes = EscreverFicha(LerArquivoJson(QFile::encodeName(arquivo).toStdString()));
    AdicionarFicha(plugin, [&](THostFicha& ficha) { ficha.Importar(bytes); });
  });
}

bool THostJanela::ExportarImagem() {
  return ExportarAtual(THostDialogos::TTipoArquivo::Imagem, QStringLiteral("Erro ao exportar a imagem"),
                       [this](THostFicha& ficha, const QString& arquivo) {
                         const QString erro = ExportarPaginas(ficha, *FDialogos, arquivo);
                         if (erro.isEmpty())
                           statusBar()->showMessage(QStringLiteral("Páginas exportadas para %1").arg(arquivo));
                         return erro;
                       });
}

// Answers whether area may go, without closing it. Choosing to save counts only if the save
// succeeds: a cancelled file dialog returns false and the tab stays.
bool THostJanela::PodeFechar(THostAreaFicha& area) {
  if (!area.Ficha().Alterada()) return true;
  FAbas->setCurrentWidget(&area);
  LerNomeParaPergunta(area.Ficha());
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
  // removeTab only takes the tab out and leaves the widget alive, so the area is deleted by hand,
  // and its sheet goes with it. Callers must not use area or its sheet afterwards.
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

// Takes the changed areas that FecharTodas gathered and closes none of them. Saving goes tab by
// tab and stops at the first one that fails or is cancelled; those saved before it stay saved, and
// all tabs stay open.
bool THostJanela::PodeFecharTodas(const std::vector<THostAreaFicha*>& alteradas) {
  QStringList nomes;
  for (THostAreaFicha* area : alteradas) {
    LerNomeParaPergunta(area->Ficha());
    nomes << TituloComArquivo(area->Ficha());
  }
  switch (FDialogos->PerguntarSalvarTodas(nomes)) {
    case THostDialogos::TResposta::Salvar:
      for (THostAreaFicha* area : alteradas) {
        FAbas->setCurrentWidget(area);
        if (!SalvarArea(*area, false)) return false;
      }
      return true;
    case THostDialogos::TResposta::Descartar: return true;
    case THostDialogos::TResposta::Cancelar: break;
  }
  return false;
}

// Settles every answer before the first tab closes, so a cancel leaves all tabs open. With three
// tabs of which two changed, one joint question names the two; with one changed, the question is
// the one for a single character; with none, nothing is asked.
bool THostJanela::FecharTodas() {
  std::vector<THostAreaFicha*> alteradas;
  for (int i = 0; i < FAbas->count(); ++i)
    if (Area(i)->Ficha().Alterada()) alteradas.push_back(Area(i));
  if (alteradas.size() > 1 && !PodeFecharTodas(alteradas)) return false;
  if (alteradas.size() == 1 && !PodeFechar(*alteradas.front())) return false;
  while (FAbas->count() > 0) FecharArea(Area(0));
  return true;
}

void THostJanela::LembrarArquivo(const QString& arquivo) {
  FPreferencias->LembrarArquivo(arquivo);
  AtualizarRecentes();
}

void THostJanela::AtualizarRecentes() {
  FMenuRecentes->clear();
  const QStringList recentes = FPreferencias->Recentes();
  for (int i = 0; i < recentes.size(); ++i) {
    const QString arquivo = recentes[i];
    // The "&" makes the number a key inside the menu: the first entry reads "1 aelin.ficha" and
    // the key 1 opens it.
    QAction* acao = FMenuRecentes->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(arquivo).fileName()));
    acao->setToolTip(arquivo);
    connect(acao, &QAction::triggered, this, [this, arquivo] { AbrirArquivo(arquivo); });
  }
  FMenuRecentes->setEnabled(!recentes.isEmpty() && !FPlugins.empty());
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
  if (!FecharTodas()) {
    evento->ignore();
    return;
  }
  // Saved only once the window is really closing; the constructor restores it on the next start.
  FPreferencias->SetGeometria(saveGeometry());
  evento->accept();
}

void THostJanela::AtualizarAba(THostAreaFicha* area) {
  const int indice = FAbas->indexOf(area);
  FAbas->setTabText(indice, RotuloDaAba(area->Ficha()));
  FAbas->setTabToolTip(indice, area->Ficha().Arquivo());
  // A tab in the background changes only its own label; the actions and the window title describe
  // the current one.
  if (area == AreaAtual()) AtualizarAcoes();
}

void THostJanela::AtualizarAcoes() {
  const THostAreaFicha* area = AreaAtual();
  const bool temPlugins = !FPlugins.empty();
  FAcaoNovo->setEnabled(temPlugins);
  FAcaoAbrir->setEnabled(temPlugins);
  FAcaoImportarJson->setEnabled(temPlugins);
  for (QAction* acao : {FAcaoSalvar, FAcaoSalvarComo, FAcaoExportarJson, FAcaoExportarImagem, FAcaoFechar,
                        FAcaoSomenteLeitura, FAcaoIrParaFicha})
    acao->setEnabled(area);
  const QSignalBlocker bloqueio(FAcaoSomenteLeitura);
  FAcaoSomenteLeitura->setChecked(area && area->Ficha().SomenteLeitura());
  if (!area) {
    setWindowTitle(NomeDoPrograma);
    return;
  }
  const THostFicha& ficha = area->Ficha();
  QString titulo = ficha.Titulo();
  if (!ficha.Nome().isEmpty() && !ficha.Arquivo().isEmpty())
    titulo += QStringLiteral(" (%1)").arg(ficha.NomeDoArquivo());
  // Qt puts the modified mark where "[*]" stands, so setWindowModified alone turns it on and off:
  // a changed sheet typically shows "Aelin (aelin.ficha)* - keld-host".
  setWindowTitle(QStringLiteral("%1[*] - %2").arg(titulo, NomeDoPrograma));
  setWindowModified(area->Ficha().Alterada());
}
