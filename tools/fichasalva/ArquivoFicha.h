// Files that hold a saved sheet or its JSON form, read and written whole, with every fault told
// in one Portuguese sentence that names the file once. keld-ficha's commands and keld-host's
// export and import are made of these.
//
// A path of "-" is standard input (reading) or standard output (writing).
#pragma once

#include "FormatoFicha.h"

#include <stdexcept>
#include <string>
#include <vector>

// A file whose content is no saved sheet, or no sheet's JSON: what() is
// "<caminho>": <motivo> ("entrada padrão: <motivo>" for "-").
class EConteudoInvalido : public std::runtime_error {
public:
  EConteudoInvalido(const std::string& Caminho, const std::string& Motivo);
};

// The blocks of the saved sheet in Caminho. Raises EArquivoHost when it cannot be read, and
// EConteudoInvalido at its first damage.
std::vector<TBlocoSalvo> LerArquivoFicha(const std::string& Caminho);
// The blocks of the sheet described by the JSON file Caminho, a relative portrait address taken
// from the file's folder (from the current folder for "-"). Raises EArquivoHost when it cannot
// be read, and EConteudoInvalido for what is wrong in it.
std::vector<TBlocoSalvo> LerArquivoJson(const std::string& Caminho);
// Writes the JSON form of Blocos to Caminho, replacing a file only once it is complete.
// Raises EArquivoHost.
void GravarArquivoJson(const std::vector<TBlocoSalvo>& Blocos, const std::string& Caminho);
