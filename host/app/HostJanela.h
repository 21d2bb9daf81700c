// keld-host's main window: one tab per open character, each docking its sheet's view into a
// native window of its own, and the file commands for characters.
#pragma once

#include "HostDialogos.h"
#include "HostInterfaced.h"
#include "HostPreferencias.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabWidget;
class THostAreaFicha;
class THostFicha;
class EFichaIlegivel;

class THostJanela : public QMainWindow {
  Q_OBJECT

public:
  // plugins: the plug-ins the module registered, kept referenced while the window lives.
  // dialogos: how the window asks and reports; null gives the ordinary Qt dialogs.
  // preferencias: the recent files, the folder of saves and the window's place; null keeps them
  // only while the window lives. The window takes its place from them and leaves it there.
  explicit THostJanela(std::vector<TRef<IKELDPluginFicha>> plugins, std::unique_ptr<THostDialogos> dialogos = nullptr,
                       std::unique_ptr<THostPreferencias> preferencias = nullptr, QWidget* parent = nullptr);
  // Closes every character without asking; each view goes before the window it is docked in.
  ~THostJanela() override;

  // The commands of the menus. Each returns whether it did what it was asked; a refusal by the
  // user returns false silently, an error is shown first.
  bool Novo();
  bool Abrir();
  // Opens arquivo in a new tab, or shows the tab that already has it. A file that is no saved
  // sheet is refused in the player's words; of a damaged one the user may open what could be
  // read, read-only and tied to no file.
  bool AbrirArquivo(const QString& arquivo);
  bool Salvar();
  // Asks for the file, suggesting the character's name in the folder of the last file.
  bool SalvarComo();
  // The current character as JSON (keld-ficha's form), and a character from such a file in a
  // new tab, with unsaved changes.
  bool ExportarJson();
  bool ImportarJson();
  // The pages of the current character's view side by side in one PNG.
  bool ExportarImagem();
  // Closes the current character, asking first when it has unsaved changes.
  bool Fechar();
  // Asks about the characters with unsaved changes (once for all when there are several), then
  // closes them all; closes none when the user cancels or a save fails.
  bool FecharTodas();
  bool SetSomenteLeitura(bool valor);
  // Hands the keyboard to the current character's view.
  void IrParaFicha();

  int QuantidadeFichas() const;
  THostAreaFicha* Area(int indice) const;
  THostAreaFicha* AreaAtual() const;
  THostDialogos& Dialogos() const { return *FDialogos; }
  THostPreferencias& Preferencias() const { return *FPreferencias; }

protected:
  void closeEvent(QCloseEvent* evento) override;

private:
  void CriarAcoes();
  void CriarMenus();
  IKELDPluginFicha* EscolherPlugin();
  // Creates a character from plugin, lets preparar fill it, and docks it in a new tab; errors
  // pass through and leave no tab behind.
  void AdicionarFicha(IKELDPluginFicha* plugin, const std::function<void(THostFicha&)>& preparar);
  THostAreaFicha* AreaDoArquivo(const QString& arquivo) const;
  bool AbrirIlegivel(IKELDPluginFicha* plugin, const EFichaIlegivel& erro);
  QString SugestaoDeArquivo(THostFicha& ficha, const QString& extensao) const;
  // A file for ficha of the kind tipo, the dialog suggesting the character's current name;
  // empty when the user cancelled or the name could not be read (the error shown as titulo).
  QString PedirArquivoDaFicha(THostFicha& ficha, THostDialogos::TTipoArquivo tipo, const QString& titulo);
  // Asks where the current character goes and hands it to exportar, whose answer is an error to
  // show (empty: none); what it throws is shown under titulo as well.
  bool ExportarAtual(THostDialogos::TTipoArquivo tipo, const QString& titulo,
                     const std::function<QString(THostFicha&, const QString&)>& exportar);
  bool SalvarArea(THostAreaFicha& area, bool pedirArquivo);
  bool PodeFechar(THostAreaFicha& area);
  bool PodeFecharTodas(const std::vector<THostAreaFicha*>& alteradas);
  void LembrarArquivo(const QString& arquivo);
  void AtualizarRecentes();
  void FecharArea(THostAreaFicha* area);
  void AtualizarAba(THostAreaFicha* area);
  void AtualizarAcoes();

  std::vector<TRef<IKELDPluginFicha>> FPlugins;
  std::unique_ptr<THostDialogos> FDialogos;
  std::unique_ptr<THostPreferencias> FPreferencias;
  QStackedWidget* FCentro = nullptr;
  QTabWidget* FAbas = nullptr;
  QLabel* FAviso = nullptr;
  QAction* FAcaoNovo = nullptr;
  QAction* FAcaoAbrir = nullptr;
  QAction* FAcaoSalvar = nullptr;
  QAction* FAcaoSalvarComo = nullptr;
  QAction* FAcaoImportarJson = nullptr;
  QAction* FAcaoExportarJson = nullptr;
  QAction* FAcaoExportarImagem = nullptr;
  QMenu* FMenuRecentes = nullptr;
  QAction* FAcaoFechar = nullptr;
  QAction* FAcaoSomenteLeitura = nullptr;
  QAction* FAcaoIrParaFicha = nullptr;
  QAction* FAcaoSair = nullptr;
  int FSemTitulo = 0;
};
