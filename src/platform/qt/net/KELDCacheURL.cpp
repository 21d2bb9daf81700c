#include "platform/qt/net/KELDCacheURL.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

namespace {

constexpr qsizetype kTamanhoNome = 64;       // hex SHA-256
constexpr qint64 kTamanhoMaximoMeta = 4096;  // our own records are far smaller
constexpr int kTamanhoMaximoValidador = 512;
constexpr qint64 kIdadeTemporarioAbandonado = 60 * 60;  // seconds
constexpr int kTentativasTemporario = 16;
const char* const kPastaTemporaria = "tmp";
const QLatin1StringView kSufixoTemporario(".parcial");

QByteArray Nativo(const QString& Nome) {
  return QFile::encodeName(Nome);
}

QString NomeMeta(const QString& Base) {
  return Base + QStringLiteral("-meta");
}

bool Hexadecimal(QStringView Texto) {
  return std::all_of(Texto.begin(), Texto.end(),
                     [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

bool Alfanumerico(QStringView Texto) {
  return std::all_of(Texto.begin(), Texto.end(), [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  });
}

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
  return Nome.at(Base.size()) == u'.' && ExtensaoValida(Nome.mid(Base.size() + 1)) &&
         Nome.size() > Base.size() + 1;
}

// A body or a record this store could have made: the only names it reads, prunes or removes.
bool NomeProprio(const QString& Nome) {
  const QString base = Nome.left(kTamanhoNome);
  if (base.size() != kTamanhoNome || !Hexadecimal(base)) return false;
  return Nome == NomeMeta(base) || NomeDeCorpo(Nome, base);
}

// A temporary file this store could have made (earlier versions used six characters).
bool NomeTemporarioProprio(const QString& Nome) {
  if (!Nome.endsWith(kSufixoTemporario)) return false;
  const QStringView raiz = QStringView(Nome).chopped(kSufixoTemporario.size());
  return raiz.size() >= 6 && raiz.size() <= 16 && Alfanumerico(raiz);
}

// Validators go back to the server as header values: printable ASCII only, bounded.
QByteArray ValidadorSeguro(const QByteArray& Valor) {
  if (Valor.size() > kTamanhoMaximoValidador) return {};
  for (char c : Valor)
    if (c < 0x20 || c > 0x7E) return {};
  return Valor;
}

// A regular file in the directory, looked at without following a link.
std::optional<struct stat> ArquivoRegular(int Pasta, const QString& Nome) {
  struct stat info {};
  if (::fstatat(Pasta, Nativo(Nome).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return info;
}

qint64 ModificacaoMs(const struct stat& Info) {
  return qint64(Info.st_mtim.tv_sec) * 1000 + Info.st_mtim.tv_nsec / 1000000;
}

// A directory inside Base (or at a full path, with AT_FDCWD) that may be trusted: a real one, not
// a link, owned by this user and writable by nobody else. Made if absent. Answers its
// descriptor, or -1.
int AbrirPastaConfiavel(int Base, const QByteArray& Nome) {
  ::mkdirat(Base, Nome.constData(), 0700);  // it may be there already
  const int pasta = ::openat(Base, Nome.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (pasta < 0) return -1;
  struct stat info {};
  const bool confiavel =
      ::fstat(pasta, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  if (confiavel) return pasta;
  ::close(pasta);
  return -1;
}

void Fechar(int& Descritor) {
  if (Descritor >= 0) ::close(Descritor);
  Descritor = -1;
}

bool GravarTudo(int Descritor, const char* Dados, qint64 Tamanho) {
  while (Tamanho > 0) {
    const ssize_t gravados = ::write(Descritor, Dados, static_cast<size_t>(Tamanho));
    if (gravados < 0 && errno == EINTR) continue;
    if (gravados <= 0) return false;
    Dados += gravados;
    Tamanho -= gravados;
  }
  return true;
}

// The names in a directory, read through its descriptor.
QStringList NomesNaPasta(int Pasta) {
  QStringList nomes;
  const int copia = ::dup(Pasta);
  if (copia < 0) return nomes;
  DIR* pasta = ::fdopendir(copia);
  if (!pasta) {
    ::close(copia);
    return nomes;
  }
  ::rewinddir(pasta);  // the copy shares its position with Pasta
  while (const dirent* entrada = ::readdir(pasta)) nomes << QFile::decodeName(entrada->d_name);
  ::closedir(pasta);
  return nomes;
}

struct TMeta {
  QString Arquivo;
  qint64 Tamanho = -1;
  TKELDCacheURL::TValidadores Validadores;
};

QByteArray TextoMeta(const TMeta& Meta) {
  QByteArray texto;
  texto += "arquivo=" + Meta.Arquivo.toLatin1() + '\n';
  texto += "tamanho=" + QByteArray::number(Meta.Tamanho) + '\n';
  texto += "etag=" + ValidadorSeguro(Meta.Validadores.ETag) + '\n';
  texto += "modificado=" + ValidadorSeguro(Meta.Validadores.UltimaModificacao) + '\n';
  return texto;
}

// Reads the record of Base, written from TextoMeta; anything damaged, unexpected or not a
// regular file reads as nothing.
std::optional<TMeta> LerMeta(int Pasta, const QString& Base) {
  const int arquivo =
      ::openat(Pasta, Nativo(NomeMeta(Base)).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (arquivo < 0) return std::nullopt;
  struct stat info {};
  QByteArray texto;
  if (::fstat(arquivo, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kTamanhoMaximoMeta) {
    texto.resize(info.st_size);
    const ssize_t lidos = ::read(arquivo, texto.data(), texto.size());
    texto.resize(std::max<ssize_t>(lidos, 0));
  }
  ::close(arquivo);
  TMeta meta;
  for (const QByteArray& linha : texto.split('\n')) {
    const qsizetype igual = linha.indexOf('=');
    if (igual <= 0) continue;
    const QByteArray chave = linha.left(igual), valor = linha.mid(igual + 1);
    if (chave == "arquivo") meta.Arquivo = QString::fromLatin1(valor);
    else if (chave == "tamanho") meta.Tamanho = valor.toLongLong();
    else if (chave == "etag") meta.Validadores.ETag = ValidadorSeguro(valor);
    else if (chave == "modificado") meta.Validadores.UltimaModificacao = ValidadorSeguro(valor);
  }
  if (!NomeDeCorpo(meta.Arquivo, Base) || meta.Tamanho < 0) return std::nullopt;
  return meta;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGravacao

TKELDCacheURL::TGravacao::TGravacao(TKELDCacheURL& Cache, QString NomeFinal, QByteArray Temporario, int Descritor)
    : FCache(Cache), FNomeFinal(std::move(NomeFinal)), FTemporario(std::move(Temporario)), FDescritor(Descritor) {}

TKELDCacheURL::TGravacao::~TGravacao() {
  Fechar();
  if (FTemporario.isEmpty()) return;
  std::lock_guard trava(FCache.FTrava);
  FCache.RemoverTemporario(FTemporario);
}

bool TKELDCacheURL::TGravacao::Gravar(const char* Dados, qint64 Tamanho) {
  if (FDescritor < 0 || !GravarTudo(FDescritor, Dados, Tamanho)) return false;
  FTamanho += Tamanho;
  return true;
}

bool TKELDCacheURL::TGravacao::Fechar() {
  if (FDescritor < 0) return false;
  return ::close(std::exchange(FDescritor, -1)) == 0;
}

// ---------------------------------------------------------------------------------------------
// TReserva

TKELDCacheURL::TReserva& TKELDCacheURL::TReserva::operator=(TReserva&& Outra) noexcept {
  if (this != &Outra) {
    Soltar();
    FCache = std::exchange(Outra.FCache, nullptr);
    FNome = std::move(Outra.FNome);
  }
  return *this;
}

void TKELDCacheURL::TReserva::Soltar() {
  if (TKELDCacheURL* cache = std::exchange(FCache, nullptr)) cache->SoltarReserva(FNome);
}

// ---------------------------------------------------------------------------------------------
// TKELDCacheURL

TKELDCacheURL::TKELDCacheURL(QString Diretorio, qint64 LimiteBytes) : FLimiteBytes(LimiteBytes) {
  std::lock_guard trava(FTrava);
  if (!AbrirPastas(QDir::cleanPath(std::move(Diretorio)))) AbrirPastaPrivada();
  LimparTemporarios();
  LerDiretorio();
}

TKELDCacheURL::~TKELDCacheURL() {
  std::lock_guard trava(FTrava);
  if (!FPersistente && FPasta >= 0) {
    while (!FCopias.empty()) RemoverCopia(FCopias.begin()->first);
    ::unlinkat(FPasta, kPastaTemporaria, AT_REMOVEDIR);
    ::rmdir(Nativo(FDiretorio).constData());
  }
  FecharPastas();
}

// Opens Diretorio and its temporary folder when both may be trusted, and makes them private to
// the user. Called with the lock held.
bool TKELDCacheURL::AbrirPastas(const QString& Diretorio) {
  FDiretorio = Diretorio;
  FPersistente = true;
  QDir().mkpath(QFileInfo(Diretorio).path());
  FPasta = AbrirPastaConfiavel(AT_FDCWD, Nativo(Diretorio));
  if (FPasta >= 0) FTemporaria = AbrirPastaConfiavel(FPasta, kPastaTemporaria);
  if (FTemporaria >= 0 && ::fchmod(FPasta, 0700) == 0 && ::fchmod(FTemporaria, 0700) == 0) return true;  // private
  FecharPastas();
  return false;
}

// Without a cache: a folder of our own, made afresh, that nobody else can write. Called with the
// lock held.
void TKELDCacheURL::AbrirPastaPrivada() {
  FecharPastas();
  FPersistente = false;
  QByteArray modelo = Nativo(QDir::tempPath() + QStringLiteral("/MarwenGlade-XXXXXX"));
  if (!::mkdtemp(modelo.data())) return;
  FDiretorio = QFile::decodeName(modelo);
  FPasta = AbrirPastaConfiavel(AT_FDCWD, modelo);
  if (FPasta >= 0) FTemporaria = AbrirPastaConfiavel(FPasta, kPastaTemporaria);
}

void TKELDCacheURL::FecharPastas() {
  Fechar(FTemporaria);
  Fechar(FPasta);
}

QString TKELDCacheURL::PastaPadrao() {
  QString raiz = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (raiz.isEmpty()) raiz = QDir::homePath() + QStringLiteral("/.cache");
  return raiz + QStringLiteral("/MarwenGlade/downloads");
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
  FLimiteBytes = Valor;
}

std::optional<TKELDCacheURL::TEntrada> TKELDCacheURL::Consultar(const QString& URL) {
  const QString base = NomeBase(URL);
  std::lock_guard trava(FTrava);
  if (!FPersistente || FPasta < 0) return std::nullopt;
  const std::optional<TMeta> meta = LerMeta(FPasta, base);
  if (!meta) return std::nullopt;
  const std::optional<struct stat> corpo = ArquivoRegular(FPasta, meta->Arquivo);
  if (!corpo || corpo->st_size != meta->Tamanho) return std::nullopt;
  const qint64 uso = MarcarUso(meta->Arquivo);
  if (FCopias.count(base)) FCopias[base].Uso = uso;
  else
    Indexar(base, {meta->Arquivo, NomeMeta(base)}, uso);  // stored by another process
  return TEntrada{Caminho(meta->Arquivo), meta->Validadores};
}

std::unique_ptr<TKELDCacheURL::TGravacao> TKELDCacheURL::IniciarGravacao(const QString& URL,
                                                                          const QString& Extensao) {
  const QString extensao = ExtensaoValida(Extensao) ? Extensao : QString();
  std::lock_guard trava(FTrava);
  QByteArray nome;
  int arquivo = CriarTemporario(nome);
  if (arquivo < 0 && errno == ENOENT && FPersistente) {  // the user emptied the cache meanwhile
    FecharPastas();
    if (!AbrirPastas(FDiretorio)) AbrirPastaPrivada();
    FCopias.clear();
    FTotal = 0;
    LerDiretorio();
    arquivo = CriarTemporario(nome);
  }
  if (arquivo < 0) return nullptr;
  return std::unique_ptr<TGravacao>(new TGravacao(*this, NomeArquivo(NomeBase(URL), extensao), nome, arquivo));
}

// A new file in the temporary folder, under a name of our own that nothing else has. Called with
// the lock held.
int TKELDCacheURL::CriarTemporario(QByteArray& Nome) const {
  if (FTemporaria < 0) {
    errno = ENOENT;
    return -1;
  }
  for (int tentativa = 0; tentativa < kTentativasTemporario; ++tentativa) {
    Nome = QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0') + ".parcial";
    const int arquivo =
        ::openat(FTemporaria, Nome.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (arquivo >= 0 || errno != EEXIST) return arquivo;
  }
  return -1;
}

// The record of a copy, written in the temporary folder; its name, or empty. Called with the lock
// held.
QByteArray TKELDCacheURL::GravarMetaTemporaria(const QString& NomeCorpo, qint64 Tamanho,
                                               const TValidadores& Validadores) const {
  QByteArray nome;
  const int arquivo = CriarTemporario(nome);
  if (arquivo < 0) return {};
  const QByteArray texto = TextoMeta(TMeta{NomeCorpo, Tamanho, Validadores});
  const bool gravou = GravarTudo(arquivo, texto.constData(), texto.size());
  if (::close(arquivo) == 0 && gravou) return nome;
  RemoverTemporario(nome);
  return {};
}

// Both files are renamed into place; a rename replaces whatever has the name, a link included,
// and never writes through it. No sync: a crash between the two renames leaves a record that
// does not match its body, which no lookup trusts.
QString TKELDCacheURL::Concluir(TGravacao& Gravacao, const TValidadores& Validadores) {
  if (!Gravacao.Fechar()) return {};
  const QString base = Gravacao.FNomeFinal.left(kTamanhoNome);
  const QByteArray destino = Nativo(Gravacao.FNomeFinal);

  std::lock_guard trava(FTrava);
  if (FPasta < 0) return {};
  const QByteArray meta = GravarMetaTemporaria(Gravacao.FNomeFinal, Gravacao.FTamanho, Validadores);
  if (meta.isEmpty()) return {};
  const std::optional<TMeta> anterior = LerMeta(FPasta, base);
  if (::renameat(FTemporaria, Gravacao.FTemporario.constData(), FPasta, destino.constData()) != 0) {
    RemoverTemporario(meta);
    return {};
  }
  Gravacao.FTemporario.clear();
  if (::renameat(FTemporaria, meta.constData(), FPasta, Nativo(NomeMeta(base)).constData()) != 0) {
    RemoverTemporario(meta);
    ::unlinkat(FPasta, destino.constData(), 0);
    return {};
  }
  QStringList arquivos{Gravacao.FNomeFinal, NomeMeta(base)};
  if (anterior && anterior->Arquivo != Gravacao.FNomeFinal) {
    if (FReservas.count(anterior->Arquivo))
      arquivos << anterior->Arquivo;  // still being read
    else
      ::unlinkat(FPasta, Nativo(anterior->Arquivo).constData(), 0);
  }
  Indexar(base, arquivos, MarcarUso(Gravacao.FNomeFinal));
  Podar(base);
  return Caminho(Gravacao.FNomeFinal);
}

TKELDCacheURL::TReserva TKELDCacheURL::Reservar(const QString& Arquivo) {
  const QString nome = QFileInfo(Arquivo).fileName();
  std::lock_guard trava(FTrava);
  ++FReservas[nome];
  return TReserva(this, nome);
}

// Without a cache a copy goes as soon as nobody reserves it.
void TKELDCacheURL::SoltarReserva(const QString& Nome) {
  std::lock_guard trava(FTrava);
  auto it = FReservas.find(Nome);
  if (it == FReservas.end() || --it->second > 0) return;
  FReservas.erase(it);
  const QString base = Nome.left(kTamanhoNome);
  if (!FPersistente && FCopias.count(base) && !Reservada(FCopias[base])) RemoverCopia(base);
}

// Reads what the directory holds, grouped by stem: only regular files under names of our own.
// Called with the lock held.
void TKELDCacheURL::LerDiretorio() {
  if (FPasta < 0) return;
  for (const QString& nome : NomesNaPasta(FPasta)) {
    if (!NomeProprio(nome)) continue;
    const std::optional<struct stat> info = ArquivoRegular(FPasta, nome);
    if (!info) continue;
    TCopia& copia = FCopias[nome.left(kTamanhoNome)];
    copia.Tamanho += info->st_size;
    copia.Arquivos << nome;
    if (!nome.endsWith(QStringLiteral("-meta")))  // only bodies carry the use stamp
      copia.Uso = std::max(copia.Uso, ModificacaoMs(*info));
    FTotal += info->st_size;
  }
}

// Records the files a copy consists of now. Called with the lock held.
void TKELDCacheURL::Indexar(const QString& Base, const QStringList& Arquivos, qint64 Uso) {
  TCopia& copia = FCopias[Base];
  FTotal -= copia.Tamanho;
  copia = TCopia{0, Uso, {}};
  for (const QString& arquivo : Arquivos) {
    const std::optional<struct stat> info = ArquivoRegular(FPasta, arquivo);
    if (!info) continue;
    copia.Tamanho += info->st_size;
    copia.Arquivos << arquivo;
  }
  FTotal += copia.Tamanho;
}

bool TKELDCacheURL::Reservada(const TCopia& Copia) const {
  return std::any_of(Copia.Arquivos.begin(), Copia.Arquivos.end(),
                     [this](const QString& arquivo) { return FReservas.count(arquivo) > 0; });
}

// Removes whole copies, least recently used first, until the directory fits the bound. Called
// with the lock held.
void TKELDCacheURL::Podar(const QString& Manter) {
  if (FTotal <= FLimiteBytes) return;
  std::vector<std::pair<qint64, QString>> ordem;
  for (const auto& [base, copia] : FCopias) ordem.emplace_back(copia.Uso, base);
  std::sort(ordem.begin(), ordem.end());
  for (const auto& [uso, base] : ordem) {
    if (FTotal <= FLimiteBytes) break;
    if (base == Manter || Reservada(FCopias[base])) continue;
    RemoverCopia(base);
  }
}

// Called with the lock held.
void TKELDCacheURL::RemoverCopia(const QString& Base) {
  const auto it = FCopias.find(Base);
  if (it == FCopias.end()) return;
  for (const QString& arquivo : it->second.Arquivos) ::unlinkat(FPasta, Nativo(arquivo).constData(), 0);
  FTotal -= it->second.Tamanho;
  FCopias.erase(it);
}

// Stamps the file as used now; stamps never repeat, so the order of uses survives a coarse clock.
// Called with the lock held.
qint64 TKELDCacheURL::MarcarUso(const QString& Nome) {
  FUltimoUso = std::max(QDateTime::currentMSecsSinceEpoch(), FUltimoUso + 1);
  const timespec tempos[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(FUltimoUso / 1000), (FUltimoUso % 1000) * 1000000}};
  ::utimensat(FPasta, Nativo(Nome).constData(), tempos, AT_SYMLINK_NOFOLLOW);
  return FUltimoUso;
}

// Temporary files older than an hour belong to no running transfer: a crash left them. Called
// with the lock held.
void TKELDCacheURL::LimparTemporarios() {
  if (FTemporaria < 0) return;
  const qint64 limite = QDateTime::currentMSecsSinceEpoch() - kIdadeTemporarioAbandonado * 1000;
  for (const QString& nome : NomesNaPasta(FTemporaria)) {
    if (!NomeTemporarioProprio(nome)) continue;
    const std::optional<struct stat> info = ArquivoRegular(FTemporaria, nome);
    if (info && ModificacaoMs(*info) < limite) ::unlinkat(FTemporaria, Nativo(nome).constData(), 0);
  }
}

// Called with the lock held.
void TKELDCacheURL::RemoverTemporario(const QByteArray& Nome) const {
  if (FTemporaria >= 0) ::unlinkat(FTemporaria, Nome.constData(), 0);
}

QString TKELDCacheURL::Caminho(const QString& Nome) const {
  return FDiretorio + u'/' + Nome;
}
