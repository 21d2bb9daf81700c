// The host's byte streams: one in memory and one over a file. Reads stop at the end of the data
// and report how many bytes they moved.
#pragma once

#include "HostInterfaced.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

class THostMemoryStream : public THostInterfaced<IKELDStream> {
public:
  THostMemoryStream() = default;
  explicit THostMemoryStream(std::vector<unsigned char> dados) : FDados(std::move(dados)) {}

  std::int64_t KELD_STDCALL GetSize() override { return static_cast<std::int64_t>(FDados.size()); }
  std::int64_t KELD_STDCALL GetPosition() override { return FPosicao; }
  std::int64_t KELD_STDCALL SetPosition(std::int64_t Value) override;
  KELDInteger KELD_STDCALL Read(void* Buffer, KELDInteger Count) override;
  KELDInteger KELD_STDCALL Write(const void* Buffer, KELDInteger Count) override;

  const std::vector<unsigned char>& Dados() const { return FDados; }
  int Escritas() const { return FEscritas; }

private:
  std::vector<unsigned char> FDados;
  std::int64_t FPosicao = 0;
  int FEscritas = 0;
};

class EArquivoHost : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class THostFileStream : public THostInterfaced<IKELDStream> {
public:
  enum class TModo { Ler, Criar };
  // Opens path for reading, or creates (truncates) it for writing; throws EArquivoHost.
  THostFileStream(const std::string& path, TModo modo);
  ~THostFileStream() override;

  std::int64_t KELD_STDCALL GetSize() override;
  std::int64_t KELD_STDCALL GetPosition() override;
  std::int64_t KELD_STDCALL SetPosition(std::int64_t Value) override;
  KELDInteger KELD_STDCALL Read(void* Buffer, KELDInteger Count) override;
  KELDInteger KELD_STDCALL Write(const void* Buffer, KELDInteger Count) override;
  // Flushes what was written; throws EArquivoHost when the data did not reach the file.
  void Fechar();

private:
  std::FILE* FArquivo = nullptr;
  std::string FPath;
};
