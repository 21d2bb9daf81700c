#include "HostDialogos.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <cstdio>
#include <exception>

namespace {

const QString FiltroFichas = QStringLiteral("Fichas (*.ficha);;Todos os arquivos (*)");

}  // namespace

void THostDialogos::MostrarErro(const QString& titulo, const QString& mensagem) {
  QMessageBox::critical(FPai, titulo, mensagem);
}

THostDialogos::TResposta THostDialogos::PerguntarSalvar(const QString& nomeFicha) {
  const auto botao = QMessageBox::warning(
      FPai, QStringLiteral("Alterações não salvas"),
      QStringLiteral("A ficha \"%1\" tem alterações que não foram salvas.\nDeseja salvá-las?").arg(nomeFicha),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (botao == QMessageBox::Save) return TResposta::Salvar;
  if (botao == QMessageBox::Discard) return TResposta::Descartar;
  return TResposta::Cancelar;
}

int THostDialogos::EscolherPlugin(const QStringList& nomes) {
  bool escolheu = false;
  const QString nome = QInputDialog::getItem(FPai, QStringLiteral("Tipo de ficha"),
                                             QStringLiteral("Escolha o tipo de ficha:"), nomes, 0, false, &escolheu);
  return escolheu ? static_cast<int>(nomes.indexOf(nome)) : -1;
}

QString THostDialogos::PedirArquivoParaAbrir() {
  return QFileDialog::getOpenFileName(FPai, QStringLiteral("Abrir ficha"), QString(), FiltroFichas);
}

QString THostDialogos::PedirArquivoParaSalvar(const QString& sugestao) {
  return QFileDialog::getSaveFileName(FPai, QStringLiteral("Salvar ficha como"), sugestao, FiltroFichas);
}

void THostDialogosSilenciosos::MostrarErro(const QString& titulo, const QString& mensagem) {
  std::fprintf(stderr, "keld-host: %s: %s\n", qUtf8Printable(titulo), qUtf8Printable(mensagem));
}

QString MensagemDaExcecaoAtual() {
  try {
    throw;
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("O módulo falhou com um erro desconhecido.");
  }
}

bool ExecutarMostrandoErro(THostDialogos& dialogos, const QString& titulo, const std::function<void()>& acao) {
  try {
    acao();
    return true;
  } catch (...) {
    dialogos.MostrarErro(titulo, MensagemDaExcecaoAtual());
    return false;
  }
}
