// One large download through the URL-moniker transfer, timed from the request to the complete
// local file; bench/win32/comparar_download.py runs it in turns with curl on Linux against the
// same loopback server and prints the ratio.
//   bench_download_win32.exe URL BYTES
// Prints "segundos S" (request to file), "recebido S" (urlmon reported the last byte) and
// "bytes N"; exits 1 when the transfer fails or the file is not BYTES long.
#include "RazoesIntercaladas.h"
#include "platform/net/KELDTransferenciaURL.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

using TRelogio = std::chrono::steady_clock;

// When the last byte was reported and the file handed over, and the file's size.
class TOuvinte final : public IKELDOuvinteTransferencia {
public:
  void InicioTransferencia() override {}
  bool AbortarTransferencia() override { return false; }
  void ProgressoTransferencia(std::int64_t Posicao, std::int64_t Maximo) override {
    if (Maximo > 0 && Posicao >= Maximo && Recebido == TRelogio::time_point()) Recebido = TRelogio::now();
  }
  void ArquivoTransferencia(const String& Arquivo) override {
    Entregue = TRelogio::now();
    std::ifstream arquivo(reinterpret_cast<const wchar_t*>(Arquivo.c_str()), std::ios::binary | std::ios::ate);
    Bytes = arquivo ? std::int64_t(arquivo.tellg()) : -1;
  }
  void FimTransferencia() override {}

  TRelogio::time_point Recebido;
  TRelogio::time_point Entregue;
  std::int64_t Bytes = -1;
};

double Segundos(TRelogio::time_point Inicio, TRelogio::time_point Fim) {
  return Fim == TRelogio::time_point() ? -1 : std::chrono::duration<double>(Fim - Inicio).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_download_win32.exe URL BYTES\n");
    return 2;
  }
  const std::int64_t esperado = std::atoll(argv[2]);
  IniciarTransferenciasURL();
  TLimitesTransferencia limites;
  limites.TamanhoMaximo = esperado;  // the resource is far above a portrait's maximum
  const auto transferencia = CriarTransferenciaURL(limites);
  TOuvinte ouvinte;
  const TRelogio::time_point inicio = TRelogio::now();
  const bool baixou = transferencia->Executar({String::FromUtf8(argv[1]), {}, {}}, ouvinte);
  std::printf("segundos %.4f\nrecebido %.4f\nbytes %lld\n", Segundos(inicio, ouvinte.Entregue),
              Segundos(inicio, ouvinte.Recebido), static_cast<long long>(ouvinte.Bytes));
  FinalizarTransferenciasURL();
  return baixou && ouvinte.Bytes == esperado ? 0 : 1;
}
