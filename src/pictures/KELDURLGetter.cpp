#include "pictures/KELDURLGetter.h"

#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <limits>
#include <mutex>
#include <vector>

// The waiting queue, the running list and the lock that guards them. Jobs and workers hold it
// by shared pointer, so that it outlives the shut-down for as long as one of them can reach it.
// Lock order: this lock, then a worker's own lock; never the other way round.
struct TRegistroDownloads {
  TCriticalSection Trava;
  std::deque<TKELDDownloadJob*> Espera;
  std::vector<TThreadURLGetter*> EmExecucao;
  // Every worker thread not yet known to have ended, in the running list or past it: the
  // shut-down waits for all of them, so none still runs the library's code once it returns.
  std::vector<TThreadHandle> Vivos;
  std::atomic<bool> Encerrando{false};  // shut-down began: no new transfer starts
  int Pico = 0;
  int Criados = 0;

  // Threads that ended are joined (a short wait, as they only had their way out left) and
  // forgotten. Called with the lock held.
  void EsquecerTerminados() {
    std::erase_if(Vivos, [](const TThreadHandle& Handle) { return Handle.WaitFor(std::chrono::milliseconds(0)); });
  }

  void RemoverDaEspera(TKELDDownloadJob* Job) {
    auto it = std::find(Espera.begin(), Espera.end(), Job);
    if (it != Espera.end()) Espera.erase(it);
  }

  void RemoverDaExecucao(TThreadURLGetter* Worker) {
    auto it = std::find(EmExecucao.begin(), EmExecucao.end(), Worker);
    if (it != EmExecucao.end()) EmExecucao.erase(it);
  }
};

namespace {

// The library's registry, between the start-up and the shut-down step.
struct TRegistroGlobal {
  std::mutex Trava;
  std::shared_ptr<TRegistroDownloads> Registro;  // guarded by Trava
};

// Made by the start-up step, so it is destroyed after the shut-down step that the library's
// unload runs from a static object's destructor.
TRegistroGlobal& Global() {
  static TRegistroGlobal global;
  return global;
}

std::atomic<int> ContagemWorkersVivos{0};

// The lock order of the registry, asserted: every acquisition of the registry's lock or of a
// worker's own goes through these guards, and a thread that holds a worker's lock never takes
// the registry's.
thread_local int TravasDeWorkerSeguradas = 0;

class TTravaRegistro {
public:
  explicit TTravaRegistro(TRegistroDownloads& Registro) : FTrava(Registro.Trava) {
    assert(TravasDeWorkerSeguradas == 0 && "the registry's lock is taken before a worker's, never after");
    FTrava.Acquire();
  }
  ~TTravaRegistro() { FTrava.Release(); }
  TTravaRegistro(const TTravaRegistro&) = delete;
  TTravaRegistro& operator=(const TTravaRegistro&) = delete;

private:
  TCriticalSection& FTrava;
};

class TTravaWorker {
public:
  explicit TTravaWorker(TCriticalSection& Trava) : FGuarda(Trava) { ++TravasDeWorkerSeguradas; }
  ~TTravaWorker() { --TravasDeWorkerSeguradas; }
  TTravaWorker(const TTravaWorker&) = delete;
  TTravaWorker& operator=(const TTravaWorker&) = delete;

private:
  TCriticalSectionGuard FGuarda;
};

std::shared_ptr<TRegistroDownloads> RegistroAtual() {
  std::lock_guard trava(Global().Trava);
  return Global().Registro;
}

// Blank means nothing but spaces and control characters.
bool EmBranco(const String& URL) {
  return std::all_of(URL.begin(), URL.end(), [](WideChar c) { return c <= u' '; });
}

// Byte counts travel as 32-bit signed numbers; larger ones are capped rather than wrapped.
WPARAM Contagem32(std::int64_t Valor) {
  return static_cast<WPARAM>(std::clamp<std::int64_t>(Valor, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKELDURLGetter

TKELDURLGetter::TKELDURLGetter() : FHandleComunicar(AllocateHWnd(TWndMethod(this, &TKELDURLGetter::WndProc))) {}

TKELDURLGetter::~TKELDURLGetter() {
  LiberarJob();
  DeallocateHWnd(std::exchange(FHandleComunicar, 0));
}

void TKELDURLGetter::CarregarURL(const String& URL, const String& Usuario, const String& Senha) {
  LiberarJob();
  FAbortado = false;
  FFalha = TFalhaTransferencia::Nenhuma;
  FCodigoResposta = 0;
  if (EmBranco(URL)) return;
  FDownloadJob = Construct<TKELDDownloadJob>(URL, Usuario, Senha, FHandleComunicar);
  FOnInicio(this);
}

void TKELDURLGetter::PararDownload() {
  LiberarJob();
  FOnFim(this);
}

void TKELDURLGetter::LiberarJob() {
  FreeAndNil(FDownloadJob);
}

void TKELDURLGetter::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_URLGETTER_ERRO: return WMUrlGetterErro(Message);
    case WM_URLGETTER_INICIO: return WMUrlGetterInicio(Message);
    case WM_URLGETTER_FIM: return WMUrlGetterFim(Message);
    case WM_URLGETTER_PROGRESSO: return WMUrlGetterProgresso(Message);
    case WM_URLGETTER_DADOS: return WMUrlGetterDados(Message);
    default: Message.Result = DefWindowProc(FHandleComunicar, Message.Msg, Message.WParam, Message.LParam);
  }
}

void TKELDURLGetter::WMUrlGetterErro(TMessage& Message) {
  FFalha = static_cast<TFalhaTransferencia>(Message.WParam);
  FCodigoResposta = static_cast<long>(Message.LParam);
  FOnErro(this);
}

void TKELDURLGetter::WMUrlGetterInicio(TMessage&) {
  FAbortado = false;  // OnInicio was raised by CarregarURL already
}

void TKELDURLGetter::WMUrlGetterFim(TMessage&) {
  FOnFim(this);
}

void TKELDURLGetter::WMUrlGetterProgresso(TMessage& Message) {
  try {
    FOnProgresso(static_cast<std::int32_t>(Message.WParam), static_cast<std::int32_t>(Message.LParam));
  } catch (const EAbort&) {
    FAbortado = true;
    PararDownload();
  }
}

// The path belongs to the worker, which waits in the send until this returns: copy it first.
void TKELDURLGetter::WMUrlGetterDados(TMessage& Message) {
  const String arquivo(reinterpret_cast<const WideChar*>(Message.LParam));
  FOnDados(arquivo);
}

// ---------------------------------------------------------------------------------------------
// TKELDDownloadJob

TKELDDownloadJob::TKELDDownloadJob(const String& URL, const String& Usuario, const String& Senha, HWND HandleNotificar)
    : FURL(URL), FUsuario(Usuario), FSenha(Senha), FHandleNotificar(HandleNotificar) {}

// Registers the job: a new worker serves it when fewer than kMaximoWorkers run, otherwise it
// waits at the end of the queue.
void TKELDDownloadJob::AfterConstruction() {
  TObject::AfterConstruction();
  FRegistro = RegistroAtual();
  if (!FRegistro) throw Exception(String(u"O registro de downloads não foi iniciado"));
  TTravaRegistro trava(*FRegistro);
  if (!FRegistro->Encerrando && FRegistro->EmExecucao.size() < static_cast<std::size_t>(kMaximoWorkers)) {
    try {
      Construct<TThreadURLGetter>(false, this, FRegistro);
      return;
    } catch (...) {
      FGetterAtual = nullptr;  // no thread for it now: it waits for a running worker
    }
  }
  FRegistro->Espera.push_back(this);
}

void TKELDDownloadJob::BeforeDestruction() {
  TObject::BeforeDestruction();
  Desvincular();
}

// A worker may take the job from the queue after the first detach: detach again once it left.
TKELDDownloadJob::~TKELDDownloadJob() {
  if (!FRegistro) return;
  TTravaRegistro trava(*FRegistro);
  FRegistro->RemoverDaEspera(this);
  Desvincular();
}

// Under the registry lock the serving worker cannot end (it leaves the running list under that
// lock, after clearing this job's link), so its own lock and fields stay valid here.
void TKELDDownloadJob::Desvincular() {
  if (!FRegistro) return;
  TTravaRegistro trava(*FRegistro);
  TThreadURLGetter* worker = FGetterAtual;
  if (!worker) return;
  {
    TTravaWorker travaWorker(worker->FSecaoCritica);
    if (worker->FDownloadJob == this) {
      worker->FAbortar = true;
      worker->FDownloadJob = nullptr;
      worker->SetFreeOnTerminate(true);
      worker->Terminate();  // a mark only: the worker goes on serving the queue
    }
  }
  FGetterAtual = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TThreadURLGetter

TThreadURLGetter::TThreadURLGetter(bool ASuspended, TKELDDownloadJob* Job, std::shared_ptr<TRegistroDownloads> Registro)
    : TThread(ASuspended), FRegistro(std::move(Registro)) {
  FDownloadJob = Job;
  Job->FGetterAtual = this;  // linked before the thread exists, since the thread unlinks it when done
  TTravaRegistro trava(*FRegistro);
  FRegistro->EsquecerTerminados();
  FRegistro->Vivos.push_back(Handle());
  FRegistro->EmExecucao.push_back(this);
  FRegistro->Criados++;
  FRegistro->Pico = std::max(FRegistro->Pico, static_cast<int>(FRegistro->EmExecucao.size()));
  SetFreeOnTerminate(true);
  ++ContagemWorkersVivos;
}

TThreadURLGetter::~TThreadURLGetter() {
  SairDoRegistro();  // already done unless the thread never started
  --ContagemWorkersVivos;
}

void TThreadURLGetter::Execute() {
  try {
    while (FDownloadJob) {
      ProcessarJob();
      Sleep(1);
      TomarProximoJob();
    }
  } catch (...) {
  }
  SairDoRegistro();
}

void TThreadURLGetter::ProcessarJob() {
  try {
    bool baixou = false;
    try {
      baixou = Baixar();
    } catch (...) {
    }
    if (!baixou) NotificarErro();
  } catch (...) {
  }
  LargarJob();
}

bool TThreadURLGetter::Baixar() {
  FAbortar = false;
  FExcesso = false;
  FFalha = TFalhaTransferencia::Nenhuma;
  FCodigoResposta = 0;
  FTempFileLocalizacao.Clear();
  TPedidoURL pedido;
  {
    TTravaWorker trava(FSecaoCritica);
    const TKELDDownloadJob* job = FDownloadJob;
    if (!job) return false;  // detached meanwhile; the failure report goes nowhere
    pedido = TPedidoURL{job->FURL, job->FUsuario, job->FSenha};
  }
  if (!EnderecoAceito(pedido.URL)) {
    FFalha = TFalhaTransferencia::Endereco;
    return false;
  }
  const std::unique_ptr<IKELDTransferenciaURL> transferencia = CriarTransferenciaURL(FLimites);
  const bool baixou = transferencia->Executar(pedido, *this);
  FCodigoResposta = transferencia->CodigoResposta();
  if (FExcesso)
    FFalha = TFalhaTransferencia::Excesso;
  else if (!baixou)
    FFalha = transferencia->Falha();
  return baixou && !FExcesso;
}

void TThreadURLGetter::NotificarErro() {
  Notificar(WM_URLGETTER_ERRO, static_cast<WPARAM>(FFalha), static_cast<LPARAM>(FCodigoResposta));
}

void TThreadURLGetter::EnviarArquivo() {
  HWND janela = 0;
  {
    TTravaWorker trava(FSecaoCritica);
    if (const TKELDDownloadJob* job = FDownloadJob) janela = job->FHandleNotificar;
  }
  // Without the lock: the requester may cancel the job from inside OnDados.
  if (janela) SendMessage(janela, WM_URLGETTER_DADOS, 0, reinterpret_cast<LPARAM>(FTempFileLocalizacao.c_str()));
}

void TThreadURLGetter::Notificar(unsigned Msg, WPARAM WParam, LPARAM LParam) {
  TTravaWorker trava(FSecaoCritica);
  if (const TKELDDownloadJob* job = FDownloadJob) PostMessage(job->FHandleNotificar, Msg, WParam, LParam);
}

// The job is finished: unlink it, unless it was detached meanwhile.
void TThreadURLGetter::LargarJob() {
  TTravaWorker trava(FSecaoCritica);
  if (TKELDDownloadJob* job = FDownloadJob.exchange(nullptr)) job->FGetterAtual = nullptr;
}

// Takes the first waiting job or, when none waits (or the shut-down began), leaves the running
// list, after which the thread ends.
void TThreadURLGetter::TomarProximoJob() {
  TTravaRegistro trava(*FRegistro);
  if (FRegistro->Encerrando || FRegistro->Espera.empty()) {
    FDownloadJob = nullptr;
    FRegistro->RemoverDaExecucao(this);
    return;
  }
  TKELDDownloadJob* job = FRegistro->Espera.front();
  FRegistro->RemoverDaEspera(job);
  job->FGetterAtual = this;
  FDownloadJob = job;
}

void TThreadURLGetter::SairDoRegistro() {
  TTravaRegistro trava(*FRegistro);
  LargarJob();
  FRegistro->RemoverDaExecucao(this);
}

void TThreadURLGetter::InicioTransferencia() {
  Notificar(WM_URLGETTER_INICIO, 0, 0);
}

bool TThreadURLGetter::AbortarTransferencia() {
  return FAbortar || FExcesso || FRegistro->Encerrando;
}

void TThreadURLGetter::ProgressoTransferencia(std::int64_t Posicao, std::int64_t Maximo) {
  if (FLimites.Excede(Posicao, Maximo)) FExcesso = true;
  Notificar(WM_URLGETTER_PROGRESSO, Contagem32(Posicao), static_cast<LPARAM>(Contagem32(Maximo)));
}

void TThreadURLGetter::ArquivoTransferencia(const String& Arquivo) {
  FTempFileLocalizacao = Arquivo;
}

void TThreadURLGetter::FimTransferencia() {
  if (!FTempFileLocalizacao.IsEmpty() && !FExcesso) EnviarArquivo();
  Notificar(WM_URLGETTER_FIM, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Registry

void IniciarKELDURLGetter() {
  std::lock_guard trava(Global().Trava);
  if (Global().Registro) return;
  IniciarTransferenciasURL();
  Global().Registro = std::make_shared<TRegistroDownloads>();
}

void FinalizarKELDURLGetter() {
  std::shared_ptr<TRegistroDownloads> registro;
  {
    std::lock_guard trava(Global().Trava);
    registro = std::move(Global().Registro);
  }
  if (!registro) return;
  std::vector<TThreadHandle> handles;
  {
    TTravaRegistro trava(*registro);
    registro->Encerrando = true;
    for (auto it = registro->EmExecucao.rbegin(); it != registro->EmExecucao.rend(); ++it) (*it)->FAbortar = true;
    handles = registro->Vivos;
  }
  // Where no wait can succeed (the library's unload on Windows) the wait only looks, so the
  // workers are only told to stop.
  if (handles.empty() || WaitForThreads(handles, kEsperaFinalizacao)) FinalizarTransferenciasURL();
}

TEstadoDownloads EstadoDownloads() {
  const std::shared_ptr<TRegistroDownloads> registro = RegistroAtual();
  if (!registro) return {};
  TTravaRegistro trava(*registro);
  return TEstadoDownloads{static_cast<int>(registro->EmExecucao.size()), static_cast<int>(registro->Espera.size()),
                          registro->Pico, registro->Criados};
}

int WorkersVivos() {
  return ContagemWorkersVivos;
}
