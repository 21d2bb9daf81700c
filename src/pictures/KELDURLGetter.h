// Background downloads by URL. A TKELDURLGetter lives on the requesting thread (the host's
// user-interface thread), owns at most one request (TKELDDownloadJob) at a time and raises its
// events on that thread. The requests are served first in, first out by at most five worker
// threads (TThreadURLGetter), process-wide, which report to the getter's hidden window only:
// start, progress, end and failure are posted; the downloaded file's path is sent, so the
// worker waits until the requester has read the file.
#pragma once

#include "platform/core/Events.h"
#include "platform/core/MessageWindows.h"
#include "platform/core/SyncObjs.h"
#include "platform/core/Threads.h"
#include "platform/net/KELDTransferenciaURL.h"

#include <atomic>
#include <cstdint>
#include <memory>

constexpr unsigned WM_URLGETTER_ERRO = 0x1788;        // posted; failure kind, server's status
constexpr unsigned WM_URLGETTER_INICIO = 0x1789;      // posted; 0, 0
constexpr unsigned WM_URLGETTER_FIM = 0x178A;         // posted; 0, 0
constexpr unsigned WM_URLGETTER_PROGRESSO = 0x178B;   // posted; bytes so far, total or 0
constexpr unsigned WM_URLGETTER_DADOS = 0x178C;       // sent; 0, NUL-terminated UTF-16 path

// Bytes received so far, and the total (0 when the server does not announce it).
using TURLGetterProgressoEvento = TBoundEvent<std::int32_t, std::int32_t>;
// The full path of the local file that holds the downloaded resource.
using TURLGetterDadosEvento = TBoundEvent<const String&>;

class TKELDDownloadJob;
class TThreadURLGetter;
struct TRegistroDownloads;

class TKELDURLGetter : public TObject {
public:
  // Creates the hidden window on the calling thread, which must run an event loop.
  TKELDURLGetter();
  // Drops the request without an event and frees the window; queued messages are lost.
  ~TKELDURLGetter() override;

  // Drops any request in progress without an event, then starts one for URL and raises OnInicio
  // before returning. A URL that is blank once trimmed starts nothing and raises nothing.
  void CarregarURL(const String& URL, const String& Usuario = {}, const String& Senha = {});
  // Drops the request in progress, if any, then raises OnFim in every case.
  void PararDownload();

  // True when the last request was stopped by OnProgresso raising EAbort.
  bool Abortado() const { return FAbortado; }
  // Why the last request failed, as OnErro reports it (Nenhuma before that), and the status of
  // the server's answer (0 when none came).
  TFalhaTransferencia Falha() const { return FFalha; }
  long CodigoResposta() const { return FCodigoResposta; }

  const TNotifyEvent& OnInicio() const { return FOnInicio; }
  void SetOnInicio(const TNotifyEvent& Evento) { FOnInicio = Evento; }
  const TNotifyEvent& OnErro() const { return FOnErro; }
  void SetOnErro(const TNotifyEvent& Evento) { FOnErro = Evento; }
  const TNotifyEvent& OnFim() const { return FOnFim; }
  void SetOnFim(const TNotifyEvent& Evento) { FOnFim = Evento; }
  const TURLGetterProgressoEvento& OnProgresso() const { return FOnProgresso; }
  void SetOnProgresso(const TURLGetterProgressoEvento& Evento) { FOnProgresso = Evento; }
  const TURLGetterDadosEvento& OnDados() const { return FOnDados; }
  void SetOnDados(const TURLGetterDadosEvento& Evento) { FOnDados = Evento; }

  // The hidden window's procedure: the download messages go to their handlers, anything else to
  // the default procedure.
  virtual void WndProc(TMessage& Message);
  // Drops the current request without an event: the field is cleared first, then the job freed.
  virtual void LiberarJob();

protected:
  void WMUrlGetterErro(TMessage& Message);
  void WMUrlGetterInicio(TMessage& Message);
  void WMUrlGetterFim(TMessage& Message);
  // EAbort from OnProgresso stops the request (Abortado, then PararDownload); other errors go on
  // to the caller of the window procedure.
  void WMUrlGetterProgresso(TMessage& Message);
  void WMUrlGetterDados(TMessage& Message);

private:
  TNotifyEvent FOnInicio;
  TNotifyEvent FOnErro;
  TNotifyEvent FOnFim;
  TURLGetterProgressoEvento FOnProgresso;
  TURLGetterDadosEvento FOnDados;
  bool FAbortado = false;
  TFalhaTransferencia FFalha = TFalhaTransferencia::Nenhuma;
  long FCodigoResposta = 0;
  TKELDDownloadJob* FDownloadJob = nullptr;  // owned
  HWND FHandleComunicar = 0;
};

// One request. Made with Construct<TKELDDownloadJob>(...): once built it registers itself, which
// may start a worker at once. Freeing it cancels it: a waiting job leaves the queue, a running
// one is detached from its worker, which then reports nothing more about it.
class TKELDDownloadJob : public TObject {
public:
  // HandleNotificar, the window that hears the reports, must outlive the job.
  TKELDDownloadJob(const String& URL, const String& Usuario, const String& Senha, HWND HandleNotificar);
  ~TKELDDownloadJob() override;

  // Detaches the serving worker, if any, and asks its transfer to stop.
  virtual void Desvincular();

  const String& URL() const { return FURL; }

protected:
  void AfterConstruction() override;
  void BeforeDestruction() override;

private:
  friend class TThreadURLGetter;

  const String FURL;  // exactly as the requester gave it
  const String FUsuario;
  const String FSenha;
  const HWND FHandleNotificar;
  std::atomic<TThreadURLGetter*> FGetterAtual{nullptr};  // not owned
  std::shared_ptr<TRegistroDownloads> FRegistro;          // the registry it was queued in
};

// A worker: serves the job it was made for, then the waiting jobs one after another, and ends
// (freeing itself) when none waits. Each job gets a transfer of its own from the platform
// (CriarTransferenciaURL), and only for an address EnderecoAceito accepts. A progress report
// that shows a body above the limits' maximum stops the transfer and fails the job, whatever the
// transfer does next: no file of it reaches the requester.
class TThreadURLGetter : public TThread, private IKELDOuvinteTransferencia {
public:
  TThreadURLGetter(bool ASuspended, TKELDDownloadJob* Job, std::shared_ptr<TRegistroDownloads> Registro);
  ~TThreadURLGetter() override;

protected:
  void Execute() override;
  // The current job's transfer, on this thread; false when it failed, its address was refused,
  // its body exceeded the maximum, or the job was detached. Records why it failed.
  virtual bool Baixar();
  // Serves the current job to its end (a failure is reported, not raised), then unlinks it.
  virtual void ProcessarJob();
  // Reports the failure Baixar recorded.
  virtual void NotificarErro();
  // Sends the stored file's path and waits until the requester has handled it; nothing for a
  // detached job.
  virtual void EnviarArquivo();
  // Posts to the requester while the worker has a job; a detached worker reports nothing.
  void Notificar(unsigned Msg, WPARAM WParam, LPARAM LParam);

private:
  friend class TKELDDownloadJob;
  friend void FinalizarKELDURLGetter();

  void LargarJob();
  void TomarProximoJob();
  void SairDoRegistro();

  void InicioTransferencia() override;
  bool AbortarTransferencia() override;
  void ProgressoTransferencia(std::int64_t Posicao, std::int64_t Maximo) override;
  void ArquivoTransferencia(const String& Arquivo) override;
  void FimTransferencia() override;

  std::atomic<TKELDDownloadJob*> FDownloadJob{nullptr};  // not owned
  std::atomic<bool> FAbortar{false};
  TCriticalSection FSecaoCritica;  // guards FDownloadJob against Desvincular; after the registry's lock
  String FTempFileLocalizacao;     // the stored file's path for the current job; worker only
  bool FExcesso = false;           // the current transfer reported too large a body; worker only
  TFalhaTransferencia FFalha = TFalhaTransferencia::Nenhuma;  // the current job's; worker only
  long FCodigoResposta = 0;                                   // the current job's; worker only
  const TLimitesTransferencia FLimites;
  const std::shared_ptr<TRegistroDownloads> FRegistro;
};

// At most this many workers run at the same time.
constexpr int kMaximoWorkers = 5;
// How long the shut-down waits for running workers.
constexpr std::chrono::milliseconds kEsperaFinalizacao{2000};

// Start-up step: creates the registry (waiting queue, running list, lock).
void IniciarKELDURLGetter();
// Shut-down step: asks every running transfer to stop, waits at most kEsperaFinalizacao until
// every worker thread has ended (not merely finished its work: a worker that returned in time
// runs none of the library's code any more), and lets go of the registry, which is freed when no
// worker uses it any more. Jobs still waiting are never served. Where waits are not allowed (the
// library's unload on Windows) it does not wait: the workers stop on their own.
void FinalizarKELDURLGetter();

// A snapshot of the registry, for tests and benchmarks.
struct TEstadoDownloads {
  int WorkersEmExecucao = 0;  // in the running list
  int JobsEmEspera = 0;
  int PicoWorkersEmExecucao = 0;  // since the registry was created
  int WorkersCriados = 0;         // since the registry was created
};
TEstadoDownloads EstadoDownloads();
// Worker threads that exist, in any registry (those still ending after a shut-down too).
int WorkersVivos();
