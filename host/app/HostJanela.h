// keld-host's main window: one tab per open character, each docking its sheet's view into a
// native window of its own, and the file commands for characters.
#pragma once

#include "HostDialogos.h"
#include "HostInterfaced.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QStackedWidget;
class QTabWidget;
class THostAreaFicha;
class THostFicha;

class THostJanela : public QMainWindow {
  Q_OBJECT

public:
  // plugins: the plug-ins the module registered, kept referenced while the window lives.
  // dialogos: how the window asks and reports; null gives the ordinary Qt dialogs.
  explicit THostJanela(std::vector<TRef<IKELDPluginFicha>> plugins, std::unique_ptr<THostDialogos> dialogos = nullptr,
                       QWidget* parent = nullptr);
  // Closes every character without asking; each view goes before the window it is docked in.
  ~THostJanela() override;

  // The commands of the menus. Each returns whether it did what it was asked; a refusal by the
  // user returns false silently, an error is shown first.
  bool Novo();
  bool Abrir();
  // Opens arquivo in a new tab, or shows the tab that already has it.
  bool AbrirArquivo(const QString& arquivo);
  bool Salvar();
  bool SalvarComo();
  // Closes the current character, asking first when it has unsaved changes.
  bool Fechar();
  // Asks about every character with unsaved changes, then closes them all; closes none when
  // the user cancels at any question.
  bool FecharTodas();
  bool SetSomenteLeitura(bool valor);
  // Hands the keyboard to the current character's view.
  void IrParaFicha();

  int QuantidadeFichas() const;
  THostAreaFicha* Area(int indice) const;
  THostAreaFicha* AreaAtual() const;
  THostDialogos& Dialogos() const { return *FDialogos; }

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
  bool SalvarArea(THostAreaFicha& area, bool pedirArquivo);
  bool PodeFechar(THostAreaFicha& area);
  void FecharArea(THostAreaFicha* area);
  void AtualizarAba(THostAreaFicha* area);
  void AtualizarAcoes();

  std::vector<TRef<IKELDPluginFicha>> FPlugins;
  std::unique_ptr<THostDialogos> FDialogos;
  QStackedWidget* FCentro = nullptr;
  QTabWidget* FAbas = nullptr;
  QLabel* FAviso = nullptr;
  QAction* FAcaoNovo = nullptr;
  QAction* FAcaoAbrir = nullptr;
  QAction* FAcaoSalvar = nullptr;
  QAction* FAcaoSalvarComo = nullptr;
  QAction* FAcaoFechar = nullptr;
  QAction* FAcaoSomenteLeitura = nullptr;
  QAction* FAcaoIrParaFicha = nullptr;
  QAction* FAcaoSair = nullptr;
  int FSemTitulo = 0;
};
