#include "HostAreaFicha.h"

#include "HostDialogos.h"

#include <limits>

THostAreaFicha::THostAreaFicha(std::unique_ptr<THostFicha> ficha, THostDialogos& dialogos, QWidget* parent)
    : QWidget(parent), FFicha(std::move(ficha)), FDialogos(dialogos) {
  setAttribute(Qt::WA_NativeWindow);
  setMinimumSize(200, 150);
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
