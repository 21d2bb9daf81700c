/*
 * Plays back a script where a real transfer would use the network. Tests fill one shared state
 * through TRoteiros, and the transfers that CriarTransferenciaURL hands out read it from worker
 * threads, with one mutex guarding both sides. Executar copies the script of its URL, adds a
 * record, sends the listener its start, progress, file and end, and then closes the record. A held
 * transfer waits until its URL is let go or the listener wants it stopped. A script must be
 * defined before its URL is requested, because the copy is taken as Executar begins.
 */
#include "TransferenciaRoteirizada.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace {

struct TEstadoRoteiros {
  std::mutex Trava;
  std::condition_variable Mudou;
  std::map<String, TRoteiro> Roteiros;
  std::set<String> Liberadas;
  std::vector<TExecucao> Execucoes;
  bool PlataformaIniciada = false;
};

// Built on first use, which the language makes thread-safe. No lock is taken here, so callers lock
// Trava before they touch the contents.
TEstadoRoteiros& Estado() {
  static TEstadoRoteiros estado;
  return estado;
}

// Returns a copy, so a running transfer keeps its script even after Esquecer clears the map.
TRoteiro RoteiroDe(const String& URL) {
  std::lock_guard trava(Estado().Trava);
  const auto it = Estado().Roteiros.find(URL);
  if (it != Estado().Roteiros.end()) return it->second;
  TRoteiro falha;
  falha.Sucesso = false;
  return falha;
}

std::size_t Registrar(const TPedidoURL& Pedido) {
  std::lock_guard trava(Estado().Trava);
  Estado().Execucoes.push_back(TExecucao{Pedido});
  return Estado().Execucoes.size() - 1;
}

void Terminar(std::size_t Indice, bool Parada) {
  std::lock_guard trava(Estado().Trava);
  if (Indice >= Estado().Execucoes.size()) return;  // forgotten by the test meanwhile
  Estado().Execucoes[Indice].Terminada = true;
  Estado().Execucoes[Indice].Parada = Parada;
}

class TTransferenciaRoteirizada : public IKELDTransferenciaURL {
public:
  bool Executar(const TPedidoURL& Pedido, IKELDOuvinteTransferencia& Ouvinte) override {
    const TRoteiro roteiro = RoteiroDe(Pedido.URL);
    const std::size_t indice = Registrar(Pedido);
    // Set before the refusal below, so a refused transfer has the script's status too.
    FCodigoResposta = roteiro.CodigoResposta;
    if (!roteiro.Iniciar) {
      FFalha = TFalhaTransferencia::Endereco;
      Terminar(indice, false);
      return false;
    }
    Ouvinte.InicioTransferencia();
    const bool parada = !Seguir(Pedido.URL, roteiro, Ouvinte);
    // A stopped transfer gives no file, but its end is still reported because its start was.
    if (!parada && !roteiro.Arquivo.IsEmpty()) Ouvinte.ArquivoTransferencia(roteiro.Arquivo);
    Ouvinte.FimTransferencia();
    Terminar(indice, parada);
    FFalha = parada ? TFalhaTransferencia::Abortada
                    : (roteiro.Sucesso ? TFalhaTransferencia::Nenhuma : TFalhaTransferencia::Servidor);
    // Success needs a file: a script with Sucesso and an empty Arquivo returns false while Falha()
    // stays Nenhuma.
    return !parada && roteiro.Sucesso && !roteiro.Arquivo.IsEmpty();
  }

  TFalhaTransferencia Falha() const override { return FFalha; }
  long CodigoResposta() const override { return FCodigoResposta; }

private:
  // The reports and the hold; false when the transfer was asked to stop and stopped.
  static bool Seguir(const String& URL, const TRoteiro& Roteiro, IKELDOuvinteTransferencia& Ouvinte) {
    const auto pedeParar = [&] { return !Roteiro.IgnorarParada && Ouvinte.AbortarTransferencia(); };
    for (std::size_t i = 0; i < Roteiro.Progressos.size(); ++i) {
      if (pedeParar()) return false;
      Ouvinte.ProgressoTransferencia(Roteiro.Progressos[i].first, Roteiro.Progressos[i].second);
      // The hold belongs to the first report, so a script with no Progressos is never held.
      if (i == 0 && Roteiro.Segurar && !Esperar(URL, pedeParar)) return false;
    }
    return !pedeParar();
  }

  template <class F>
  static bool Esperar(const String& URL, const F& PedeParar) {
    // PedeParar runs with Trava held, so a listener must not call TRoteiros from
    // AbortarTransferencia: the mutex is not recursive.
    std::unique_lock trava(Estado().Trava);
    while (!Estado().Liberadas.contains(URL)) {
      if (PedeParar()) return false;
      // A stop request does not notify Mudou, hence the short timeout, after which the listener is
      // asked again.
      Estado().Mudou.wait_for(trava, std::chrono::milliseconds(1));
    }
    return true;
  }

  TFalhaTransferencia FFalha = TFalhaTransferencia::Nenhuma;
  long FCodigoResposta = 0;
};

}  // namespace

void IniciarTransferenciasURL() {
  std::lock_guard trava(Estado().Trava);
  Estado().PlataformaIniciada = true;
}

void FinalizarTransferenciasURL() {
  std::lock_guard trava(Estado().Trava);
  Estado().PlataformaIniciada = false;
}

// The limits are ignored, so a script can exceed them and the getter has to react by itself.
std::unique_ptr<IKELDTransferenciaURL> CriarTransferenciaURL(const TLimitesTransferencia&) {
  return std::make_unique<TTransferenciaRoteirizada>();
}

void TRoteiros::Definir(const String& URL, TRoteiro Roteiro) {
  std::lock_guard trava(Estado().Trava);
  Estado().Roteiros[URL] = std::move(Roteiro);
}

void TRoteiros::Liberar(const String& URL) {
  {
    std::lock_guard trava(Estado().Trava);
    // The URL stays in the set until Esquecer, so a transfer that reaches its hold later passes
    // straight through.
    Estado().Liberadas.insert(URL);
  }
  Estado().Mudou.notify_all();
}

void TRoteiros::LiberarTodas() {
  {
    std::lock_guard trava(Estado().Trava);
    for (const auto& [url, roteiro] : Estado().Roteiros) Estado().Liberadas.insert(url);
  }
  Estado().Mudou.notify_all();
}

void TRoteiros::Esquecer() {
  std::lock_guard trava(Estado().Trava);
  Estado().Roteiros.clear();
  Estado().Liberadas.clear();
  Estado().Execucoes.clear();
}

std::vector<TExecucao> TRoteiros::Execucoes() {
  std::lock_guard trava(Estado().Trava);
  return Estado().Execucoes;
}

std::vector<String> TRoteiros::Iniciadas() {
  std::vector<String> urls;
  // Execucoes() takes the lock and returns a copy; locking Trava here as well would deadlock.
  for (const TExecucao& e : Execucoes()) urls.push_back(e.Pedido.URL);
  return urls;
}

bool TRoteiros::Iniciada(const String& URL) {
  const std::vector<String> urls = Iniciadas();
  return std::find(urls.begin(), urls.end(), URL) != urls.end();
}

TExecucao TRoteiros::Execucao(const String& URL) {
  for (const TExecucao& e : Execucoes())
    if (e.Pedido.URL == URL) return e;
  return {};
}

bool TRoteiros::PlataformaIniciada() {
  std::lock_guard trava(Estado().Trava);
  return Estado().PlataformaIniciada;
}
