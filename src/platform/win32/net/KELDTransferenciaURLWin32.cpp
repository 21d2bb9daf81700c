// The transfer on URL monikers. URLOpenBlockingStreamW fetches http, https and ftp addresses with
// a bind-status callback of ours (the one call of the family that works under Wine as it does on
// Windows); the stream is read to its end into a file of this transfer, so the listener is given
// a complete file that stays until the transfer goes, whatever the system's cache does. The
// callback keeps the binding to stop it (Wine ignores E_ABORT from OnProgress), records the HTTP
// status (urlmon ends a 404 or 401 as a success with an empty body), refuses redirects to
// anything but http and https, and offers the request's credentials when the server asks. A
// file: address (or a plain absolute path) is copied from the disk, only when it names a regular
// file. The size maximum and the time limits are kept wherever urlmon reports progress; the
// connection's own timeouts are urlmon's.
#include "platform/net/KELDTransferenciaURL.h"
#include "platform/win32/core/ComWin32.h"
#include "platform/win32/core/TextoWin32.h"

#include <urlmon.h>
#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTamanhoBuffer = 256 * 1024;

class THandle {
public:
  explicit THandle(HANDLE AValor = INVALID_HANDLE_VALUE) : Valor(AValor) {}
  ~THandle() {
    if (Valor != INVALID_HANDLE_VALUE) CloseHandle(Valor);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Valor;
};

// The extension of the address's last path segment, with its dot; empty when it has none.
String ExtensaoDaURL(const String& URL) {
  NativeInt fim = URL.Length();
  for (const WideChar c : {u'?', u'#'})
    if (const NativeInt i = URL.IndexOf(c); i >= 0 && i < fim) fim = i;
  const String caminho = URL.Left(fim);
  const String nome = caminho.Mid(caminho.LastIndexOf(u'/') + 1);
  const NativeInt ponto = nome.LastIndexOf(u'.');
  if (ponto < 0 || nome.Length() - ponto > 6) return {};
  return nome.Mid(ponto).LowerCase();
}

// A file of the transfer in the temporary folder, deleted with it.
class TArquivoProprio {
public:
  TArquivoProprio() = default;
  ~TArquivoProprio() { Apagar(); }
  TArquivoProprio(const TArquivoProprio&) = delete;
  TArquivoProprio& operator=(const TArquivoProprio&) = delete;

  bool Criar(const String& Extensao) {
    Apagar();
    static std::atomic<unsigned> contador{0};
    wchar_t pasta[MAX_PATH + 1];
    const DWORD tamanho = GetTempPathW(MAX_PATH + 1, pasta);
    if (tamanho == 0 || tamanho > MAX_PATH) return false;
    const std::wstring nome = std::wstring(pasta) + L"MarwenGlade-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++contador) +
                              std::wstring(Largo(Extensao));
    FArquivo.Valor = CreateFileW(nome.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (FArquivo.Valor == INVALID_HANDLE_VALUE) return false;
    FNome = nome;
    return true;
  }

  bool Gravar(const void* Dados, DWORD Tamanho) {
    DWORD gravados = 0;
    return WriteFile(FArquivo.Valor, Dados, Tamanho, &gravados, nullptr) && gravados == Tamanho;
  }

  // Closes the file for writing; its full path, or empty when it could not be completed.
  String Concluir() {
    const bool fechou = CloseHandle(FArquivo.Valor);
    FArquivo.Valor = INVALID_HANDLE_VALUE;
    return fechou ? String(reinterpret_cast<const WideChar*>(FNome.c_str())) : String();
  }

  void Apagar() {
    if (FArquivo.Valor != INVALID_HANDLE_VALUE) CloseHandle(FArquivo.Valor);
    FArquivo.Valor = INVALID_HANDLE_VALUE;
    if (!FNome.empty()) DeleteFileW(FNome.c_str());
    FNome.clear();
  }

private:
  THandle FArquivo;
  std::wstring FNome;
};

bool SucessoHTTP(long Codigo) {
  return Codigo >= 200 && Codigo < 300;
}

bool RedirecionamentoAceito(const wchar_t* Destino) {
  const std::optional<TEnderecoURL> endereco = EnderecoAceito(String(reinterpret_cast<const WideChar*>(Destino)));
  return endereco && (endereco->Esquema == TEsquemaURL::HTTP || endereco->Esquema == TEsquemaURL::HTTPS);
}

// What one run of Executar learns while the resource arrives, shared by the callback and the
// reading of the stream.
struct TEstado {
  TEstado(IKELDOuvinteTransferencia& AOuvinte, const TLimitesTransferencia& ALimites, bool AHTTP)
      : Ouvinte(AOuvinte), Limites(ALimites), Vigia(ALimites), HTTP(AHTTP) {}

  IKELDOuvinteTransferencia& Ouvinte;
  const TLimitesTransferencia& Limites;
  TVigiaTransferencia Vigia;
  const bool HTTP;
  TFalhaTransferencia Motivo = TFalhaTransferencia::Nenhuma;  // why we stopped it, if we did
  long Codigo = 0;                                            // the last answer's status
  long Redirecionamentos = 0;
  std::int64_t Anunciado = 0;
  std::int64_t Recebidos = 0;  // as urlmon reports them
  std::int64_t UltimaPosicao = -1;
  std::int64_t UltimoMaximo = -1;

  // Records the first reason to stop; answers true.
  bool Parar(TFalhaTransferencia Falha) {
    if (Motivo == TFalhaTransferencia::Nenhuma) Motivo = Falha;
    return true;
  }

  // True stops the transfer: asked on every report urlmon makes and every block read.
  bool Vigiar(std::int64_t Posicao, std::int64_t Maximo) {
    if (Motivo != TFalhaTransferencia::Nenhuma) return true;
    if (Ouvinte.AbortarTransferencia()) return Parar(TFalhaTransferencia::Abortada);
    if (const TFalhaTransferencia falha = Vigia.Vigiar(); falha != TFalhaTransferencia::Nenhuma) return Parar(falha);
    if (Limites.Excede(Posicao, Maximo)) return Parar(TFalhaTransferencia::Excesso);
    return false;
  }

  // Progress of the resource itself; an error page's is not reported.
  void Progredir(std::int64_t Posicao, std::int64_t Maximo) {
    if (HTTP && Codigo != 0 && !SucessoHTTP(Codigo)) return;
    if (Posicao == UltimaPosicao && Maximo == UltimoMaximo) return;
    UltimaPosicao = Posicao;
    UltimoMaximo = Maximo;
    Ouvinte.ProgressoTransferencia(Posicao, Maximo);
  }
};

// urlmon's view of the transfer. Reference-counted as COM wants; Desligar cuts it from the run's
// state, so a late call from urlmon after Executar has returned reaches nothing.
class TCallback final : public IBindStatusCallback,
                        public IHttpNegotiate,
                        public IAuthenticate,
                        public IServiceProvider {
public:
  TCallback(TEstado& Estado, const TPedidoURL& Pedido) : FEstado(&Estado), FPedido(Pedido) {}

  void Desligar() {
    FEstado = nullptr;
    if (FBinding) FBinding->Release();
    FBinding = nullptr;
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Objeto) override {
    if (!Objeto) return E_POINTER;
    if (IsEqualIID(Id, IID_IUnknown) || IsEqualIID(Id, IID_IBindStatusCallback))
      *Objeto = static_cast<IBindStatusCallback*>(this);
    else if (IsEqualIID(Id, IID_IHttpNegotiate))
      *Objeto = static_cast<IHttpNegotiate*>(this);
    else if (IsEqualIID(Id, IID_IAuthenticate))
      *Objeto = static_cast<IAuthenticate*>(this);
    else if (IsEqualIID(Id, IID_IServiceProvider))
      *Objeto = static_cast<IServiceProvider*>(this);
    else {
      *Objeto = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferencias; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG restantes = --FReferencias;
    if (restantes == 0) delete this;
    return restantes;
  }

  // IBindStatusCallback
  HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding* Binding) override {
    if (Binding) Binding->AddRef();
    if (FBinding) FBinding->Release();
    FBinding = Binding;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnProgress(ULONG Posicao, ULONG Maximo, ULONG Estado, LPCWSTR Texto) override {
    try {
      return Progresso(Posicao, Maximo, Estado, Texto);
    } catch (...) {
      if (FEstado) FEstado->Parar(TFalhaTransferencia::Abortada);
      return Abortar();
    }
  }
  HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override {
    LerCodigo();
    if (FBinding) FBinding->Release();
    FBinding = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* Opcoes, BINDINFO* Info) override {
    if (!Opcoes || !Info) return E_INVALIDARG;
    *Opcoes |= BINDF_GETNEWESTVERSION | BINDF_NO_UI | BINDF_SILENTOPERATION;
    const DWORD tamanho = Info->cbSize;
    ZeroMemory(Info, tamanho);
    Info->cbSize = tamanho;
    Info->dwBindVerb = BINDVERB_GET;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

  // IHttpNegotiate
  HRESULT STDMETHODCALLTYPE BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* Adicionais) override {
    if (Adicionais) *Adicionais = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnResponse(DWORD Codigo, LPCWSTR, LPCWSTR, LPWSTR* Adicionais) override {
    if (Adicionais) *Adicionais = nullptr;
    if (FEstado) FEstado->Codigo = static_cast<long>(Codigo);
    return S_OK;
  }

  // IServiceProvider: urlmon's protocols ask for the negotiation and the credentials through it.
  HRESULT STDMETHODCALLTYPE QueryService(REFGUID, REFIID Id, void** Objeto) override {
    return QueryInterface(Id, Objeto);
  }

  // IAuthenticate: the request's credentials, when it has them.
  HRESULT STDMETHODCALLTYPE Authenticate(HWND* Janela, LPWSTR* Usuario, LPWSTR* Senha) override {
    if (!Janela || !Usuario || !Senha) return E_INVALIDARG;
    *Janela = nullptr;
    *Usuario = *Senha = nullptr;
    if (FPedido.Usuario.IsEmpty()) return E_ACCESSDENIED;
    *Usuario = CopiaCOM(FPedido.Usuario);
    *Senha = CopiaCOM(FPedido.Senha);
    if (*Usuario && *Senha) return S_OK;
    CoTaskMemFree(*Usuario);
    CoTaskMemFree(*Senha);
    *Usuario = *Senha = nullptr;
    return E_OUTOFMEMORY;
  }

private:
  ~TCallback() { Desligar(); }

  static LPWSTR CopiaCOM(const String& Texto) {
    const std::size_t bytes = (static_cast<std::size_t>(Texto.Length()) + 1) * sizeof(wchar_t);
    auto* copia = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (copia) CopyMemory(copia, Largo(Texto), bytes);
    return copia;
  }

  // Stops the binding; Wine stops only through the binding, Windows also on E_ABORT.
  HRESULT Abortar() {
    if (FBinding) FBinding->Abort();
    return E_ABORT;
  }

  // The answer's status, asked of the binding: Wine's blocking stream hides OnResponse behind a
  // callback of its own.
  void LerCodigo() {
    if (!FEstado || !FBinding) return;
    TCom<IWinInetHttpInfo> info;
    if (FAILED(FBinding->QueryInterface(IID_IWinInetHttpInfo, info.SaidaVoid())) || !info) return;
    DWORD codigo = 0;
    DWORD tamanho = sizeof(codigo);
    DWORD opcoes = 0;
    if (SUCCEEDED(info.Get()->QueryInfo(HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &codigo, &tamanho, &opcoes,
                                        nullptr)) &&
        codigo != 0)
      FEstado->Codigo = static_cast<long>(codigo);
  }

  HRESULT Progresso(ULONG Posicao, ULONG Maximo, ULONG Estado, LPCWSTR Texto) {
    if (!FEstado) return Abortar();
    TEstado& estado = *FEstado;
    if (Estado == BINDSTATUS_MIMETYPEAVAILABLE || Estado == BINDSTATUS_BEGINDOWNLOADDATA ||
        Estado == BINDSTATUS_ENDDOWNLOADDATA)
      LerCodigo();
    if (Estado == BINDSTATUS_REDIRECTING &&
        (++estado.Redirecionamentos > estado.Limites.Redirecionamentos || !Texto || !RedirecionamentoAceito(Texto))) {
      estado.Parar(estado.Redirecionamentos > estado.Limites.Redirecionamentos ? TFalhaTransferencia::Servidor
                                                                               : TFalhaTransferencia::Endereco);
      return Abortar();
    }
    const bool dados = Estado == BINDSTATUS_BEGINDOWNLOADDATA || Estado == BINDSTATUS_DOWNLOADINGDATA ||
                       Estado == BINDSTATUS_ENDDOWNLOADDATA;
    if (dados) {
      if (Posicao > estado.Recebidos) estado.Vigia.Receber(Posicao - estado.Recebidos);
      estado.Recebidos = std::max<std::int64_t>(estado.Recebidos, Posicao);
      estado.Anunciado = Maximo;
    }
    if (estado.Vigiar(dados ? Posicao : 0, dados ? Maximo : 0)) return Abortar();
    if (dados) estado.Progredir(Posicao, Maximo);
    return S_OK;
  }

  std::atomic<ULONG> FReferencias{1};
  TEstado* FEstado;
  const TPedidoURL& FPedido;
  IBinding* FBinding = nullptr;
};

// The failure urlmon reports, when we did not stop the transfer ourselves. Respondeu: an answer
// began (a status or a byte came); Wine ends a refused connection and a cut body alike with
// INET_E_DOWNLOAD_FAILURE.
TFalhaTransferencia Classificar(HRESULT Resultado, bool Respondeu) {
  switch (Resultado) {
    case INET_E_INVALID_URL:
    case INET_E_UNKNOWN_PROTOCOL:
    case MK_E_SYNTAX: return TFalhaTransferencia::Endereco;
    case INET_E_RESOURCE_NOT_FOUND: return TFalhaTransferencia::Desconhecido;
    case INET_E_CANNOT_CONNECT: return TFalhaTransferencia::Recusada;
    case INET_E_CONNECTION_TIMEOUT:
    case INET_E_NO_SESSION: return TFalhaTransferencia::Conexao;
    case INET_E_DATA_NOT_AVAILABLE:
    case INET_E_DOWNLOAD_FAILURE: return Respondeu ? TFalhaTransferencia::Incompleta : TFalhaTransferencia::Conexao;
    case E_ABORT: return TFalhaTransferencia::Abortada;
    default: return TFalhaTransferencia::Servidor;
  }
}

// The local path of a file: address: "/C:/dir/x" is "C:/dir/x" on Windows.
String CaminhoWindows(const String& Caminho) {
  if (Caminho.Length() >= 3 && Caminho[0] == u'/' && Caminho[2] == u':') return Caminho.Mid(1);
  return Caminho;
}

class TKELDTransferenciaURLWin32 final : public IKELDTransferenciaURL {
public:
  explicit TKELDTransferenciaURLWin32(const TLimitesTransferencia& Limites) : FLimites(Limites) {}

  bool Executar(const TPedidoURL& Pedido, IKELDOuvinteTransferencia& Ouvinte) override {
    FFalha = TFalhaTransferencia::Nenhuma;
    FCodigoResposta = 0;
    FArquivo.Apagar();
    const std::optional<TEnderecoURL> endereco = EnderecoAceito(Pedido.URL);
    if (!endereco) {
      FFalha = TFalhaTransferencia::Endereco;
      return false;
    }
    TEstado estado(Ouvinte, FLimites,
                   endereco->Esquema == TEsquemaURL::HTTP || endereco->Esquema == TEsquemaURL::HTTPS);
    Ouvinte.InicioTransferencia();
    const String arquivo = endereco->Esquema == TEsquemaURL::Arquivo
                               ? LerArquivoLocal(CaminhoWindows(endereco->CaminhoLocal), estado)
                               : Baixar(endereco->Texto, Pedido, estado);
    if (!arquivo.IsEmpty()) Ouvinte.ArquivoTransferencia(arquivo);
    Ouvinte.FimTransferencia();
    return !arquivo.IsEmpty();
  }

  TFalhaTransferencia Falha() const override { return FFalha; }
  long CodigoResposta() const override { return FCodigoResposta; }

private:
  String Baixar(const String& URL, const TPedidoURL& Pedido, TEstado& Estado) {
    const TComNaThread com(COINIT_MULTITHREADED);  // one transfer
    TCom<IStream> fluxo;
    auto* callback = new TCallback(Estado, Pedido);
    HRESULT resultado = URLOpenBlockingStreamW(nullptr, Largo(URL), fluxo.Saida(), 0, callback);
    if (SUCCEEDED(resultado) && fluxo && Estado.Motivo == TFalhaTransferencia::Nenhuma)
      resultado = Copiar(*fluxo.Get(), ExtensaoDaURL(URL), Estado);
    fluxo.Soltar();
    callback->Desligar();
    callback->Release();
    FCodigoResposta = Estado.Codigo;
    if (Estado.Motivo != TFalhaTransferencia::Nenhuma) return Falhar(Estado.Motivo);
    if (Estado.HTTP && Estado.Codigo != 0 && !SucessoHTTP(Estado.Codigo)) return Falhar(TFalhaTransferencia::Servidor);
    if (FAILED(resultado)) return Falhar(Classificar(resultado, Estado.Codigo != 0 || Estado.Recebidos > 0));
    return Concluir();
  }

  // The stream read to its end into our file; every block counts against the maximum.
  HRESULT Copiar(IStream& Fluxo, const String& Extensao, TEstado& Estado) {
    if (!FArquivo.Criar(Extensao)) return Estado.Parar(TFalhaTransferencia::Armazenamento), E_FAIL;
    std::vector<char> buffer(kTamanhoBuffer);
    std::int64_t total = 0;
    for (;;) {
      ULONG lidos = 0;
      const HRESULT resultado = Fluxo.Read(buffer.data(), kTamanhoBuffer, &lidos);
      if (FAILED(resultado)) return resultado;
      if (lidos == 0) break;
      total += lidos;
      if (Estado.Vigiar(total, Estado.Anunciado)) return E_ABORT;
      if (!FArquivo.Gravar(buffer.data(), lidos)) return Estado.Parar(TFalhaTransferencia::Armazenamento), E_FAIL;
    }
    Estado.Progredir(total, std::max(Estado.Anunciado, total));
    return S_OK;
  }

  // Only a regular file is read, never a device, a pipe or a folder; its size is checked against
  // the maximum up front and again while it is read.
  String LerArquivoLocal(const String& Caminho, TEstado& Estado) {
    const THandle origem(CreateFileW(Largo(Caminho), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (origem.Valor == INVALID_HANDLE_VALUE || GetFileType(origem.Valor) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(origem.Valor, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return Falhar(TFalhaTransferencia::ArquivoLocal);
    const std::int64_t tamanho = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (tamanho > FLimites.TamanhoMaximo) return Falhar(TFalhaTransferencia::Excesso);
    if (!FArquivo.Criar(ExtensaoDaURL(Caminho))) return Falhar(TFalhaTransferencia::Armazenamento);
    std::vector<char> buffer(kTamanhoBuffer);
    std::int64_t total = 0;
    for (;;) {
      DWORD lidos = 0;
      if (!ReadFile(origem.Valor, buffer.data(), kTamanhoBuffer, &lidos, nullptr))
        return Falhar(TFalhaTransferencia::ArquivoLocal);
      if (lidos == 0) break;
      total += lidos;
      Estado.Vigia.Receber(lidos);
      if (!FArquivo.Gravar(buffer.data(), lidos)) return Falhar(TFalhaTransferencia::Armazenamento);
      if (Estado.Vigiar(total, tamanho)) return Falhar(Estado.Motivo);
      Estado.Progredir(total, tamanho);
    }
    return Concluir();
  }

  String Concluir() {
    const String arquivo = FArquivo.Concluir();
    if (arquivo.IsEmpty()) return Falhar(TFalhaTransferencia::Armazenamento);
    return arquivo;
  }

  String Falhar(TFalhaTransferencia Falha) {
    FFalha = Falha;
    FArquivo.Apagar();
    return {};
  }

  const TLimitesTransferencia FLimites;
  TFalhaTransferencia FFalha = TFalhaTransferencia::Nenhuma;
  long FCodigoResposta = 0;
  TArquivoProprio FArquivo;
};

}  // namespace

// urlmon needs no process-wide state of ours: COM is entered per transfer, on the worker's thread.
void IniciarTransferenciasURL() {}

void FinalizarTransferenciasURL() {}

std::unique_ptr<IKELDTransferenciaURL> CriarTransferenciaURL(const TLimitesTransferencia& Limites) {
  return std::make_unique<TKELDTransferenciaURLWin32>(Limites);
}
