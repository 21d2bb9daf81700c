// Picture decoding on hostile bytes: the first byte picks the reader (as a file's extension
// would), the rest is the file. A picture that decodes is made opaque on white and reduced into
// a rendition, as a downloaded picture is.
#include "pictures/KELDColorScheme.h"
#include "platform/gui/Imaging.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

namespace {

constexpr const char* Leitores[] = {"png", "jpeg", "bmp", "ico", "tiff"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_LOGGING_RULES", "default.warning=false;qt.gui.imageio*=false");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Dados, size_t Tamanho) {
  if (Tamanho < 1) return 0;
  const char* leitor = Leitores[Dados[0] % (sizeof(Leitores) / sizeof(Leitores[0]))];
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(Dados + 1), qsizetype(Tamanho - 1));
  QBuffer dispositivo(&bytes);
  dispositivo.open(QIODevice::ReadOnly);
  TDecodedImage imagem{QByteArray(leitor)};
  try {
    imagem.LoadFromDevice(&dispositivo);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  std::unique_ptr<TBitmap> bitmap = CreateBitmapOnWhite(imagem);
  TBitmap rendicao(std::min(bitmap->Width(), 64), std::min(bitmap->Height(), 48));
  DesenharAltaQualidade(rendicao.Canvas(), Rect(0, 0, rendicao.Width(), rendicao.Height()), bitmap.get());
  return 0;
}
