#include "HostAreaFicha.h"

#include "HostDialogos.h"

#include <QFocusEvent>
#include <limits>

THostAreaFicha::THostAreaFicha(std::unique_ptr<THostFicha> ficha, THostDialogos& dialogos, QWidget* parent)
    : QWidget(parent), FFicha(std::move(ficha)), FDialogos(dialogos) {
  setAttribute(Qt::WA_NativeWindow);
  setMinimumSize(200, 150);
  setFocusPolicy(Qt::TabFocus);
}

THostAreaFicha::~THostAreaFicha() {
  FFicha.reset();
}

KELDHandle THostAreaFicha::Handle() {
  const WId id = winId();
  if (id > std::numeric_limits<KELDHandle>::max())
    throw EFichaHost(QStringLiteral("A janela nativa não cabe num identificador de 32 bits."));
  return static_cast<KELDHandle>(id);
}

void THostAreaFicha::Acoplar() {
  FFicha->Acoplar(Handle());
  FFicha->SetTamanhoMaximo(width(), height());
}

void THostAreaFicha::EntregarTeclado(TEntradaTeclado entrada) {
  if (FFicha->TemVisao()) ::EntregarTeclado(winId(), entrada);
}

// Only the keyboard's own moves enter the view: the window coming back to the front, or a
// click of the host, leave the keyboard with the host.
void THostAreaFicha::focusInEvent(QFocusEvent* evento) {
  QWidget::focusInEvent(evento);
  switch (evento->reason()) {
    case Qt::TabFocusReason: EntregarTeclado(TEntradaTeclado::Primeiro); break;
    case Qt::BacktabFocusReason: EntregarTeclado(TEntradaTeclado::Ultimo); break;
    case Qt::ShortcutFocusReason: EntregarTeclado(TEntradaTeclado::Atual); break;
    default: break;
  }
}

// The view gives the keyboard back itself; the host moves its own focus on from the area.
bool THostAreaFicha::nativeEvent(const QByteArray& tipo, void* mensagem, qintptr* resultado) {
  const std::optional<bool> saida = SaidaDoTeclado(tipo, mensagem);
  if (!saida) return QWidget::nativeEvent(tipo, mensagem, resultado);
  setFocus(Qt::OtherFocusReason);
  focusNextPrevChild(*saida);
  return true;
}

void THostAreaFicha::resizeEvent(QResizeEvent* evento) {
  QWidget::resizeEvent(evento);
  PassarTamanho();
}

void THostAreaFicha::PassarTamanho() {
  if (!FPassarTamanho) return;
  try {
    FFicha->SetTamanhoMaximo(width(), height());
  } catch (...) {
    FPassarTamanho = false;
    // Shown once the resize is over: a modal box inside a resize would re-enter the layout.
    QMetaObject::invokeMethod(this, [this, mensagem = MensagemDaExcecaoAtual()] {
      FDialogos.MostrarErro(QStringLiteral("Erro ao redimensionar a ficha"), mensagem);
    }, Qt::QueuedConnection);
  }
}
