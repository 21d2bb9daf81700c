/*
 * Stores downloaded bodies on disk under the SHA-256 of their URL, each with a small record of its
 * file name, size and validators. A download goes from IniciarGravacao through Gravar into a
 * temporary file, and Concluir renames it into place, writes the record and prunes old copies.
 * Consultar answers only when record and body agree. FCopias and FTotal mirror the directory in
 * memory and, like FReservas, are used under FTrava; a reservation keeps Podar from deleting a
 * body that is being read.
 */
#include "platform/net/KELDCacheURL.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

constexpr qsizetype kTamanhoNome = 64;       // hex SHA-256
constexpr qint64 kTamanhoMaximoMeta = 4096;  // our own records are far smaller
constexpr int kTamanhoMaximoValidador = 512;
constexpr qint64 kIdadeTemporarioAbandonado = 60 * 60;  // seconds
const QFileDevice::Permissions kSoDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString NomeMeta(const QString& Base) {
  return Base + QStringLiteral("-meta");
}

// At most eight lower-case letters or digits, so no separator or dot can get into a file name. The
// empty extension passes too.
bool ExtensaoValida(const QString& Extensao) {
  if (Extensao.size() > 8) return false;
  return std::all_of(Extensao.begin(), Extensao.end(), [](QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
  });
}

QString NomeArquivo(const QString& Base, const QString& Extensao) {
  return Extensao.isEmpty() ? Base : Base + u'.' + Extensao;
}

// A file name this store could have given the body of Base.
bool NomeDeCorpo(const QString& Nome, const QString& Base) {
  if (!Nome.startsWith(Base)) return false;
  if (Nome.size() == Base.size()) return true;
  // The length test refuses a bare trailing dot, which ExtensaoValida would accept as an empty
  // extension. The record's own name fails at the '-' of "-meta".
  return Nome.at(Base.size()) == u'.' && ExtensaoValida(Nome.mid(Base.size() + 1)) &&
         Nome.size() > Base.size() + 1;
}

// Validators go back to the server as header values: printable ASCII only, bounded.
QByteArray ValidadorSeguro(const QByteArray& Valor) {
  if (Valor.size() > kTamanhoMaximoValidador) return {};
  for (char c : Valor)
    if (c < 0x20 || c > 0x7E) return {};
  return Valor;
}

// Uses wide characters on Windows and Qt's file name encoding elsewhere, so that std::filesystem
// names the same file as QFile does.
std::filesystem::path CaminhoNativo(const QString& Caminho) {
#ifdef Q_OS_WIN
  return std::filesystem::path(Caminho.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(Caminho).toStdString());
#endif
}

bool CriarPastaPrivada(const QString& Pasta) {
  if (!QDir().mkpath(Pasta)) return false;
  return QFile::setPermissions(Pasta, kSoDono);
}

// Tamanho starts at -1 so that a record without a size line is refused by LerMeta.
struct TMeta {
  QString Arquivo;
  qint64 Tamanho = -1;
  TKELDCacheURL::TValidadores Validadores;
};

// Reads a record written by GravarMeta; anything damaged or unexpected reads as nothing.
std::optional<TMeta> LerMeta(const QString& Caminho, const QString& Base) {
  QFile arquivo(Caminho);
  if (!arquivo.open(QIODevice::ReadOnly) || arquivo.size() > kTamanhoMaximoMeta) return std::nullopt;
  TMeta meta;
  for (const QByteArray& linha : arquivo.readAll().split('\n')) {
    // Only the first '=' separates, so a value may hold more of them: etag="a=b" gives the key
    // etag and the value "a=b", quotes included.
    const qsizetype igual = linha.indexOf('=');
    if (igual <= 0) continue;
    const QByteArray chave = linha.left(igual), valor = linha.mid(igual + 1);
    if (chave == "arquivo") meta.Arquivo = QString::fromLatin1(valor);
    else if (chave == "tamanho") meta.Tamanho = valor.toLongLong();
    else if (chave == "etag") meta.Validadores.ETag = ValidadorSeguro(valor);
    else if (chave == "modificado") meta.Validadores.UltimaModificacao = ValidadorSeguro(valor);
  }
  // The name read from disk must be one this store could have made for Base, so a record cannot
  // point at another copy or outside the directory.
  if (!NomeDeCorpo(meta.Arquivo, Base) || meta.Tamanho < 0) return std::nullopt;
  return meta;
}

bool GravarMeta(const QString& Caminho, const TMeta& Meta) {
  QSaveFile arquivo(Caminho);
  if (!arquivo.open(QIODevice::WriteOnly)) return false;
  QByteArray texto;
  texto += "arquivo=" + Meta.Arquivo.toLatin1() + '\n';
  texto += "tamanho=" + QByteArray::number(Meta.Tamanho) + '\n';
  texto += "etag=" + ValidadorSeguro(Meta.Validadores.ETag) + '\n';
  texto += "modificado=" + ValidadorSeguro(Meta.Validadores.UltimaModificacao) + '\n';
  // QSaveFile replaces the old record only at commit; after a failed write the previous one stays
  // whole.
  return arquivo.write(texto) == texto.size() && arquivo.commit();
}

}  // namespace

TKELDCacheURL::TGravacao::TGravacao(QString NomeFinal, std::unique_ptr<QTemporaryFile> Temporario)
    : FNomeFinal(std::move(NomeFinal)), FTemporario(std::move(Temporario)) {}

TKELDCacheURL::TGravacao::~TGravacao() = default;

bool TKELDCacheURL::TGravacao::Gravar(const char* Dados, qint64 Tamanho) {
  // FTamanho counts complete writes only; Concluir puts it in the record as the size Consultar
  // will demand.
  if (FTemporario->write(Dados, Tamanho) != Tamanho) return false;
  FTamanho += Tamanho;
  return true;
}

TKELDCacheURL::TReserva& TKELDCacheURL::TReserva::operator=(TReserva&& Outra) noexcept {
  if (this != &Outra) {
    // The reservation held so far is given back before the other one is taken over. The exchange
    // empties Outra, so its destruction releases nothing.
    Soltar();
    FCache = std::exchange(Outra.FCache, nullptr);
    FNome = std::move(Outra.FNome);
  }
  return *this;
}

void TKELDCacheURL::TReserva::Soltar() {
  // Nulling FCache first makes a second call do nothing, so one reservation is counted down once.
  if (TKELDCacheURL* cache = std::exchange(FCache, nullptr)) cache->SoltarReserva(FNome);
}

TKELDCacheURL::TKELDCacheURL(QString Diretorio, qint64 LimiteBytes)
    : FDiretorio(QDir::cleanPath(std::move(Diretorio))), FLimiteBytes(LimiteBytes) {
  // The folders must exist before they are listed. LerDiretorio counts what is there but prunes
  // nothing; that waits for the next Concluir.
  CriarPastaPrivada(FDiretorio);
  CriarPastaPrivada(PastaTemporaria());
  LimparTemporarios();
  LerDiretorio();
}

TKELDCacheURL::~TKELDCacheURL() = default;

namespace {

QString PastaPadrao() {
  QString raiz = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (raiz.isEmpty()) raiz = QDir::homePath() + QStringLiteral("/.cache");
  return raiz + QStringLiteral("/MarwenGlade/downloads");
}

}  // namespace

TKELDCacheURL& TKELDCacheURL::Padrao() {
  // Built at the first call; the language makes this initialisation happen once even when several
  // threads arrive together.
  static TKELDCacheURL cache(PastaPadrao());
  return cache;
}

QString TKELDCacheURL::NomeBase(const QString& URL) {
  return QString::fromLatin1(QCryptographicHash::hash(URL.toUtf8(), QCryptographicHash::Sha256).toHex());
}

qint64 TKELDCacheURL::LimiteBytes() const {
  std::lock_guard trava(FTrava);
  return FLimiteBytes;
}

void TKELDCacheURL::SetLimiteBytes(qint64 Valor) {
  std::lock_guard trava(FTrava);
  // Only stores the bound. A lower one takes effect when the next Concluir calls Podar.
  FLimiteBytes = Valor;
}

std::optional<TKELDCacheURL::TEntrada> TKELDCacheURL::Consultar(const QString& URL) {
  const QString base = NomeBase(URL);
  std::lock_guard trava(FTrava);
  const std::optional<TMeta> meta = LerMeta(Caminho(NomeMeta(base)), base);
  if (!meta) return std::nullopt;
  const QString caminho = Caminho(meta->Arquivo);
  const QFileInfo info(caminho);
  // A body that is gone or whose size differs from the record counts as not stored, and the caller
  // gets no entry.
  if (!info.isFile() || info.size() != meta->Tamanho) return std::nullopt;
  const qint64 uso = MarcarUso(caminho);
  // For a copy already indexed only the use stamp changes; its files and size stay as recorded.
  if (FCopias.count(base)) FCopias[base].Uso = uso;
  else Indexar(base, {caminho, Caminho(NomeMeta(base))}, uso);  // stored by another process
  return TEntrada{caminho, meta->Validadores};
}

std::unique_ptr<TKELDCacheURL::TGravacao> TKELDCacheURL::IniciarGravacao(const QString& URL,
                                                                          const QString& Extensao) {
  // An unacceptable extension is dropped and the body stored without one; it does not stop the
  // download.
  const QString extensao = ExtensaoValida(Extensao) ? Extensao : QString();
  auto temporario = std::make_unique<QTemporaryFile>(PastaTemporaria() + QStringLiteral("/XXXXXX.parcial"));
  {
    std::lock_guard trava(FTrava);
    CriarPastaPrivada(PastaTemporaria());  // the user may have emptied the cache meanwhile
    if (!temporario->open()) return nullptr;
  }
  return std::unique_ptr<TGravacao>(new TGravacao(NomeArquivo(NomeBase(URL), extensao), std::move(temporario)));
}

// Returns the stored path, or an empty string on failure. The caller must not write to Gravacao
// afterwards, since its file is closed here.
QString TKELDCacheURL::Concluir(TGravacao& Gravacao, const TValidadores& Validadores) {
  QTemporaryFile& temporario = *Gravacao.FTemporario;
  // Flushing first brings out a late write error, such as a full disk, before the file can replace
  // a stored copy.
  if (!temporario.flush()) return {};
  temporario.close();
  const QString base = Gravacao.FNomeFinal.left(kTamanhoNome);
  const QString destino = Caminho(Gravacao.FNomeFinal);

  std::lock_guard trava(FTrava);
  // Read before GravarMeta overwrites it: the old record is what names the previous body, whose
  // extension may differ.
  const std::optional<TMeta> anterior = LerMeta(Caminho(NomeMeta(base)), base);
  std::error_code erro;
  // Replaces an existing destination, which QFile::rename would refuse to do. The temporary folder
  // lies inside the cache directory, so this is normally a move within one file system.
  std::filesystem::rename(CaminhoNativo(temporario.fileName()), CaminhoNativo(destino), erro);
  if (erro) return {};
  // Until this point the temporary file deletes itself with Gravacao, which cleans up after the
  // failed returns above.
  temporario.setAutoRemove(false);
  // The record follows the body, so a new record does not name a file that is not yet in place. If
  // it cannot be written, the body goes too.
  if (!GravarMeta(Caminho(NomeMeta(base)), TMeta{Gravacao.FNomeFinal, Gravacao.FTamanho, Validadores})) {
    QFile::remove(destino);
    return {};
  }
  QStringList arquivos{destino, Caminho(NomeMeta(base))};
  if (anterior && anterior->Arquivo != Gravacao.FNomeFinal) {
    // Listing the old body with the copy keeps its bytes in FTotal and lets Reservada find its
    // reservation.
    if (FReservas.count(anterior->Arquivo)) arquivos << Caminho(anterior->Arquivo);  // still being read
    else QFile::remove(Caminho(anterior->Arquivo));
  }
  Indexar(base, arquivos, MarcarUso(destino));
  Podar(base);
  return destino;
}

TKELDCacheURL::TReserva TKELDCacheURL::Reservar(const QString& Arquivo) {
  const QString nome = QFileInfo(Arquivo).fileName();
  std::lock_guard trava(FTrava);
  // Counted by bare file name, as Reservada looks it up. Two readers of one body make 2, and the
  // entry goes when the second releases it.
  ++FReservas[nome];
  return TReserva(this, nome);
}

void TKELDCacheURL::SoltarReserva(const QString& Nome) {
  std::lock_guard trava(FTrava);
  auto it = FReservas.find(Nome);
  if (it != FReservas.end() && --it->second == 0) FReservas.erase(it);
}

// Reads what the directory holds, grouped by stem. Called once, by the constructor.
void TKELDCacheURL::LerDiretorio() {
  std::lock_guard trava(FTrava);
  for (const QFileInfo& info : QDir(FDiretorio).entryInfoList(QDir::Files | QDir::Hidden)) {
    const QString nome = info.fileName();
    // The first 64 characters are the hash, so a body and its "-meta" record fall into the same
    // copy.
    TCopia& copia = FCopias[nome.left(kTamanhoNome)];
    copia.Tamanho += info.size();
    copia.Arquivos << info.absoluteFilePath();
    if (!nome.endsWith(QStringLiteral("-meta")))  // only bodies carry the use stamp
      copia.Uso = std::max(copia.Uso, info.lastModified().toMSecsSinceEpoch());
    FTotal += info.size();
  }
}

// Records the files a copy consists of now. Called with the lock held.
void TKELDCacheURL::Indexar(const QString& Base, const QStringList& Arquivos, qint64 Uso) {
  TCopia& copia = FCopias[Base];
  // Takes the old size out before the new one goes in: with a total of 1000, a copy growing from
  // 300 to 500 gives 700 and then 1200.
  FTotal -= copia.Tamanho;
  copia = TCopia{0, Uso, {}};
  for (const QString& arquivo : Arquivos) {
    const QFileInfo info(arquivo);
    if (!info.isFile()) continue;
    copia.Tamanho += info.size();
    copia.Arquivos << arquivo;
  }
  FTotal += copia.Tamanho;
}

bool TKELDCacheURL::Reservada(const TCopia& Copia) const {
  return std::any_of(Copia.Arquivos.begin(), Copia.Arquivos.end(),
                     [this](const QString& arquivo) { return FReservas.count(QFileInfo(arquivo).fileName()) > 0; });
}

// Removes whole copies, least recently used first, until the directory fits the bound. Called
// with the lock held.
void TKELDCacheURL::Podar(const QString& Manter) {
  if (FTotal <= FLimiteBytes) return;
  std::vector<std::pair<qint64, QString>> ordem;
  // The order is copied out of the map because the loop below erases from it. Pairs sort by use
  // stamp first, so the oldest use comes first.
  for (const auto& [base, copia] : FCopias) ordem.emplace_back(copia.Uso, base);
  std::sort(ordem.begin(), ordem.end());
  for (const auto& [uso, base] : ordem) {
    if (FTotal <= FLimiteBytes) break;
    const TCopia& copia = FCopias[base];
    // The copy just stored and reserved ones are skipped, so the total may stay above the bound
    // after the loop.
    if (base == Manter || Reservada(copia)) continue;
    for (const QString& arquivo : copia.Arquivos) QFile::remove(arquivo);
    // The size must be subtracted before the erase, which ends the life of the object copia refers
    // to.
    FTotal -= copia.Tamanho;
    FCopias.erase(base);
  }
}

// Stamps the file as used now; stamps never repeat, so the order of uses survives a coarse clock.
qint64 TKELDCacheURL::MarcarUso(const QString& Caminho) {
  // When the clock still reads 5000 and the last stamp was 5000, the new one is 5001. The stamp is
  // also the file's modification time, from which LerDiretorio recovers the order at the next
  // start.
  FUltimoUso = std::max(QDateTime::currentMSecsSinceEpoch(), FUltimoUso + 1);
  QFile arquivo(Caminho);
  if (arquivo.open(QIODevice::ReadOnly))
    arquivo.setFileTime(QDateTime::fromMSecsSinceEpoch(FUltimoUso), QFileDevice::FileModificationTime);
  return FUltimoUso;
}

// Temporary files older than an hour belong to no running transfer: a crash left them.
void TKELDCacheURL::LimparTemporarios() {
  const QDateTime limite = QDateTime::currentDateTime().addSecs(-kIdadeTemporarioAbandonado);
  std::lock_guard trava(FTrava);
  for (const QFileInfo& info : QDir(PastaTemporaria()).entryInfoList(QDir::Files | QDir::Hidden))
    if (info.lastModified() < limite) QFile::remove(info.absoluteFilePath());
}

QString TKELDCacheURL::Caminho(const QString& Nome) const {
  return FDiretorio + u'/' + Nome;
}

QString TKELDCacheURL::PastaTemporaria() const {
  return FDiretorio + QStringLiteral("/tmp");
}
