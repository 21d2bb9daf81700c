/*
 * Gives the open sheet Qt's types: paths, bytes and texts are converted on the way in and out, and
 * file errors become EFichaHost with a message for the user. The three ways of loading share one
 * helper, which looks for damage only after the module has refused the bytes. The open sheet calls
 * back through two functions set at construction, one that reads the character's name from content
 * bytes and one that emits EstadoMudou.
 */
#include "HostFicha.h"

#include "HostArquivos.h"
#include "HostTexto.h"

#include <QFileInfo>

namespace {

// Points into bytes without copying, so the view holds only while bytes lives unchanged.
std::string_view Conteudo(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string CaminhoNativo(const QString& arquivo) {
  return QFile::encodeName(arquivo).toStdString();
}

// Runs carregar, which hands bytes to the module; when the module refuses them and the
// saved-sheet reader finds them damaged, raises EFichaIlegivel for arquivo instead.
template <class F>
void CarregarApontandoDano(const QByteArray& bytes, const QString& arquivo, F&& carregar) {
  try {
    carregar();
  } catch (...) {
    TLeituraFicha leitura = LerFichaAteODano(bytes);
    if (leitura.Dano) throw EFichaIlegivel(arquivo, bytes.size(), std::move(leitura));
    throw;  // sound bytes the module refused: its own reason
  }
}

}  // namespace

QString TextoDoModulo(const char* texto) {
  return QString::fromStdString(Utf8DoWindows1252(texto));
}

EFichaIlegivel::EFichaIlegivel(const QString& arquivo, qint64 tamanho, TLeituraFicha leitura)
    : EFichaHost(QStringLiteral("\"%1\" não parece ser uma ficha salva.").arg(arquivo)),
      FArquivo(arquivo),
      FTamanho(tamanho),
      FLeitura(std::move(leitura)) {}

// The try covers the initializer list too, so a plug-in that makes no sheet surfaces as
// EFichaHost; other exceptions pass through.
THostFicha::THostFicha(IKELDPluginFicha* plugin, const QString& nomeProvisorio) try
    : FPlugin(plugin), FAberta(plugin, nomeProvisorio.toStdString()) {
  FAberta.SetAoLerConteudo([this](std::string_view bytes) { LerNome(bytes); });
  FAberta.SetAoMudar([this] { emit EstadoMudou(); });
} catch (const EFichaAberta& e) {
  throw EFichaHost(QString::fromStdString(e.what()));
}

QString THostFicha::Titulo() const {
  return FNome.isEmpty() ? NomeDoArquivo() : FNome;
}

QString THostFicha::NomeDoArquivo() const {
  return QString::fromStdString(FAberta.Titulo());
}

void THostFicha::LerNome(std::string_view bytes) {
  // fromRawData copies nothing, which is enough here because sobre ends with this call. A damaged
  // tail does not matter, since the name is taken from the blocks read before it.
  const QByteArray sobre = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  FNome = NomeDoPersonagem(LerFichaAteODano(sobre).Blocos);
}

void THostFicha::Abrir(const QString& arquivo) {
  const QFileInfo info(arquivo);
  // A path that does not exist passes this test and goes on to the read, whose EArquivoHost is
  // translated below.
  if (info.exists() && !info.isFile()) throw EFichaHost(QStringLiteral("\"%1\" não é um arquivo.").arg(arquivo));
  const std::string caminho = CaminhoNativo(arquivo);
  QByteArray bytes;
  try {
    bytes = QByteArray::fromStdString(LerArquivoInteiro(caminho));
  } catch (const EArquivoHost& e) {
    throw EFichaHost(QString::fromUtf8(e.what()));
  }
  // Even a sheet without datasets is no file at all: an empty one would load as a blank character.
  if (bytes.isEmpty()) throw EFichaIlegivel(arquivo, 0, TLeituraFicha());
  CarregarApontandoDano(bytes, arquivo, [&] { FAberta.AbrirLido(caminho, Conteudo(bytes)); });
}

void THostFicha::Importar(const QByteArray& bytes) {
  // These bytes come from no file, so a damage error carries an empty path.
  CarregarApontandoDano(bytes, QString(), [&] { FAberta.Importar(Conteudo(bytes)); });
}

void THostFicha::AbrirRecuperada(const QByteArray& bytes) {
  CarregarApontandoDano(bytes, QString(), [&] { FAberta.AbrirRecuperada(Conteudo(bytes)); });
}

QByteArray THostFicha::Bytes() {
  const std::vector<unsigned char> dados = FAberta.Bytes();
  return QByteArray(reinterpret_cast<const char*>(dados.data()), static_cast<qsizetype>(dados.size()));
}

void THostFicha::LerNomeAtual() {
  const QString antes = FNome;
  // The temporary from Bytes() lives until LerNome returns, which keeps the view into it valid.
  LerNome(Conteudo(Bytes()));
  if (FNome != antes) emit EstadoMudou();
}

void THostFicha::Salvar(const QString& arquivo) {
  try {
    FAberta.Salvar(CaminhoNativo(arquivo));
  } catch (const EArquivoHost& e) {
    throw EFichaHost(QString::fromUtf8(e.what()));
  }
}

void THostFicha::SetSomenteLeitura(bool valor) {
  FAberta.SetSomenteLeitura(valor);
}

void THostFicha::Acoplar(KELDHandle janela) {
  FAberta.Acoplar(janela);
}

void THostFicha::SetTamanhoMaximo(int largura, int altura) {
  FAberta.SetTamanhoMaximo(largura, altura);
}
