// keld-ficha: a command-line tool for saved sheets (keld-ficha --help lists its commands).
//   keld-ficha dump FICHA         the sheet as JSON on standard output
//   keld-ficha build [--strict] JSON SAIDA   the bytes of a dumped sheet (dump then build is byte
//                                 for byte); warns of names the Marwen Glade sheet lacks, or
//                                 with --strict refuses them
//   keld-ficha check FICHA        validates; exit 1 with the dataset, field and offset
// Exit codes: 0 done, 1 a damaged sheet or a file that could not be read or written, 2 usage.
#include "ArquivoFicha.h"
#include "EsquemaFicha.h"
#include "HostArquivos.h"
#include "HostTexto.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TArgumentos = std::vector<std::string>;

constexpr int SaidaFalha = 1;
constexpr int SaidaUso = 2;
const char* const Padrao = "-";

// A command's files, and the options it was given.
struct TChamada {
  TArgumentos Arquivos;
  bool Estrito = false;  // --strict
};

struct TComando {
  const char* Nome;
  const char* Argumentos;
  std::size_t Quantos;
  bool AceitaEstrito;
  const char* Ajuda;
  int (*Executar)(const TChamada&);
};

std::string NomeDoArquivo(const std::string& caminho) {
  return caminho == Padrao ? std::string("entrada padrão") : '"' + caminho + '"';
}

int Dump(const TChamada& c) {
  GravarArquivoJson(LerArquivoFicha(c.Arquivos[0]), Padrao);
  return 0;
}

// Names the sheet does not have are warnings, or with --strict the reason nothing is written.
void VerificarNomes(const std::vector<TBlocoSalvo>& blocos, const TChamada& c) {
  const std::vector<std::string> fora = NomesForaDaFicha(blocos);
  const std::string arquivo = NomeDoArquivo(c.Arquivos[0]);
  for (const std::string& frase : fora)
    std::fprintf(stderr, "keld-ficha: %s%s: %s\n", c.Estrito ? "" : "aviso: ", arquivo.c_str(), frase.c_str());
  if (fora.empty()) return;
  if (c.Estrito)
    throw EConteudoInvalido(c.Arquivos[0], "com --strict, nada é gravado enquanto houver nomes que a ficha não tem");
  std::fprintf(stderr, "keld-ficha: aviso: %s: a ficha descarta o que esses nomes guardam ao ser aberta\n",
               arquivo.c_str());
}

int Build(const TChamada& c) {
  const std::vector<TBlocoSalvo> blocos = LerArquivoJson(c.Arquivos[0]);
  VerificarNomes(blocos, c);
  const QByteArray bytes = EscreverFicha(blocos);
  GravarArquivoInteiro(c.Arquivos[1], std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return 0;
}

int Check(const TChamada& c) {
  const auto blocos = LerArquivoFicha(c.Arquivos[0]);
  std::size_t registros = 0;
  for (const auto& b : blocos) registros += b.Registros.size();
  std::printf("%s: ok, %zu conjunto(s) de dados, %zu registro(s)\n",
              c.Arquivos[0] == Padrao ? "entrada padrão" : c.Arquivos[0].c_str(), blocos.size(), registros);
  return 0;
}

const TComando Comandos[] = {
    {"dump", "FICHA", 1, false,
     "Mostra a ficha salva em FICHA como JSON na saída padrão: cada conjunto de dados com seus campos\n"
     "(nome e tipo), seus registros e o número do registro atual. O formato está em\n"
     "docs/formato-json.md; o que o JSON não guarda com exatidão sai como bytes, de modo que\n"
     "dump seguido de build refaz o arquivo byte a byte.\n",
     Dump},
    {"build", "JSON SAIDA", 2, true,
     "Grava em SAIDA a ficha descrita pelo JSON (o formato de dump). SAIDA só é substituído depois de\n"
     "gravado inteiro: uma falha deixa o arquivo anterior como estava. Um endereço de foto (\"Foto\")\n"
     "que é um caminho, e não uma URL, vira a URL file:// do arquivo, e um caminho relativo parte da\n"
     "pasta do arquivo JSON (da pasta atual, se o JSON vem da entrada padrão).\n"
     "Um conjunto de dados ou campo que a ficha Marwen Glade não tem é avisado (a ficha descarta o que\n"
     "ele guarda ao ser aberta); com --strict é um erro, e nada é gravado.\n",
     Build},
    {"check", "FICHA", 1, false,
     "Verifica se a ficha salva em FICHA pode ser lida inteira. Mostra quantos conjuntos de dados e\n"
     "registros ela tem; se estiver danificada, sai com o código 1 e diz o bloco, o campo e o byte\n"
     "em que o dano começa.\n",
     Check},
};

// "build [--strict] JSON SAIDA": how the command is written.
std::string Sintaxe(const TComando& c) {
  return std::string(c.Nome) + (c.AceitaEstrito ? " [--strict] " : " ") + c.Argumentos;
}

const TComando* AcharComando(const std::string& nome) {
  for (const TComando& c : Comandos)
    if (nome == c.Nome) return &c;
  return nullptr;
}

void Uso(std::FILE* saida) {
  std::fputs("uso: keld-ficha COMANDO [--help] ARGUMENTOS...\n", saida);
  for (const TComando& c : Comandos) std::fprintf(saida, "     keld-ficha %s\n", Sintaxe(c).c_str());
  std::fputs("     keld-ficha --help | --version | help COMANDO\n", saida);
}

int AjudaGeral() {
  std::puts("keld-ficha: lê e grava fichas salvas do Marwen Glade sem o host.\n");
  Uso(stdout);
  std::puts(
      "\ncomandos:\n"
      "  dump FICHA         a ficha em JSON na saída padrão\n"
      "  build [--strict] JSON SAIDA\n"
      "                     a ficha descrita pelo JSON, gravada em SAIDA; --strict recusa nomes\n"
      "                     de conjuntos de dados e campos que a ficha Marwen Glade não tem\n"
      "  check FICHA        verifica a ficha e diz onde ela está danificada\n"
      "\n"
      "\"-\" no lugar de um arquivo é a entrada padrão (FICHA, JSON) ou a saída padrão (SAIDA).\n"
      "Códigos de saída: 0 feito; 1 ficha danificada, JSON inválido ou arquivo que não pôde ser\n"
      "lido ou gravado; 2 uso incorreto. keld-ficha help COMANDO explica cada comando.");
  return 0;
}

int AjudaDoComando(const TComando& c) {
  std::printf("uso: keld-ficha %s\n\n%s", Sintaxe(c).c_str(), c.Ajuda);
  std::puts("\"-\" no lugar de um arquivo é a entrada ou a saída padrão.");
  return 0;
}

int ErroDeUso(const std::string& mensagem, const TComando* comando) {
  std::fprintf(stderr, "keld-ficha: %s\n", mensagem.c_str());
  if (comando)
    std::fprintf(stderr, "uso: keld-ficha %s\n", Sintaxe(*comando).c_str());
  else
    Uso(stderr);
  return SaidaUso;
}

// The exception being handled as one line on standard error; returns the exit code.
int RelatarErro() {
  std::fprintf(stderr, "keld-ficha: %s\n", TextoDaExcecaoAtual("erro desconhecido").c_str());
  return SaidaFalha;
}

// The arguments after the command; "--" ends the options, "-" is a file (standard input/output).
int ExecutarComando(const TComando& comando, const TArgumentos& resto) {
  TChamada chamada;
  bool opcoes = true;
  for (const std::string& a : resto) {
    if (opcoes && a == "--") {
      opcoes = false;
    } else if (opcoes && (a == "--help" || a == "-h")) {
      return AjudaDoComando(comando);
    } else if (opcoes && a == "--strict" && comando.AceitaEstrito) {
      chamada.Estrito = true;
    } else if (opcoes && a.size() > 1 && a[0] == '-') {
      return ErroDeUso("opção desconhecida: \"" + a + "\"", &comando);
    } else {
      chamada.Arquivos.push_back(a);
    }
  }
  if (chamada.Arquivos.size() != comando.Quantos)
    return ErroDeUso(std::string(comando.Nome) + " precisa de " + comando.Argumentos, &comando);
  return comando.Executar(chamada);
}

int Executar(const TArgumentos& args) {
  if (args.empty()) return ErroDeUso("falta o comando", nullptr);
  const std::string& primeiro = args[0];
  if (primeiro == "--help" || primeiro == "-h" || (primeiro == "help" && args.size() == 1)) return AjudaGeral();
  if (primeiro == "--version") {
    std::printf("keld-ficha %s (formato JSON %d)\n", KELD_VERSAO, VersaoFormatoJson);
    return 0;
  }
  if (primeiro == "help") {
    const TComando* comando = AcharComando(args[1]);
    return comando ? AjudaDoComando(*comando) : ErroDeUso("comando desconhecido: \"" + args[1] + "\"", nullptr);
  }
  const TComando* comando = AcharComando(primeiro);
  if (!comando) return ErroDeUso("comando desconhecido: \"" + primeiro + "\"", nullptr);
  try {
    return ExecutarComando(*comando, TArgumentos(args.begin() + 1, args.end()));
  } catch (...) {
    return RelatarErro();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int codigo = Executar(TArgumentos(argv + 1, argv + argc));
  // What was printed (help, check's line) must have reached standard output, too.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "keld-ficha: Não foi possível gravar na saída padrão: %s\n",
                 DescreverErroDoSistema(errno).c_str());
    return codigo == 0 ? SaidaFalha : codigo;
  }
  return codigo;
}
