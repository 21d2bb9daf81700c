// Transfers that follow a script per URL instead of a network: this test program's
// CriarTransferenciaURL, so that the getter's pool, queue, abort and shut-down are tried without
// sockets and with every step under the test's control. A script says which progress reports a
// transfer makes, whether it is then held until the test lets it go, the file it gives and
// whether it fails. Every transfer is recorded in the order it began.
#pragma once

#include "platform/net/KELDTransferenciaURL.h"

#include <cstdint>
#include <utility>
#include <vector>

struct TRoteiro {
  bool Iniciar = true;  // false: refused before it begins, with nothing reported
  // (bytes so far, announced size) in order; before each, and before the file, the transfer asks
  // whether to stop.
  std::vector<std::pair<std::int64_t, std::int64_t>> Progressos{{0, 0}};
  // After the first report, held until the test lets the URL go or, unless it ignores it, until
  // it is asked to stop.
  bool Segurar = false;
  bool IgnorarParada = false;  // never asks whether to stop
  String Arquivo;              // reported before the end; empty: none
  bool Sucesso = true;         // false: fails at the end, after its file if it has one
  long CodigoResposta = 0;     // the server's status it reports
};

// What one transfer was asked for and how it went.
struct TExecucao {
  TPedidoURL Pedido;
  bool Terminada = false;
  bool Parada = false;  // asked to stop, it stopped
};

class TRoteiros {
public:
  // A URL without a script fails once it has begun.
  static void Definir(const String& URL, TRoteiro Roteiro);
  // Lets the held transfers of URL (and those that reach their hold later) go on.
  static void Liberar(const String& URL);
  static void LiberarTodas();
  // Forgets the scripts, the URLs let go and the records.
  static void Esquecer();

  static std::vector<TExecucao> Execucoes();
  static std::vector<String> Iniciadas();  // the URLs, in the order their transfers began
  static bool Iniciada(const String& URL);
  static TExecucao Execucao(const String& URL);  // the first of URL's, or an empty record
  // Between IniciarTransferenciasURL and FinalizarTransferenciasURL.
  static bool PlataformaIniciada();
};
