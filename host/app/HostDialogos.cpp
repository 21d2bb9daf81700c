/*
 * Puts the host's questions and errors on screen as modal Qt dialogs and turns each answer into a
 * plain value: an enum, a flag, an index or a path. Opening and saving share one file dialog
 * routine, fed with the texts of the kind of file asked for. Cancelling a dialog comes back as the
 * answer that goes no further: Cancelar, false, -1 or an empty path. The silent variant prints
 * errors instead, and the last function runs an action so that its failure ends in an error
 * message rather than in an exception.
 */
#include "HostDialogos.h"

#include "HostTexto.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <exception>

namespace {

// Extensao has no dot, and Filtro lists its entries split by ";;", the form QFileDialog takes. The
// texts are UTF-8 literals, so the pointers stay valid after the struct is copied.
struct TDescricaoArquivo {
  const char* Extensao;
  const char* Filtro;
  const char* Abrir;
  const char* Salvar;
};

// Ficha leaves the switch and takes the return at the end, which also serves a value outside the
// enum.
TDescricaoArquivo Descricao(THostDialogos::TTipoArquivo tipo) {
  switch (tipo) {
    case THostDialogos::TTipoArquivo::Json:
      return {"json", "JSON de ficha (*.json);;Todos os arquivos (*)", "Importar ficha de JSON",
              "Exportar ficha como JSON"};
    case THostDialogos::TTipoArquivo::Imagem:
      return {"png", "Imagem PNG (*.png);;Todos os arquivos (*)", "Abrir imagem", "Exportar as páginas como imagem"};
    case THostDialogos::TTipoArquivo::Ficha: break;
  }
  return {"ficha", "Fichas (*.ficha);;Todos os arquivos (*)", "Abrir ficha", "Salvar ficha como"};
}

// The default suffix is added to a name typed without one before the dialog asks about
// replacing a file, so the question is about the file that will be written.
QString PedirArquivo(QWidget* pai, THostDialogos::TTipoArquivo tipo, bool salvar, const QString& sugestao) {
  const TDescricaoArquivo descricao = Descricao(tipo);
  QFileDialog dialogo(pai, QString::fromUtf8(salvar ? descricao.Salvar : descricao.Abrir), sugestao,
                      QString::fromUtf8(descricao.Filtro));
  dialogo.setAcceptMode(salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving must accept a name that does not exist yet; opening accepts only a file that does.
  dialogo.setFileMode(salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialogo.setDefaultSuffix(QString::fromLatin1(descricao.Extensao));
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return QString();
  return dialogo.selectedFiles().constFirst();
}

}  // namespace

void THostDialogos::MostrarErro(const QString& titulo, const QString& mensagem) {
  QMessageBox::critical(FPai, titulo, mensagem);
}

THostDialogos::TResposta THostDialogos::PerguntarSalvar(const QString& nomeFicha) {
  const auto botao = QMessageBox::warning(
      FPai, QStringLiteral("Alterações não salvas"),
      QStringLiteral("A ficha \"%1\" tem alterações que não foram salvas.\nDeseja salvá-las?").arg(nomeFicha),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  // Escape and the box's close button count as Cancel, so they reach the last return.
  if (botao == QMessageBox::Save) return TResposta::Salvar;
  if (botao == QMessageBox::Discard) return TResposta::Descartar;
  return TResposta::Cancelar;
}

THostDialogos::TResposta THostDialogos::PerguntarSalvarTodas(const QStringList& nomesFichas) {
  // The count fills %1 before the names fill %2: text put in last is not searched again, so a
  // character named "%2" stays as typed.
  QMessageBox caixa(QMessageBox::Warning, QStringLiteral("Alterações não salvas"),
                    QStringLiteral("%1 fichas têm alterações que não foram salvas:\n\n%2\n\nDeseja salvá-las?")
                        .arg(nomesFichas.size())
                        .arg(nomesFichas.join(QLatin1Char('\n'))),
                    QMessageBox::NoButton, FPai);
  QPushButton* salvar = caixa.addButton(QStringLiteral("&Salvar todas"), QMessageBox::AcceptRole);
  QPushButton* descartar = caixa.addButton(QStringLiteral("&Descartar todas"), QMessageBox::DestructiveRole);
  caixa.addButton(QStringLiteral("&Cancelar"), QMessageBox::RejectRole);
  caixa.setDefaultButton(salvar);
  caixa.exec();
  if (caixa.clickedButton() == salvar) return TResposta::Salvar;
  if (caixa.clickedButton() == descartar) return TResposta::Descartar;
  return TResposta::Cancelar;
}

bool THostDialogos::PerguntarAbrirDanificada(const QString& mensagem) {
  QMessageBox caixa(QMessageBox::Warning, QStringLiteral("Ficha danificada"), mensagem, QMessageBox::NoButton, FPai);
  QPushButton* abrir = caixa.addButton(QStringLiteral("&Abrir somente para leitura"), QMessageBox::AcceptRole);
  QPushButton* desistir = caixa.addButton(QStringLiteral("&Desistir"), QMessageBox::RejectRole);
  // Enter and Escape both give up, so opening a damaged sheet takes a deliberate choice.
  caixa.setDefaultButton(desistir);
  caixa.exec();
  return caixa.clickedButton() == abrir;
}

int THostDialogos::EscolherPlugin(const QStringList& nomes) {
  bool escolheu = false;
  const QString nome = QInputDialog::getItem(FPai, QStringLiteral("Tipo de ficha"),
                                             QStringLiteral("Escolha o tipo de ficha:"), nomes, 0, false, &escolheu);
  // The flag decides, because getItem can return a text even when the dialog was cancelled.
  return escolheu ? static_cast<int>(nomes.indexOf(nome)) : -1;
}

QString THostDialogos::PedirArquivoParaAbrir(TTipoArquivo tipo) {
  return PedirArquivo(FPai, tipo, false, QString());
}

QString THostDialogos::PedirArquivoParaSalvar(const QString& sugestao, TTipoArquivo tipo) {
  return PedirArquivo(FPai, tipo, true, sugestao);
}

void THostDialogosSilenciosos::MostrarErro(const QString& titulo, const QString& mensagem) {
  std::fprintf(stderr, "keld-host: %s: %s\n", qUtf8Printable(titulo), qUtf8Printable(mensagem));
}

QString MensagemDaExcecaoAtual() {
  return QString::fromStdString(TextoDaExcecaoAtual("O módulo falhou com um erro desconhecido."));
}

bool ExecutarMostrandoErro(THostDialogos& dialogos, const QString& titulo, const std::function<void()>& acao) {
  try {
    acao();
    return true;
  } catch (...) {
    // The text is taken here, inside the handler, because it is read from the exception in flight.
    dialogos.MostrarErro(titulo, MensagemDaExcecaoAtual());
    return false;
  }
}
