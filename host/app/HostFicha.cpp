#include "HostFicha.h"

#include "HostArquivos.h"
#include "HostStreams.h"

#include <QFile>
#include <QFileInfo>

// Marks a call the host makes itself (load, save, mode switch): the module reports the records it
// inserts or the edits it cancels then, and none of that is a change by the user.
class THostFicha::TSemNotificacoes {
public:
  explicit TSemNotificacoes(THostFicha& ficha) : FFicha(ficha) { ++FFicha.FOperacoesDoHost; }
  ~TSemNotificacoes() { --FFicha.FOperacoesDoHost; }
  TSemNotificacoes(const TSemNotificacoes&) = delete;
  TSemNotificacoes& operator=(const TSemNotificacoes&) = delete;

private:
  THostFicha& FFicha;
};

QString TextoDoModulo(const char* texto) {
  // Windows-1252 is Latin-1 but for these printable characters in 0x80..0x9F.
  static const char16_t Faixa80[32] = {
      0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
  QString resultado;
  for (const char* c = texto ? texto : ""; *c; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    resultado += (byte >= 0x80 && byte < 0xA0) ? QChar(Faixa80[byte - 0x80]) : QChar(byte);
  }
  return resultado;
}

EFichaIlegivel::EFichaIlegivel(const QString& arquivo, qint64 tamanho, TLeituraFicha leitura)
    : EFichaHost(QStringLiteral("\"%1\" não parece ser uma ficha salva.").arg(arquivo)),
      FArquivo(arquivo),
      FTamanho(tamanho),
      FLeitura(std::move(leitura)) {}

THostFicha::THostFicha(IKELDPluginFicha* plugin, const QString& nomeProvisorio)
    : FPlugin(plugin), FNomeProvisorio(nomeProvisorio) {
  plugin->CriarFicha(FFicha.Saida());
  if (!FFicha)
    throw EFichaHost(QStringLiteral("O plug-in \"%1\" não criou uma ficha.").arg(TextoDoModulo(plugin->GetNomePlugin())));
  FVisao = FFicha.Como<IKELDFichaVisao>();
  if (!FVisao) return;
  FController->SetAoNotificar([this] { AoNotificar(); });
  try {
    FVisao->SetFichaVisaoController(FController.get());
  } catch (...) {
    FController->SetAoNotificar(nullptr);
    throw;
  }
}

THostFicha::~THostFicha() {
  FController->SetAoNotificar(nullptr);  // the module may keep the controller past this object
  try {
    if (FVisao) {
      FVisao->LiberarVisao();
      FVisao->SetFichaVisaoController(nullptr);
    }
    FVisao.Reset();
    FFicha.Reset();
  } catch (...) {
    qWarning("keld-host: o módulo falhou ao fechar uma ficha");
  }
}

QString THostFicha::Titulo() const {
  return FNome.isEmpty() ? NomeDoArquivo() : FNome;
}

QString THostFicha::NomeDoArquivo() const {
  return FArquivo.isEmpty() ? FNomeProvisorio : QFileInfo(FArquivo).fileName();
}

void THostFicha::AoNotificar() {
  if (FOperacoesDoHost == 0) SetAlterada(true);
}

void THostFicha::SetAlterada(bool valor) {
  if (FAlterada == valor) return;
  FAlterada = valor;
  emit EstadoMudou();
}

void THostFicha::LerNome(const QByteArray& bytes) {
  FNome = NomeDoPersonagem(LerFichaAteODano(bytes).Blocos);
}

void THostFicha::Carregar(const QByteArray& bytes, const QString& arquivo) {
  auto stream = TRef<THostMemoryStream>::Emprestado(
      new THostMemoryStream(std::vector<unsigned char>(bytes.begin(), bytes.end())));
  try {
    TSemNotificacoes semNotificacoes(*this);
    FFicha->CarregarFicha(stream.get());
  } catch (...) {
    TLeituraFicha leitura = LerFichaAteODano(bytes);
    if (leitura.Dano) throw EFichaIlegivel(arquivo, bytes.size(), std::move(leitura));
    throw;  // sound bytes the module refused: its own reason
  }
  LerNome(bytes);
}

void THostFicha::Abrir(const QString& arquivo) {
  const QFileInfo info(arquivo);
  if (info.exists() && !info.isFile()) throw EFichaHost(QStringLiteral("\"%1\" não é um arquivo.").arg(arquivo));
  QByteArray bytes;
  try {
    bytes = QByteArray::fromStdString(LerArquivoInteiro(QFile::encodeName(arquivo).toStdString()));
  } catch (const EArquivoHost& e) {
    throw EFichaHost(QString::fromUtf8(e.what()));
  }
  // Even a sheet without datasets is no file at all: an empty one would load as a blank character.
  if (bytes.isEmpty()) throw EFichaIlegivel(arquivo, 0, TLeituraFicha());
  Carregar(bytes, arquivo);
  FArquivo = arquivo;
  FAlterada = false;
  emit EstadoMudou();
}

void THostFicha::Importar(const QByteArray& bytes) {
  Carregar(bytes, QString());
  FAlterada = true;
  emit EstadoMudou();
}

void THostFicha::AbrirRecuperada(const QByteArray& bytes) {
  Carregar(bytes, QString());
  SetSomenteLeitura(true);
}

QByteArray THostFicha::Bytes() {
  auto memoria = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  TSemNotificacoes semNotificacoes(*this);
  FFicha->SalvarFicha(memoria.get());
  const auto& dados = memoria->Dados();
  return QByteArray(reinterpret_cast<const char*>(dados.data()), static_cast<qsizetype>(dados.size()));
}

void THostFicha::LerNomeAtual() {
  const QString antes = FNome;
  LerNome(Bytes());
  if (FNome != antes) emit EstadoMudou();
}

void THostFicha::Salvar(const QString& arquivo) {
  const QByteArray bytes = Bytes();  // a module error here leaves every file untouched
  try {
    GravarArquivoInteiro(QFile::encodeName(arquivo).toStdString(), std::string_view(bytes.constData(), bytes.size()));
  } catch (const EArquivoHost& e) {
    throw EFichaHost(QString::fromUtf8(e.what()));
  }
  FArquivo = arquivo;
  FAlterada = false;
  LerNome(bytes);
  emit EstadoMudou();
}

void THostFicha::SetSomenteLeitura(bool valor) {
  {
    TSemNotificacoes semNotificacoes(*this);
    Bytes();  // saving posts the pending edit, which the mode switch would cancel
    FFicha->SetFichaSomenteLeitura(valor);
  }
  FSomenteLeitura = valor;
  emit EstadoMudou();
}

void THostFicha::Acoplar(KELDHandle janela) {
  if (!FVisao) return;
  FVisao->AcoplarVisao(janela);
  FAcoplada = true;
}

void THostFicha::SetTamanhoMaximo(int largura, int altura) {
  if (FVisao && FAcoplada) FVisao->SetTamanhoMaximo(largura, altura);
}
