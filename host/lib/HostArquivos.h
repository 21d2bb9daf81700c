// Whole files for the host and its tools: a save that replaces its target only once it is
// complete, a whole-file read, and the reasons for a failure in words a player reads.
//
// A path of "-" is standard input (reading) or standard output (writing).
#pragma once

#include <cstddef>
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

// The reason behind an errno value, in Brazilian Portuguese ("não há espaço livre no disco").
std::string DescreverErroDoSistema(int Erro);

// Writes Dados to Caminho. A regular file (or a new one) is written through a temporary file in
// the same folder, flushed to disk and renamed over Caminho, so that a failure or a kill at any
// moment leaves either the previous file or the new one, whole; the temporary file takes the
// previous file's permissions, and a symbolic link keeps pointing at the file it named. A target
// that exists and is no regular file (a device, a pipe) is written in place. Throws
// EArquivoHost; after a failure no temporary file is left.
void GravarArquivoInteiro(const std::string& Caminho, std::string_view Dados);

// Every byte of Caminho (a directory is refused). Throws EArquivoHost.
std::string LerArquivoInteiro(const std::string& Caminho);
