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

// Reads bytes the caller keeps alive and unchanged while the stream lives, without a copy of
// them; writes are refused (they move nothing).
class THostLeituraStream : public THostInterfaced<IKELDStream> {
public:
  THostLeituraStream(const void* Dados, std::int64_t Tamanho)
      : FDados(static_cast<const unsigned char*>(Dados)), FTamanho(Tamanho) {}

  std::int64_t KELD_STDCALL GetSize() override { return FTamanho; }
  std::int64_t KELD_STDCALL GetPosition() override { return FPosicao; }
  std::int64_t KELD_STDCALL SetPosition(std::int64_t Value) override;
  KELDInteger KELD_STDCALL Read(void* Buffer, KELDInteger Count) override;
  KELDInteger KELD_STDCALL Write(const void*, KELDInteger) override { return 0; }

private:
  const unsigned char* FDados;  // the caller's
  std::int64_t FTamanho;
  std::int64_t FPosicao = 0;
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
