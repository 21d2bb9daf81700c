// Whole files for the host and its tools: a save that replaces its target only once it is
// complete, a whole-file read, and the reasons for a failure in words a player reads.
//
// Paths are UTF-8. A path of "-" is standard input (reading) or standard output (writing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

// A file that could not be opened, read or written. what() is one Portuguese sentence that names
// the file once: Não foi possível <ação> "<caminho>": <motivo>.
class EArquivoHost : public std::runtime_error {
public:
  EArquivoHost(const std::string& Acao, const std::string& Caminho, const std::string& Motivo);
  const std::string& Caminho() const { return FCaminho; }
  const std::string& Motivo() const { return FMotivo; }

private:
  std::string FCaminho;
  std::string FMotivo;
};

inline constexpr const char* EntradaOuSaidaPadrao = "-";

// The reason behind an errno value, in Brazilian Portuguese ("não há espaço livre no disco").
std::string DescreverErroDoSistema(int Erro);
// Throws EArquivoHost for Acao ("abrir", "ler", "gravar") on Caminho, for the errno value Erro.
[[noreturn]] void FalharComArquivo(const char* Acao, const std::string& Caminho, int Erro);

// The file's name in Caminho: what follows its last '/' (on Windows its last '/' or backslash).
std::string NomeNoCaminho(const std::string& Caminho);

// Writes Dados to Caminho. A regular file (or a new one) is written through a temporary file in
// the same folder, flushed to disk and renamed over Caminho, so that a failure or a kill at any
// moment leaves either the previous file or the new one, whole; the temporary file takes the
// previous file's permissions, and a symbolic link keeps pointing at the file it named. A target
// that exists and is no regular file (a device, a pipe) is written in place. Throws
// EArquivoHost; after a failure no temporary file is left.
void GravarArquivoInteiro(const std::string& Caminho, std::string_view Dados);

// The most LerArquivoInteiro reads. Nothing larger is a sheet (the module counts its bytes in 32
// bits), nor the JSON of a real one; the bound also ends a read of an endless device.
inline constexpr std::size_t TamanhoMaximoLido = std::numeric_limits<std::int32_t>::max();

// Every byte of Caminho (a directory is refused), at most TamanhoMaximoLido. Throws EArquivoHost.
std::string LerArquivoInteiro(const std::string& Caminho);

// Caminho (UTF-8) opened for reading as a C stream of bytes; a directory is refused. Throws
// EArquivoHost for "abrir". The caller closes the stream.
std::FILE* AbrirArquivoParaLer(const std::string& Caminho);
// A C stream's position in 64 bits, -1 when it has none; and a move to Posicao from DeOnde
// (SEEK_SET, SEEK_END), false when it fails.
std::int64_t PosicaoNoArquivo(std::FILE* Arquivo);
bool IrParaPosicao(std::FILE* Arquivo, std::int64_t Posicao, int DeOnde);
