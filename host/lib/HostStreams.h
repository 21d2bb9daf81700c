// The host's byte streams: one in memory and one over a file. Reads stop at the end of the data
// and report how many bytes they moved.
#pragma once

#include "HostArquivos.h"
#include "HostInterfaced.h"

#include <cstdio>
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

class THostFileStream : public THostInterfaced<IKELDStream> {
public:
  // Opens path for reading; throws EArquivoHost (also for a directory). Saves go through
  // GravarArquivoInteiro instead, which never leaves a target half written.
  explicit THostFileStream(const std::string& path);
  ~THostFileStream() override;

  std::int64_t KELD_STDCALL GetSize() override;
  std::int64_t KELD_STDCALL GetPosition() override;
  std::int64_t KELD_STDCALL SetPosition(std::int64_t Value) override;
  KELDInteger KELD_STDCALL Read(void* Buffer, KELDInteger Count) override;
  KELDInteger KELD_STDCALL Write(const void* Buffer, KELDInteger Count) override;

private:
  std::FILE* FArquivo = nullptr;
};
