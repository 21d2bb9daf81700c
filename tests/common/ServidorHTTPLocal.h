// A small HTTP/1.1 server for tests and benchmarks, on 127.0.0.1 with a port of its own, started
// by its constructor and stopped by its destructor (or Parar). Each connection is served by a
// thread of its own and closed after one answer. What it answers is set per path.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Holds answers back until a test lets them go.
class TPortao {
public:
  void Abrir();
  // Waits until the gate is open; false when Parar says to give up first.
  bool Esperar(const std::atomic<bool>& Parar);

private:
  std::mutex FTrava;
  std::condition_variable FAberto;
  bool FAberta = false;
};

struct TRespostaTeste {
  int Status = 200;
  QByteArray Corpo;
  QByteArray TipoConteudo = "application/octet-stream";
  bool DeclararTamanho = true;  // otherwise the body ends when the connection closes
  bool Fragmentado = false;     // chunked transfer coding (no declared length either)
  qint64 TamanhoPedaco = 0;     // 0: the whole body in one piece
  std::chrono::milliseconds Pausa{0};  // before each piece
  bool NuncaTerminar = false;   // after the first piece, hold the connection open
  bool SemFim = false;          // the body again and again until the client goes (no length)
  qint64 CortarEm = -1;         // close after this many body bytes, whatever was declared
  QByteArray Local;             // Location header (for redirects)
  QByteArray UsuarioSenha;      // "user:password": demands Basic authentication
  QByteArray ETag;              // sent; a request that names it gets 304
  QByteArray UltimaModificacao; // sent; a request that names it gets 304
  std::shared_ptr<TPortao> Portao;  // the answer waits for it (the request is recorded first)
};

struct TPedidoRecebido {
  QByteArray Caminho;  // with the query
  QMap<QByteArray, QByteArray> Cabecalhos;  // names in lower case
};

class TServidorHTTPLocal {
public:
  TServidorHTTPLocal();
  ~TServidorHTTPLocal();

  quint16 Porta() const { return FPorta; }
  // "http://127.0.0.1:<port>" followed by Caminho.
  QString URL(const QString& Caminho) const;

  // The answer for a path (the query is ignored when the full path has no answer of its own).
  // Unknown paths get 404.
  void Definir(const QByteArray& Caminho, TRespostaTeste Resposta);

  std::vector<TPedidoRecebido> Pedidos() const;
  int PedidosPara(const QByteArray& Caminho) const;
  // Connections being served right now, and the most at any one time.
  int ConexoesAtivas() const { return FAtivas; }
  int PicoConexoes() const { return FPico; }

  // Stops listening and ends every connection; later requests are refused.
  void Parar();

private:
  void Aceitar(std::promise<quint16>* Porta);
  void Atender(qintptr Descritor);
  TRespostaTeste RespostaPara(const QByteArray& Caminho) const;

  std::atomic<bool> FParar{false};
  quint16 FPorta = 0;
  std::thread FAceitador;
  mutable std::mutex FTrava;  // guards everything below
  QMap<QByteArray, TRespostaTeste> FRespostas;
  std::vector<TPedidoRecebido> FPedidos;
  std::vector<std::thread> FAtendentes;
  std::atomic<int> FAtivas{0};
  std::atomic<int> FPico{0};
};
