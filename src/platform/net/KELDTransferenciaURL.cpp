#include "platform/net/KELDTransferenciaURL.h"

#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace {

const char* const kProtocolos = "http,https,ftp,file";
const char* const kProtocolosRedirecionamento = "http,https";
const char* const kAgente = "MarwenGlade/0.1";
// Larger reads than libcurl's default mean fewer writes and fewer progress reports per byte.
constexpr long kTamanhoBuffer = 256 * 1024;

bool EsquemaAceito(const QString& Esquema) {
  return Esquema == u"http" || Esquema == u"https" || Esquema == u"ftp" || Esquema == u"file";
}

// The extension readers expect for the picture types a server names.
QString ExtensaoDoTipo(const char* Tipo) {
  if (!Tipo) return {};
  const QByteArray tipo = QByteArray(Tipo).split(';').first().trimmed().toLower();
  static const std::pair<const char*, const char*> kTipos[] = {
      {"image/png", "png"},     {"image/jpeg", "jpg"},  {"image/jpg", "jpg"},
      {"image/pjpeg", "jpg"},   {"image/bmp", "bmp"},   {"image/x-bmp", "bmp"},
      {"image/x-ms-bmp", "bmp"}, {"image/x-icon", "ico"}, {"image/vnd.microsoft.icon", "ico"},
      {"image/tiff", "tif"},    {"image/gif", "gif"},   {"image/x-wmf", "wmf"},
      {"image/wmf", "wmf"},     {"image/x-emf", "emf"}, {"image/emf", "emf"}};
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

}  // namespace

// What one run of Executar learns while libcurl calls back.
struct TKELDTransferenciaURL::TEstado {
  TEstado(TKELDCacheURL& ACache, IKELDOuvinteTransferencia& AOuvinte, CURL* ACurl,
          std::chrono::seconds ASemDados)
      : Cache(ACache), Ouvinte(AOuvinte), Curl(ACurl), SemDados(ASemDados) {}

  TKELDCacheURL& Cache;
  IKELDOuvinteTransferencia& Ouvinte;
  CURL* Curl;
  const std::chrono::seconds SemDados;
  QString Chave;  // the URL as fetched: the store's key
  QString ExtensaoURL;
  bool HTTP = false;
  bool CorpoDecidido = false;  // per answer: redirects and challenges come with bodies of their own
  bool IgnorarCorpo = false;
  bool Abortou = false;
  bool Parou = false;  // no byte for SemDados
  bool FalhaGravacao = false;
  std::unique_ptr<TKELDCacheURL::TGravacao> Gravacao;
  TKELDCacheURL::TValidadores Validadores;
  curl_off_t UltimaPosicao = -1;
  curl_off_t UltimoMaximo = -1;
  curl_off_t BytesVistos = 0;
  std::chrono::steady_clock::time_point UltimoByte = std::chrono::steady_clock::now();

  void NovaResposta() {
    CorpoDecidido = IgnorarCorpo = false;
    Validadores = {};
  }

  // Only a successful answer's body is the resource; error pages are read and dropped.
  void DecidirCorpo() {
    CorpoDecidido = true;
    long codigo = 0;
    curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &codigo);
    IgnorarCorpo = HTTP && (codigo < 200 || codigo >= 300);
    if (IgnorarCorpo) return;
    char* tipo = nullptr;
    curl_easy_getinfo(Curl, CURLINFO_CONTENT_TYPE, &tipo);
    const QString extensao = ExtensaoDoTipo(tipo);
    Gravacao = Cache.IniciarGravacao(Chave, extensao.isEmpty() ? ExtensaoURL : extensao);
  }

  void LerCabecalho(const QByteArray& Linha) {
    UltimoByte = std::chrono::steady_clock::now();
    if (Linha.startsWith("HTTP/")) return NovaResposta();
    const qsizetype separador = Linha.indexOf(':');
    if (separador <= 0) return;
    const QByteArray nome = Linha.left(separador).trimmed().toLower();
    const QByteArray valor = Linha.mid(separador + 1).trimmed();
    if (nome == "etag") Validadores.ETag = valor;
    else if (nome == "last-modified") Validadores.UltimaModificacao = valor;
  }

  bool Gravar(const char* Dados, size_t Tamanho) {
    if (!CorpoDecidido) DecidirCorpo();
    if (IgnorarCorpo) return true;
    FalhaGravacao = !Gravacao || !Gravacao->Gravar(Dados, static_cast<qint64>(Tamanho));
    return !FalhaGravacao;
  }

  // libcurl calls this at least once a second, also while nothing arrives.
  bool Parado(curl_off_t Posicao) {
    const auto agora = std::chrono::steady_clock::now();
    if (Posicao != BytesVistos) {
      BytesVistos = Posicao;
      UltimoByte = agora;
    }
    return agora - UltimoByte > SemDados;
  }

  // True stops the transfer.
  bool Progredir(curl_off_t Maximo, curl_off_t Posicao) {
    if (Ouvinte.AbortarTransferencia()) return Abortou = true;
    if (Parado(Posicao)) return Parou = true;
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
      static_cast<TEstado*>(Estado)->LerCabecalho(QByteArray(Dados, static_cast<qsizetype>(Tamanho)).trimmed());
      return Tamanho;
    } catch (...) {
      return 0;
    }
  }

  static size_t AoReceberDados(char* Dados, size_t, size_t Tamanho, void* Estado) {
    try {
      return static_cast<TEstado*>(Estado)->Gravar(Dados, Tamanho) ? Tamanho : 0;
    } catch (...) {
      return 0;
    }
  }

  static int AoProgredir(void* Estado, curl_off_t Maximo, curl_off_t Posicao, curl_off_t, curl_off_t) {
    try {
      return static_cast<TEstado*>(Estado)->Progredir(Maximo, Posicao) ? 1 : 0;
    } catch (...) {
      static_cast<TEstado*>(Estado)->Abortou = true;
      return 1;
    }
  }
};

namespace {

TFalhaTransferencia Classificar(CURLcode Codigo, long Resposta, bool Abortou, bool Parou, bool FalhaGravacao) {
  if (Abortou) return TFalhaTransferencia::Abortada;
  if (Parou) return TFalhaTransferencia::Parada;
  if (FalhaGravacao) return TFalhaTransferencia::Armazenamento;
  switch (Codigo) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return TFalhaTransferencia::Endereco;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING:
      return TFalhaTransferencia::Conexao;
    case CURLE_OPERATION_TIMEDOUT:
      return Resposta == 0 ? TFalhaTransferencia::Conexao : TFalhaTransferencia::Parada;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return Resposta == 0 ? TFalhaTransferencia::Conexao : TFalhaTransferencia::Incompleta;
    case CURLE_PARTIAL_FILE:
      return TFalhaTransferencia::Incompleta;
    case CURLE_WRITE_ERROR:
      return TFalhaTransferencia::Armazenamento;
    default:
      return TFalhaTransferencia::Servidor;
  }
}

}  // namespace

namespace {

std::mutex TravaCurl;
bool CurlIniciado = false;  // guarded by TravaCurl

}  // namespace

void IniciarTransferenciasURL() {
  std::lock_guard trava(TravaCurl);
  if (!CurlIniciado) CurlIniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

void FinalizarTransferenciasURL() {
  std::lock_guard trava(TravaCurl);
  if (CurlIniciado) curl_global_cleanup();
  CurlIniciado = false;
}

TKELDTransferenciaURL::TKELDTransferenciaURL(TKELDCacheURL& Cache, TLimitesTransferencia Limites)
    : FCache(Cache), FLimites(Limites) {}

TKELDTransferenciaURL::~TKELDTransferenciaURL() = default;

bool TKELDTransferenciaURL::Executar(const TPedidoURL& Pedido, IKELDOuvinteTransferencia& Ouvinte) {
  FFalha = TFalhaTransferencia::Nenhuma;
  FCodigoResposta = 0;
  FReservaArquivo.Soltar();
  FReservaAnterior.Soltar();

  const QUrl url(Pedido.URL.trimmed(), QUrl::TolerantMode);
  if (!url.isValid() || !EsquemaAceito(url.scheme().toLower())) {
    FFalha = TFalhaTransferencia::Endereco;
    return false;
  }
  TCurl curl;
  if (!curl.Handle) {
    FFalha = TFalhaTransferencia::Conexao;
    return false;
  }
  const QByteArray endereco = url.toEncoded();
  TEstado estado(FCache, Ouvinte, curl.Handle, FLimites.SemDados);
  estado.Chave = QString::fromLatin1(endereco);
  estado.ExtensaoURL = ExtensaoDaURL(url);
  estado.HTTP = url.scheme().toLower().startsWith(u"http");

  const std::optional<TKELDCacheURL::TEntrada> anterior = FCache.Consultar(estado.Chave);
  if (anterior) FReservaAnterior = FCache.Reservar(anterior->Arquivo);

  CURL* h = curl.Handle;
  curl_easy_setopt(h, CURLOPT_URL, endereco.constData());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, kProtocolos);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, kProtocolosRedirecionamento);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, FLimites.Redirecionamentos);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FLimites.Conexao.count()));
  curl_easy_setopt(h, CURLOPT_USERAGENT, kAgente);
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kTamanhoBuffer);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TEstado::AoProgredir);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &estado);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TEstado::AoReceberDados);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &estado);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &TEstado::AoReceberCabecalho);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &estado);
  if (!Pedido.Usuario.isEmpty()) {
    // With more than one method allowed, libcurl sends credentials only after a challenge.
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    curl_easy_setopt(h, CURLOPT_USERNAME, Pedido.Usuario.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, Pedido.Senha.toUtf8().constData());
  }
  if (anterior && estado.HTTP) {
    if (!anterior->Validadores.ETag.isEmpty())
      curl.Cabecalhos = curl_slist_append(
          curl.Cabecalhos, (QByteArray("If-None-Match: ") + anterior->Validadores.ETag).constData());
    if (!anterior->Validadores.UltimaModificacao.isEmpty())
      curl.Cabecalhos = curl_slist_append(
          curl.Cabecalhos,
          (QByteArray("If-Modified-Since: ") + anterior->Validadores.UltimaModificacao).constData());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl.Cabecalhos);
  }

  Ouvinte.InicioTransferencia();
  const CURLcode codigo = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &FCodigoResposta);
  const QString arquivo = Resultado(codigo, estado, anterior ? anterior->Arquivo : QString());
  if (!arquivo.isEmpty()) {
    FReservaArquivo = FCache.Reservar(arquivo);
    Ouvinte.ArquivoTransferencia(arquivo);
  }
  Ouvinte.FimTransferencia();
  return !arquivo.isEmpty();
}

// The stored file the transfer ends with, or an empty string (and FFalha) when there is none.
QString TKELDTransferenciaURL::Resultado(int Codigo, TEstado& Estado, const QString& Anterior) {
  const long resposta = FCodigoResposta;
  if (Codigo == CURLE_OK) {
    if (Estado.HTTP && resposta == 304 && !Anterior.isEmpty()) return Anterior;
    if (Estado.HTTP && (resposta < 200 || resposta >= 300)) {
      FFalha = TFalhaTransferencia::Servidor;
      return {};
    }
    if (!Estado.Gravacao) Estado.Gravacao = FCache.IniciarGravacao(Estado.Chave, Estado.ExtensaoURL);  // empty body
    const QString arquivo = Estado.Gravacao ? FCache.Concluir(*Estado.Gravacao, Estado.Validadores) : QString();
    if (arquivo.isEmpty()) FFalha = TFalhaTransferencia::Armazenamento;
    return arquivo;
  }
  FFalha = Classificar(static_cast<CURLcode>(Codigo), resposta, Estado.Abortou, Estado.Parou, Estado.FalhaGravacao);
  if (FFalha == TFalhaTransferencia::Conexao && !Anterior.isEmpty()) {
    FFalha = TFalhaTransferencia::Nenhuma;  // offline: the copy seen before is what there is
    return Anterior;
  }
  return {};
}
