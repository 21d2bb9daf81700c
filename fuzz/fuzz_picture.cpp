// The module's picture path on hostile bytes, as a downloaded portrait takes it. The input's tail
// sets the scene, its head is the file: written under one of the extensions the picture container
// registers (or one it does not know), announced renditions, a made-up download report and a
// region to draw into. The inner picture draws its progress bar, loads the file (the choice of
// the kind by the leading bytes or the extension, the size checks before decoding, decoding, the
// bitmap on white, the renditions it prepares) and draws again: the picture or the status text.
// The size rule is also asked about a declared size of its own and its answer checked.
#include "pictures/KELDUrlPicture.h"
#include "platform/gui/Imaging.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class TInnerDoFuzz : public TInnerUrlPicture {
public:
  using TInnerUrlPicture::URLGetterInicio;
  using TInnerUrlPicture::URLGetterProgresso;
};

QTemporaryDir* Pasta = nullptr;  // this process's own, for the picture file

struct TRegiao {
  TRect Retangulo;
  bool Stretch, Center, Proporcional, BoaQualidade;
};

// A reduced size must fit the limit, keep inside the declared one and keep its proportions to
// within the rounding of halving.
void ConferirTamanhoDecodificado(FuzzedDataProvider& Dados) {
  const TPoint declarado{Dados.ConsumeIntegral<int>(), Dados.ConsumeIntegral<int>()};
  const TPoint tamanho = DecodedSize(declarado, Dados.ConsumeBool());
  if (tamanho.X <= 0 || tamanho.Y <= 0) return;
  const std::int64_t pixels = std::int64_t(tamanho.X) * tamanho.Y;
  if (pixels > MaxDecodedImageBytes / 4 || tamanho.X > declarado.X || tamanho.Y > declarado.Y) std::abort();
  const std::int64_t cruzado = std::int64_t(tamanho.X) * declarado.Y - std::int64_t(tamanho.Y) * declarado.X;
  if (std::llabs(cruzado) > std::int64_t(declarado.X) + declarado.Y) std::abort();
}

QString EscreverArquivo(const std::string& Bytes, const QString& Extensao) {
  const QString caminho = Pasta->filePath(QStringLiteral("figura") + (Extensao.isEmpty() ? QString() : u'.' + Extensao));
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  arquivo.write(Bytes.data(), qint64(Bytes.size()));
  return caminho;
}

TRegiao EscolherRegiao(FuzzedDataProvider& Dados) {
  const int x = Dados.ConsumeIntegralInRange(-200, 200);
  const int y = Dados.ConsumeIntegralInRange(-200, 200);
  const int w = Dados.ConsumeIntegralInRange(0, 600);
  const int h = Dados.ConsumeIntegralInRange(0, 600);
  return {Bounds(x, y, w, h), Dados.ConsumeBool(), Dados.ConsumeBool(), Dados.ConsumeBool(), Dados.ConsumeBool()};
}

void Desenhar(TInnerUrlPicture& Inner, const TRegiao& Regiao) {
  TBitmap tela(160, 120);
  Inner.DesenharEm(tela.Canvas(), Regiao.Retangulo, Regiao.Stretch, Regiao.Center, Regiao.Proporcional,
                   Regiao.BoaQualidade);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_LOGGING_RULES", "default.warning=false;qt.gui.imageio*=false");
  static QGuiApplication app(*argc, *argv);
  RegisterImageFormats();
  Pasta = new QTemporaryDir;
  return Pasta->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Tamanho) {
  FuzzedDataProvider dados(Bytes, Tamanho);
  const std::vector<String> extensoes = TPicture::FileFormats();
  const int escolhida = dados.ConsumeIntegralInRange<int>(0, int(extensoes.size()));
  const QString extensao = escolhida < int(extensoes.size()) ? QString(extensoes[escolhida]) : QStringLiteral("dat");
  ConferirTamanhoDecodificado(dados);

  auto* inner = Construct<TInnerDoFuzz>();
  inner->AdicionarReferencia();
  inner->SetMaxBytes(dados.ConsumeIntegral<int>());
  const int renditions = dados.ConsumeIntegralInRange(0, 3);
  TRegiao primeira{};
  for (int i = 0; i < renditions; ++i) {
    const int w = dados.ConsumeIntegralInRange(1, 400), h = dados.ConsumeIntegralInRange(1, 400);
    const bool center = dados.ConsumeBool(), stretch = dados.ConsumeBool(), proporcional = dados.ConsumeBool();
    inner->AddTamanhoDesejado(w, h, center, stretch, proporcional);
    if (i == 0) primeira = {Bounds(-10, 5, w, h), stretch, center, proporcional, true};
  }
  TRegiao regiao = EscolherRegiao(dados);
  if (renditions > 0 && dados.ConsumeBool()) regiao = primeira;  // drawn from the rendition
  const std::int32_t posicao = dados.ConsumeIntegral<std::int32_t>();
  const std::int32_t maximo = dados.ConsumeIntegral<std::int32_t>();

  inner->URLGetterInicio(inner);
  try {
    inner->URLGetterProgresso(posicao, maximo);
  } catch (const EAbort&) {
    // above the size limit: the download would stop here
  }
  Desenhar(*inner, regiao);
  inner->CarregarArquivo(EscreverArquivo(dados.ConsumeRemainingBytesAsString(), extensao));
  Desenhar(*inner, regiao);
  inner->RemoverReferencia();
  return 0;
}
