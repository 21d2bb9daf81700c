#include "platform/qt/net/KELDTransferenciaURLQt.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace {

// file: addresses are read by LerArquivoLocal, never by libcurl.
const char* const kProtocolos = "http,https,ftp";
const char* const kProtocolosRedirecionamento = "http,https";
const char* const kAgente = "MarwenGlade/0.1";
// Larger reads than libcurl's default mean fewer writes and fewer progress reports per byte.
constexpr long kTamanhoBuffer = 256 * 1024;

// The QUrl of an accepted address: the store's key and the name it gives the file come from it.
std::optional<QUrl> URLAceita(const TPedidoURL& Pedido, QString& CaminhoLocal) {
  const std::optional<TEnderecoURL> endereco = EnderecoAceito(Pedido.URL);
  if (!endereco) return std::nullopt;
  if (endereco->Esquema == TEsquemaURL::Arquivo) {
    CaminhoLocal = endereco->CaminhoLocal;
    return QUrl::fromLocalFile(CaminhoLocal);
  }
  const QUrl url(endereco->Texto, QUrl::TolerantMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

// The extension readers expect for the picture types a server names.
QString ExtensaoDoTipo(const char* Tipo) {
  if (!Tipo) return {};
  const QByteArray tipo = QByteArray(Tipo).split(';').first().trimmed().toLower();
  static const std::pair<const char*, const char*> kTipos[] = {
      {"image/png", "png"},      {"image/jpeg", "jpg"},   {"image/jpg", "jpg"},
      {"image/pjpeg", "jpg"},    {"image/bmp", "bmp"},    {"image/x-bmp", "bmp"},
      {"image/x-ms-bmp", "bmp"}, {"image/x-icon", "ico"}, {"image/vnd.microsoft.icon", "ico"},
      {"image/tiff", "tif"},     {"image/gif", "gif"},    {"image/x-wmf", "wmf"},
      {"image/wmf", "wmf"},      {"image/x-emf", "emf"},  {"image/emf", "emf"}};
  for (const auto& [nome, extensao] : kTipos)
    if (tipo == nome) return QString::fromLatin1(extensao);
  return {};
}

QString ExtensaoDaURL(const QUrl& URL) {
  const QString nome = URL.fileName();
  const qsizetype ponto = nome.lastIndexOf(u'.');
  return ponto < 0 ? QString() : nome.mid(ponto + 1).toLower();
}

struct TCurl {
  CURL* Handle = curl_easy_init();
  curl_slist* Cabecalhos = nullptr;
  ~TCurl() {
    if (Handle) curl_easy_cleanup(Handle);
    curl_slist_free_all(Cabecalhos);
  }
};

struct TDescritor {
  explicit TDescritor(int AValor) : Valor(AValor) {}
  ~TDescritor() {
    if (Valor >= 0) ::close(Valor);
  }
  TDescritor(const TDescritor&) = delete;
  TDescritor& operator=(const TDescritor&) = delete;
  const int Valor;
};

}  // namespace

// What one run of Executar learns while the resource arrives.
struct TKELDTransferenciaURLQt::TEstado {
  TEstado(TKELDCacheURL& ACache, IKELDOuvinteTransferencia& AOuvinte, const TLimitesTransferencia& ALimites)
      : Cache(ACache), Ouvinte(AOuvinte), Limites(ALimites), Vigia(ALimites) {}

  TKELDCacheURL& Cache;
  IKELDOuvinteTransferencia& Ouvinte;
  const TLimitesTransferencia& Limites;
  TVigiaTransferencia Vigia;
  CURL* Curl = nullptr;  // none for a local file
  QString Chave;         // the URL as fetched: the store's key
  QString ExtensaoURL;
  bool HTTP = false;
  bool Iniciada = false;       // the listener heard the start
  bool CorpoDecidido = false;  // per answer: redirects and challenges come with bodies of their own
  bool IgnorarCorpo = false;
  TFalhaTransferencia Motivo = TFalhaTransferencia::Nenhuma;  // why we stopped it, if we did
  long ErroSistema = 0;  // the system's error number of the last failed connect, if any
  std::unique_ptr<TKELDCacheURL::TGravacao> Gravacao;
  TKELDCacheURL::TValidadores Validadores;
  qint64 BytesCorpo = 0;  // of the current answer
  curl_off_t UltimaPosicao = -1;
  curl_off_t UltimoMaximo = -1;

  void Iniciar() {
    Iniciada = true;
    Ouvinte.InicioTransferencia();
  }

  // Records the first reason to stop; answers true, so callers can return it.
  bool Parar(TFalhaTransferencia Falha) {
    if (Motivo == TFalhaTransferencia::Nenhuma) Motivo = Falha;
    return true;
  }

  void NovaResposta() {
    CorpoDecidido = IgnorarCorpo = false;
    Validadores = {};
    BytesCorpo = 0;
  }

  // Only a successful answer's body is the resource; error pages are read and dropped.
  void DecidirCorpo() {
    CorpoDecidido = true;
    long codigo = 0;
    char* tipo = nullptr;
    if (Curl) {
      curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &codigo);
      curl_easy_getinfo(Curl, CURLINFO_CONTENT_TYPE, &tipo);
    }
    IgnorarCorpo = HTTP && (codigo < 200 || codigo >= 300);
    if (IgnorarCorpo) return;
    const QString extensao = ExtensaoDoTipo(tipo);
    Gravacao = Cache.IniciarGravacao(Chave, extensao.isEmpty() ? ExtensaoURL : extensao);
  }

  void LerCabecalho(const QByteArray& Linha) {
    Vigia.Receber(Linha.size());
    const QByteArray linha = Linha.trimmed();
    if (linha.startsWith("HTTP/")) return NovaResposta();
    const qsizetype separador = linha.indexOf(':');
    if (separador <= 0) return;
    const QByteArray nome = linha.left(separador).trimmed().toLower();
    const QByteArray valor = linha.mid(separador + 1).trimmed();
    if (nome == "etag")
      Validadores.ETag = valor;
    else if (nome == "last-modified")
      Validadores.UltimaModificacao = valor;
  }

  // Every body counts against the maximum, a dropped error page too. False stops the transfer.
  bool Gravar(const char* Dados, qint64 Tamanho) {
    Vigia.Receber(Tamanho);
    if (!CorpoDecidido) DecidirCorpo();
    BytesCorpo += Tamanho;
    if (BytesCorpo > Limites.TamanhoMaximo) return !Parar(TFalhaTransferencia::Excesso);
    if (IgnorarCorpo) return true;
    if (!Gravacao || !Gravacao->Gravar(Dados, Tamanho)) return !Parar(TFalhaTransferencia::Armazenamento);
    return true;
  }

  // True stops the transfer.
  bool Progredir(qint64 Maximo, qint64 Posicao) {
    if (Motivo != TFalhaTransferencia::Nenhuma) return true;  // libcurl may report once more
    if (Ouvinte.AbortarTransferencia()) return Parar(TFalhaTransferencia::Abortada);
    if (const TFalhaTransferencia falha = Vigia.Vigiar(); falha != TFalhaTransferencia::Nenhuma) return Parar(falha);
    if (!CorpoDecidido || IgnorarCorpo) return false;
    if (Posicao == UltimaPosicao && Maximo == UltimoMaximo) return false;
    UltimaPosicao = Posicao;
    UltimoMaximo = Maximo;
    Ouvinte.ProgressoTransferencia(Posicao, Maximo);
    return false;
  }

  // libcurl is C: nothing may be thrown through it. A failing listener stops the transfer.
  static size_t AoReceberCabecalho(char* Dados, size_t, size_t Tamanho, void* Estado) {
    try {
      static_cast<TEstado*>(Estado)->LerCabecalho(QByteArray(Dados, static_cast<qsizetype>(Tamanho)));
      return Tamanho;
    } catch (...) {
      return 0;
    }
  }

  static size_t AoReceberDados(char* Dados, size_t, size_t Tamanho, void* Estado) {
    try {
      return static_cast<TEstado*>(Estado)->Gravar(Dados, static_cast<qint64>(Tamanho)) ? Tamanho : 0;
    } catch (...) {
      return 0;
    }
  }

  // libcurl calls this at least once a second, also while nothing arrives.
  static int AoProgredir(void* Estado, curl_off_t Maximo, curl_off_t Posicao, curl_off_t, curl_off_t) {
    try {
      return static_cast<TEstado*>(Estado)->Progredir(Maximo, Posicao) ? 1 : 0;
    } catch (...) {
      static_cast<TEstado*>(Estado)->Parar(TFalhaTransferencia::Abortada);
      return 1;
    }
  }
};

namespace {

// ErroSistema: the system's error number of a connect that failed (ECONNREFUSED: refused).
TFalhaTransferencia Classificar(CURLcode Codigo, long Resposta, long ErroSistema, TFalhaTransferencia Motivo) {
  if (Motivo != TFalhaTransferencia::Nenhuma) return Motivo;
  switch (Codigo) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return TFalhaTransferencia::Endereco;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return TFalhaTransferencia::Desconhecido;
    case CURLE_COULDNT_CONNECT:
      return ErroSistema == ECONNREFUSED ? TFalhaTransferencia::Recusada : TFalhaTransferencia::Conexao;
    case CURLE_GOT_NOTHING: return TFalhaTransferencia::Conexao;
    case CURLE_OPERATION_TIMEDOUT: return Resposta == 0 ? TFalhaTransferencia::Conexao : TFalhaTransferencia::Parada;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return Resposta == 0 ? TFalhaTransferencia::Conexao : TFalhaTransferencia::Incompleta;
    case CURLE_PARTIAL_FILE: return TFalhaTransferencia::Incompleta;
    case CURLE_FILESIZE_EXCEEDED: return TFalhaTransferencia::Excesso;
    case CURLE_WRITE_ERROR: return TFalhaTransferencia::Armazenamento;
    default: return TFalhaTransferencia::Servidor;
  }
}

// libcurl's process-wide state and the store of the user's cache folder. Made by the library's
// start-up (IniciarTransferenciasURL), so it is destroyed after the shut-down; a worker that
// outlives the shut-down's wait makes no transfer any more, and keeps its store.
struct TEstadoProcesso {
  std::mutex Trava;
  bool CurlIniciado = false;             // guarded by Trava
  std::shared_ptr<TKELDCacheURL> Cache;  // guarded by Trava; made by the first transfer
};

TEstadoProcesso& Processo() {
  static TEstadoProcesso estado;
  return estado;
}

// The store the transfers of this start-up share: made by the first of them, so that a start-up
// that never downloads touches no folder. Each transfer holds it for as long as it runs.
std::shared_ptr<TKELDCacheURL> CacheAtual() {
  std::lock_guard trava(Processo().Trava);
  if (!Processo().Cache) Processo().Cache = std::make_shared<TKELDCacheURL>(TKELDCacheURL::PastaPadrao());
  return Processo().Cache;
}

struct TDonoDoCache {
  const std::shared_ptr<TKELDCacheURL> Cache;
};

// A transfer of CriarTransferenciaURL: keeps the store it writes to. The store is held by the
// first base, so it goes only after the transfer has let go of its files in it.
class TTransferenciaNoCache : private TDonoDoCache, public TKELDTransferenciaURLQt {
public:
  TTransferenciaNoCache(std::shared_ptr<TKELDCacheURL> ACache, const TLimitesTransferencia& Limites)
      : TDonoDoCache{std::move(ACache)}, TKELDTransferenciaURLQt(*Cache, Limites) {}
};

}  // namespace

// A new start-up opens the cache folder afresh (its location may have changed); transfers still
// running from an earlier one keep theirs.
void IniciarTransferenciasURL() {
  std::lock_guard trava(Processo().Trava);
  if (!Processo().CurlIniciado) Processo().CurlIniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  Processo().Cache.reset();
}

void FinalizarTransferenciasURL() {
  std::lock_guard trava(Processo().Trava);
  if (Processo().CurlIniciado) curl_global_cleanup();
  Processo().CurlIniciado = false;
  Processo().Cache.reset();
}

std::unique_ptr<IKELDTransferenciaURL> CriarTransferenciaURL(const TLimitesTransferencia& Limites) {
  return std::make_unique<TTransferenciaNoCache>(CacheAtual(), Limites);
}

TKELDTransferenciaURLQt::TKELDTransferenciaURLQt(TKELDCacheURL& Cache, TLimitesTransferencia Limites)
    : FCache(Cache), FLimites(Limites) {}

TKELDTransferenciaURLQt::~TKELDTransferenciaURLQt() = default;

bool TKELDTransferenciaURLQt::Executar(const TPedidoURL& Pedido, IKELDOuvinteTransferencia& Ouvinte) {
  FFalha = TFalhaTransferencia::Nenhuma;
  FCodigoResposta = 0;
  FReservaArquivo.Soltar();
  FReservaAnterior.Soltar();

  QString caminhoLocal;
  const std::optional<QUrl> url = URLAceita(Pedido, caminhoLocal);
  if (!url) {
    FFalha = TFalhaTransferencia::Endereco;
    return false;
  }
  const QByteArray endereco = url->toEncoded();
  TEstado estado(FCache, Ouvinte, FLimites);
  estado.Chave = QString::fromLatin1(endereco);
  estado.ExtensaoURL = ExtensaoDaURL(*url);
  estado.HTTP = url->scheme().toLower().startsWith(u"http");

  const std::optional<TKELDCacheURL::TEntrada> anterior = FCache.Consultar(estado.Chave);
  if (anterior) FReservaAnterior = FCache.Reservar(anterior->Arquivo);
  const QString arquivo = !caminhoLocal.isEmpty() ? LerArquivoLocal(caminhoLocal, estado)
                                                  : BaixarPorCurl(endereco, Pedido, estado, anterior);
  if (!estado.Iniciada) return false;  // refused before it began: no events
  if (!arquivo.isEmpty()) {
    FReservaArquivo = FCache.Reservar(arquivo);
    Ouvinte.ArquivoTransferencia(arquivo);
  }
  Ouvinte.FimTransferencia();
  return !arquivo.isEmpty();
}

QString TKELDTransferenciaURLQt::BaixarPorCurl(const QByteArray& Endereco, const TPedidoURL& Pedido, TEstado& Estado,
                                               const std::optional<TKELDCacheURL::TEntrada>& Anterior) {
  TCurl curl;
  if (!curl.Handle) {
    FFalha = TFalhaTransferencia::Conexao;
    return {};
  }
  CURL* h = Estado.Curl = curl.Handle;
  curl_easy_setopt(h, CURLOPT_URL, Endereco.constData());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, kProtocolos);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, kProtocolosRedirecionamento);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, FLimites.Redirecionamentos);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FLimites.Conexao.count()));
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(FLimites.TamanhoMaximo));
  curl_easy_setopt(h, CURLOPT_USERAGENT, kAgente);
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kTamanhoBuffer);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TEstado::AoProgredir);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &Estado);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TEstado::AoReceberDados);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &Estado);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &TEstado::AoReceberCabecalho);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &Estado);
  if (!Pedido.Usuario.IsEmpty()) {
    // With more than one method allowed, libcurl sends credentials only after a challenge.
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    curl_easy_setopt(h, CURLOPT_USERNAME, Pedido.Usuario.ToUtf8().c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, Pedido.Senha.ToUtf8().c_str());
  }
  if (Anterior && Estado.HTTP) {
    if (!Anterior->Validadores.ETag.isEmpty())
      curl.Cabecalhos =
          curl_slist_append(curl.Cabecalhos, (QByteArray("If-None-Match: ") + Anterior->Validadores.ETag).constData());
    if (!Anterior->Validadores.UltimaModificacao.isEmpty())
      curl.Cabecalhos = curl_slist_append(
          curl.Cabecalhos, (QByteArray("If-Modified-Since: ") + Anterior->Validadores.UltimaModificacao).constData());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl.Cabecalhos);
  }

  Estado.Iniciar();
  const CURLcode codigo = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &FCodigoResposta);
  curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &Estado.ErroSistema);
  Estado.Curl = nullptr;
  return Resultado(codigo, Estado, Anterior ? Anterior->Arquivo : QString());
}

// Only a regular file is read, never a device, a FIFO or a directory: the file is opened without
// blocking (a FIFO would wait for a writer) and checked on the open descriptor, before a byte is
// read. Its size is checked against the maximum up front and again while it is read.
QString TKELDTransferenciaURLQt::LerArquivoLocal(const QString& Caminho, TEstado& Estado) {
  Estado.Iniciar();
  const TDescritor arquivo(
      ::open(QFile::encodeName(Caminho).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (arquivo.Valor < 0 || ::fstat(arquivo.Valor, &info) != 0 || !S_ISREG(info.st_mode)) {
    FFalha = TFalhaTransferencia::ArquivoLocal;
    return {};
  }
  if (info.st_size > FLimites.TamanhoMaximo) {
    FFalha = TFalhaTransferencia::Excesso;
    return {};
  }
  std::vector<char> buffer(kTamanhoBuffer);
  for (;;) {
    const ssize_t lidos = ::read(arquivo.Valor, buffer.data(), buffer.size());
    if (lidos < 0 && errno == EINTR) continue;
    if (lidos < 0) Estado.Parar(TFalhaTransferencia::ArquivoLocal);
    if (lidos <= 0) break;
    if (!Estado.Gravar(buffer.data(), lidos) || Estado.Progredir(info.st_size, Estado.BytesCorpo)) break;
  }
  if (Estado.Motivo != TFalhaTransferencia::Nenhuma) {
    FFalha = Estado.Motivo;
    return {};
  }
  return Armazenar(Estado);
}

// The stored file the transfer ends with, or an empty string (and FFalha) when there is none.
QString TKELDTransferenciaURLQt::Resultado(int Codigo, TEstado& Estado, const QString& Anterior) {
  const long resposta = FCodigoResposta;
  if (Codigo == CURLE_OK) {
    if (Estado.HTTP && resposta == 304 && !Anterior.isEmpty()) return Anterior;
    if (Estado.HTTP && (resposta < 200 || resposta >= 300)) {
      FFalha = TFalhaTransferencia::Servidor;
      return {};
    }
    return Armazenar(Estado);
  }
  FFalha = Classificar(static_cast<CURLcode>(Codigo), resposta, Estado.ErroSistema, Estado.Motivo);
  if (SemConexao(FFalha) && !Anterior.isEmpty()) {
    FFalha = TFalhaTransferencia::Nenhuma;  // offline: the copy seen before is what there is
    return Anterior;
  }
  return {};
}

// Makes what was written the stored copy; an empty body is stored too.
QString TKELDTransferenciaURLQt::Armazenar(TEstado& Estado) {
  if (!Estado.Gravacao) Estado.Gravacao = FCache.IniciarGravacao(Estado.Chave, Estado.ExtensaoURL);
  const QString arquivo = Estado.Gravacao ? FCache.Concluir(*Estado.Gravacao, Estado.Validadores) : QString();
  if (arquivo.isEmpty()) FFalha = TFalhaTransferencia::Armazenamento;
  return arquivo;
}
