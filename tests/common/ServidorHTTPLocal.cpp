/*
 * Serves prepared HTTP answers over blocking sockets, with no event loop. The constructor starts
 * an accept thread and waits for its port; Aceitar then starts one thread per connection, running
 * Atender. That reads a request head, records it, looks up the answer, waits at its gate if it has
 * one, and sends a 401, a 304 or a head and body. FTrava guards the answers, the recorded requests
 * and the thread list, while FParar is polled in short waits so that Parar can join the threads.
 */
#include "common/ServidorHTTPLocal.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace {

constexpr int kEsperaCurta = 50;  // ms between looks at the stop flag

// Hands every accepted connection to a callback, on the accepting thread.
class TAceitador : public QTcpServer {
public:
  explicit TAceitador(std::function<void(qintptr)> AoAceitar) : FAoAceitar(std::move(AoAceitar)) {}

protected:
  // The base class would build a socket here, tied to the accepting thread. Passing on the bare
  // descriptor lets Atender build it in the thread that uses it.
  void incomingConnection(qintptr Descritor) override { FAoAceitar(Descritor); }

private:
  std::function<void(qintptr)> FAoAceitar;
};

QByteArray TextoStatus(int Status) {
  switch (Status) {
    case 200: return "OK";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// Reads one request head; false when the client goes away or the server stops first.
bool LerPedido(QTcpSocket& Socket, const std::atomic<bool>& Parar, TPedidoRecebido& Pedido) {
  QByteArray cabeca;
  while (!cabeca.contains("\r\n\r\n")) {
    if (Parar || Socket.state() != QAbstractSocket::ConnectedState) return false;
    if (Socket.waitForReadyRead(kEsperaCurta)) cabeca += Socket.readAll();
    // The limit is tested after the read, so a head over 64 KiB is refused even when it has just
    // become complete.
    if (cabeca.size() > 64 * 1024) return false;
  }
  // Splitting at '\n' leaves a '\r' on the lines, which trimmed() removes. "GET /a?x=1 HTTP/1.1"
  // gives "/a?x=1" as the path, and value() yields an empty path when the line has no second word.
  const QList<QByteArray> linhas = cabeca.left(cabeca.indexOf("\r\n\r\n")).split('\n');
  const QList<QByteArray> partes = linhas.value(0).trimmed().split(' ');
  Pedido.Caminho = partes.value(1);
  for (qsizetype i = 1; i < linhas.size(); ++i) {
    const qsizetype separador = linhas[i].indexOf(':');
    if (separador > 0)
      Pedido.Cabecalhos.insert(linhas[i].left(separador).trimmed().toLower(), linhas[i].mid(separador + 1).trimmed());
  }
  return true;
}

// Without an event loop, waitForBytesWritten is what pushes the buffered bytes out. True means
// they were handed to the system, not that the client has read them.
bool Enviar(QTcpSocket& Socket, const std::atomic<bool>& Parar, const QByteArray& Dados) {
  if (Parar || Socket.state() != QAbstractSocket::ConnectedState) return false;
  Socket.write(Dados);
  while (Socket.bytesToWrite() > 0) {
    if (Parar || Socket.state() != QAbstractSocket::ConnectedState) return false;
    Socket.waitForBytesWritten(kEsperaCurta);
  }
  return true;
}

// The validators are compared byte for byte; dates are not parsed or ordered. An answer with a
// status other than 200 is sent in full.
bool NaoModificado(const TRespostaTeste& Resposta, const TPedidoRecebido& Pedido) {
  if (Resposta.Status != 200) return false;
  if (!Resposta.ETag.isEmpty() && Pedido.Cabecalhos.value("if-none-match") == Resposta.ETag) return true;
  return !Resposta.UltimaModificacao.isEmpty() &&
         Pedido.Cabecalhos.value("if-modified-since") == Resposta.UltimaModificacao;
}

bool Autorizado(const TRespostaTeste& Resposta, const TPedidoRecebido& Pedido) {
  if (Resposta.UsuarioSenha.isEmpty()) return true;
  return Pedido.Cabecalhos.value("authorization") == "Basic " + Resposta.UsuarioSenha.toBase64();
}

// Status is separate from Resposta.Status because a 304 is built from a stored 200 answer. A
// negative Tamanho leaves Content-Length out, and chunked coding takes precedence over it.
QByteArray Cabecalho(const TRespostaTeste& Resposta, int Status, qint64 Tamanho) {
  QByteArray texto = "HTTP/1.1 " + QByteArray::number(Status) + ' ' + TextoStatus(Status) + "\r\n";
  texto += "Connection: close\r\nContent-Type: " + Resposta.TipoConteudo + "\r\n";
  if (Status == 401) texto += "WWW-Authenticate: Basic realm=\"teste\"\r\n";
  if (!Resposta.Local.isEmpty()) texto += "Location: " + Resposta.Local + "\r\n";
  if (!Resposta.ETag.isEmpty()) texto += "ETag: " + Resposta.ETag + "\r\n";
  if (!Resposta.UltimaModificacao.isEmpty()) texto += "Last-Modified: " + Resposta.UltimaModificacao + "\r\n";
  if (Resposta.Fragmentado) texto += "Transfer-Encoding: chunked\r\n";
  else if (Tamanho >= 0) texto += "Content-Length: " + QByteArray::number(Tamanho) + "\r\n";
  return texto + "\r\n";
}

// Sends the body over and over, piece by piece, until the client or the server stops.
void EnviarSemFim(QTcpSocket& Socket, const std::atomic<bool>& Parar, const TRespostaTeste& Resposta) {
  const QByteArray& corpo = Resposta.Corpo;
  // The lower bound of 1 keeps the modulo in the loop from dividing by zero when the body is
  // empty.
  const qint64 pedaco = Resposta.TamanhoPedaco > 0 ? Resposta.TamanhoPedaco : std::max<qint64>(corpo.size(), 1);
  for (qint64 inicio = 0;; inicio = (inicio + pedaco) % std::max<qint64>(corpo.size(), 1)) {
    if (Resposta.Pausa.count() > 0) std::this_thread::sleep_for(Resposta.Pausa);
    QByteArray parte = corpo.mid(inicio, pedaco);
    // A chunk is its length in hexadecimal, then the data: 26 bytes go out as "1a", a line break,
    // the bytes and another line break.
    if (Resposta.Fragmentado) parte = QByteArray::number(parte.size(), 16) + "\r\n" + parte + "\r\n";
    if (!Enviar(Socket, Parar, parte)) return;
  }
}

// Sends the body piece by piece; false when the connection ended or the server stops.
bool EnviarCorpo(QTcpSocket& Socket, const std::atomic<bool>& Parar, const TRespostaTeste& Resposta) {
  if (Resposta.SemFim) {
    EnviarSemFim(Socket, Parar, Resposta);
    return false;
  }
  const QByteArray& corpo = Resposta.Corpo;
  // CortarEm is capped at the body's size: with 100 bytes and a cut at 30, 30 are sent although
  // the head may have declared 100. A cut at 0 sends no body.
  const qint64 fim = Resposta.CortarEm >= 0 ? std::min<qint64>(Resposta.CortarEm, corpo.size()) : corpo.size();
  const qint64 pedaco = Resposta.TamanhoPedaco > 0 ? Resposta.TamanhoPedaco : std::max<qint64>(fim, 1);
  for (qint64 inicio = 0; inicio < fim; inicio += pedaco) {
    if (Resposta.Pausa.count() > 0) std::this_thread::sleep_for(Resposta.Pausa);
    // The last piece is shortened to end at fim: 10 bytes in pieces of 4 go out as 4, 4 and 2.
    QByteArray parte = corpo.mid(inicio, std::min(pedaco, fim - inicio));
    if (Resposta.Fragmentado) parte = QByteArray::number(parte.size(), 16) + "\r\n" + parte + "\r\n";
    if (!Enviar(Socket, Parar, parte)) return false;
    if (Resposta.NuncaTerminar) return true;
  }
  // The closing zero chunk is left out when a cut is set, so the client can tell that the body is
  // incomplete.
  if (Resposta.Fragmentado && Resposta.CortarEm < 0) return Enviar(Socket, Parar, "0\r\n\r\n");
  return true;
}

// Holds the connection until the client closes it or the server stops.
void Segurar(QTcpSocket& Socket, const std::atomic<bool>& Parar) {
  // The short read wait is also what lets the socket notice that the client has closed; what
  // arrives is thrown away.
  while (!Parar && Socket.state() == QAbstractSocket::ConnectedState) {
    Socket.waitForReadyRead(kEsperaCurta);
    Socket.readAll();
  }
}

// Implicitly shared Qt data is released in Qt's own code, which ThreadSanitizer cannot see: the
// server's threads and the test's thread therefore never share byte arrays, they copy them.
QByteArray Copia(const QByteArray& Bytes) {
  return QByteArray(Bytes.constData(), Bytes.size());
}

// The struct copy still shares its byte arrays until the loop replaces them, so a new QByteArray
// field must join this list. Portao stays shared: the gate the test opens has to be the one the
// server waits at.
TRespostaTeste Copia(const TRespostaTeste& R) {
  TRespostaTeste copia = R;
  for (QByteArray* campo : {&copia.Corpo, &copia.TipoConteudo, &copia.Local, &copia.UsuarioSenha, &copia.ETag,
                            &copia.UltimaModificacao})
    *campo = Copia(*campo);
  return copia;
}

TPedidoRecebido Copia(const TPedidoRecebido& P) {
  TPedidoRecebido copia;
  copia.Caminho = Copia(P.Caminho);
  for (auto it = P.Cabecalhos.begin(); it != P.Cabecalhos.end(); ++it) copia.Cabecalhos.insert(Copia(it.key()), Copia(it.value()));
  return copia;
}

}  // namespace

void TPortao::Abrir() {
  std::lock_guard trava(FTrava);
  // Set under the lock, so a waiter cannot miss it between its check and its wait. The gate does
  // not close again.
  FAberta = true;
  FAberto.notify_all();
}

bool TPortao::Esperar(const std::atomic<bool>& Parar) {
  std::unique_lock trava(FTrava);
  while (!FAberta) {
    if (Parar) return false;
    // The wait is timed because setting Parar does not notify FAberto.
    FAberto.wait_for(trava, std::chrono::milliseconds(kEsperaCurta));
  }
  return true;
}

TServidorHTTPLocal::TServidorHTTPLocal() {
  std::promise<quint16> porta;
  std::future<quint16> futuro = porta.get_future();
  // Started in the body, once the members declared after FAceitador exist. The get() below returns
  // when the server has tried to listen, so URL has its port from then on.
  FAceitador = std::thread(&TServidorHTTPLocal::Aceitar, this, &porta);
  FPorta = futuro.get();
}

TServidorHTTPLocal::~TServidorHTTPLocal() {
  Parar();
}

QString TServidorHTTPLocal::URL(const QString& Caminho) const {
  // The port is filled in first, so a "%20" in Caminho is not taken for a place marker.
  return QStringLiteral("http://127.0.0.1:%1%2").arg(FPorta).arg(Caminho);
}

void TServidorHTTPLocal::Definir(const QByteArray& Caminho, TRespostaTeste Resposta) {
  std::lock_guard trava(FTrava);
  FRespostas.insert(Copia(Caminho), Copia(Resposta));
}

std::vector<TPedidoRecebido> TServidorHTTPLocal::Pedidos() const {
  std::lock_guard trava(FTrava);
  std::vector<TPedidoRecebido> pedidos;
  for (const TPedidoRecebido& p : FPedidos) pedidos.push_back(Copia(p));
  return pedidos;
}

// The query counts: a request for "/a?x=1" is not counted under "/a".
int TServidorHTTPLocal::PedidosPara(const QByteArray& Caminho) const {
  std::lock_guard trava(FTrava);
  return static_cast<int>(std::count_if(FPedidos.begin(), FPedidos.end(),
                                        [&](const TPedidoRecebido& p) { return p.Caminho == Caminho; }));
}

void TServidorHTTPLocal::Parar() {
  // The accept thread is joined before the list is taken, so no connection thread can be added
  // afterwards. A second call finds nothing left to join.
  FParar = true;
  if (FAceitador.joinable()) FAceitador.join();
  std::vector<std::thread> atendentes;
  {
    std::lock_guard trava(FTrava);
    // The threads are joined outside the lock because they take FTrava themselves; holding it here
    // would deadlock.
    atendentes.swap(FAtendentes);
  }
  for (std::thread& t : atendentes) t.join();
}

void TServidorHTTPLocal::Aceitar(std::promise<quint16>* Porta) {
  TAceitador servidor([this](qintptr descritor) {
    std::lock_guard trava(FTrava);
    FAtendentes.emplace_back(&TServidorHTTPLocal::Atender, this, descritor);
  });
  // Port 0 asks the system for a free port, which is known only after listen().
  servidor.listen(QHostAddress::LocalHost, 0);
  Porta->set_value(servidor.serverPort());
  while (!FParar) servidor.waitForNewConnection(kEsperaCurta);
}

TRespostaTeste TServidorHTTPLocal::RespostaPara(const QByteArray& Caminho) const {
  std::lock_guard trava(FTrava);
  // contains() comes first because value() on a missing path would give a default answer, a 200
  // with an empty body.
  if (FRespostas.contains(Caminho)) return Copia(FRespostas.value(Caminho));
  const QByteArray semConsulta = Caminho.left(Caminho.indexOf('?'));
  if (FRespostas.contains(semConsulta)) return Copia(FRespostas.value(semConsulta));
  TRespostaTeste naoEncontrado;
  naoEncontrado.Status = 404;
  naoEncontrado.Corpo = "nao encontrado";
  return naoEncontrado;
}

void TServidorHTTPLocal::Atender(qintptr Descritor) {
  QTcpSocket socket;
  if (!socket.setSocketDescriptor(Descritor)) return;
  socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);  // no Nagle wait between head and body
  const int ativas = ++FAtivas;
  // Raises FPico to this thread's count. A failed exchange reloads pico, and the loop ends once
  // the peak is at least as high.
  for (int pico = FPico; ativas > pico && !FPico.compare_exchange_weak(pico, ativas);) {
  }
  TPedidoRecebido pedido;
  if (LerPedido(socket, FParar, pedido)) {
    {
      std::lock_guard trava(FTrava);
      FPedidos.push_back(Copia(pedido));
    }
    const TRespostaTeste resposta = RespostaPara(pedido.Caminho);
    if (!resposta.Portao || resposta.Portao->Esperar(FParar)) {
      if (!Autorizado(resposta, pedido)) {
        // A fresh answer keeps the protected one's ETag, date and location out of the 401.
        TRespostaTeste negada;
        Enviar(socket, FParar, Cabecalho(negada, 401, 0));
      } else if (NaoModificado(resposta, pedido)) {
        Enviar(socket, FParar, Cabecalho(resposta, 304, -1));
      } else {
        // The whole body's size is declared even when CortarEm will cut it short.
        const qint64 tamanho = resposta.DeclararTamanho && !resposta.SemFim ? resposta.Corpo.size() : -1;
        if (Enviar(socket, FParar, Cabecalho(resposta, resposta.Status, tamanho)) &&
            EnviarCorpo(socket, FParar, resposta) && resposta.NuncaTerminar)
          Segurar(socket, FParar);
      }
    }
  }
  socket.disconnectFromHost();
  // With no event loop, the closing has to be waited for, here for a second at most. The
  // connection counts as active until then.
  if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(1000);
  --FAtivas;
}
