// keld-host's command line, and its console commands (--list, --new, --roundtrip), which need
// no window. Arguments and paths are UTF-8; what is printed is UTF-8.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct TOpcoesHost {
  std::string Modulo;
  bool Listar = false;
  std::string Novo;    // --new FILE
  std::string Origem;  // --roundtrip IN OUT
  std::string Destino;
  std::vector<std::string> Arquivos;
  std::string Captura;  // --screenshot FILE.png
  int Pagina = 0;       // --page N; 0: the view as it opens

  bool Console() const { return Listar || !Novo.empty() || !Destino.empty(); }
};

enum class TLeituraDeOpcoes { Lidas, Ajuda, Erro };

// Reads the arguments after the program's name into opcoes, whose Modulo holds the default
// module beforehand. On Erro, erro says what was wrong (one line, without the usage). A host whose
// window opens one character takes one file only (VariasFichas false).
TLeituraDeOpcoes LerOpcoesDoHost(const std::vector<std::string>& argumentos, TOpcoesHost& opcoes, std::string& erro,
                                 bool VariasFichas = true);
// The usage text; biblioteca is the default module's file name ("MarwenGlade.so").
void ImprimirUsoDoHost(std::FILE* saida, const std::string& biblioteca, bool VariasFichas = true);
// Reads the command line as LerOpcoesDoHost does and answers what needs nothing more: the usage
// for --help (returns 0), or the error and the usage on standard error (returns 2). Returns -1
// once opcoes are read.
int LerLinhaDeComandoDoHost(const std::vector<std::string>& argumentos, TOpcoesHost& opcoes,
                            const std::string& biblioteca);
// Runs the console command of opcoes; prints what it did, or one line "keld-host: <error>" on
// standard error. Returns the exit code (0, or 1 after an error).
int ExecutarConsoleDoHost(const TOpcoesHost& opcoes);
