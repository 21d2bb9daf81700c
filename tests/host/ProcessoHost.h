// Runs the built keld-host as a user would and collects what it printed.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

struct TSaidaHost {
  int Codigo = -1;
  std::string Texto;  // standard output and standard error together
};

// Runs "env AMBIENTE keld-host ARGUMENTOS": ambiente sets or unsets variables as env(1) takes them.
inline TSaidaHost RodarHost(const std::string& ambiente, const std::string& argumentos) {
  const std::string comando = "env " + ambiente + " " + KELD_HOST_PATH + " " + argumentos + " 2>&1";
  TSaidaHost saida;
  std::FILE* processo = popen(comando.c_str(), "r");
  if (!processo) return saida;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, processo)) saida.Texto += buffer;
  const int estado = pclose(processo);
  saida.Codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
  return saida;
}
