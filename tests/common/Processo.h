// Runs a program as a user would, without a shell: its standard output and error apart, an
// optional standard input, and optionally a file-size limit (SIGXFSZ ignored, so a write past it
// fails with EFBIG, as on a full disk, instead of killing the program).
#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

struct TSaidaProcesso {
  int Codigo = -1;  // the exit code, or 128 + the signal that ended it
  std::string Saida;
  std::string Erros;
};

struct TOpcoesProcesso {
  std::string Entrada;
  std::optional<rlim_t> LimiteDeArquivo;
};

namespace processo_detalhe {

// Runs in the forked child: only calls that are safe between fork and exec.
[[noreturn]] inline void Filho(char* const* argv, const TOpcoesProcesso& opcoes, int entrada, int saida, int erros) {
  ::dup2(entrada, STDIN_FILENO);
  ::dup2(saida, STDOUT_FILENO);
  ::dup2(erros, STDERR_FILENO);
  if (opcoes.LimiteDeArquivo) {
    const rlimit limite{*opcoes.LimiteDeArquivo, *opcoes.LimiteDeArquivo};
    ::setrlimit(RLIMIT_FSIZE, &limite);
    ::signal(SIGXFSZ, SIG_IGN);
  }
  ::execv(argv[0], argv);
  ::_exit(127);
}

// Feeds entrada and drains both outputs at once, so that neither side blocks on a full pipe.
inline void Trocar(int entrada, std::string restante, int saida, int erros, TSaidaProcesso& resultado) {
  if (restante.empty()) {
    ::close(entrada);
    entrada = -1;
  }
  while (saida >= 0 || erros >= 0) {
    pollfd fds[3] = {{saida, POLLIN, 0}, {erros, POLLIN, 0}, {entrada, POLLOUT, 0}};
    if (::poll(fds, 3, -1) < 0 && errno != EINTR) break;
    char bloco[4096];
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? saida : erros;
      if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fd, bloco, sizeof bloco);
      if (n > 0) (i == 0 ? resultado.Saida : resultado.Erros).append(bloco, static_cast<std::size_t>(n));
      if (n <= 0) ::close(std::exchange(fd, -1));
    }
    if (entrada >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::write(entrada, restante.data(), restante.size());
      if (n > 0) restante.erase(0, static_cast<std::size_t>(n));
      if (n < 0 || restante.empty()) ::close(std::exchange(entrada, -1));
    }
  }
  if (entrada >= 0) ::close(entrada);
}

}  // namespace processo_detalhe

// argumentos[0] is the program's path.
inline TSaidaProcesso RodarProcesso(const std::vector<std::string>& argumentos, const TOpcoesProcesso& opcoes = {}) {
  std::vector<char*> argv;
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int entrada[2], saida[2], erros[2];
  TSaidaProcesso resultado;
  if (::pipe(entrada) != 0 || ::pipe(saida) != 0 || ::pipe(erros) != 0) return resultado;
  const struct sigaction anterior = [] {
    struct sigaction ignorar {
    }, antes{};
    ignorar.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignorar, &antes);  // a child that stops reading is no failure of ours
    return antes;
  }();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(entrada[1]);
    ::close(saida[0]);
    ::close(erros[0]);
    processo_detalhe::Filho(argv.data(), opcoes, entrada[0], saida[1], erros[1]);
  }
  ::close(entrada[0]);
  ::close(saida[1]);
  ::close(erros[1]);
  processo_detalhe::Trocar(entrada[1], opcoes.Entrada, saida[0], erros[0], resultado);
  int estado = 0;
  if (pid > 0 && ::waitpid(pid, &estado, 0) == pid)
    resultado.Codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
  ::sigaction(SIGPIPE, &anterior, nullptr);
  return resultado;
}

// How often texto contains parte.
inline int Ocorrencias(const std::string& texto, const std::string& parte) {
  int n = 0;
  for (auto p = texto.find(parte); !parte.empty() && p != std::string::npos; p = texto.find(parte, p + parte.size()))
    ++n;
  return n;
}

// Starts a program with its standard streams on /dev/null and returns its process id at once
// (or -1); the caller waits for it (waitpid).
inline pid_t IniciarProcesso(const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int nulo = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) ::dup2(nulo, fd);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}
