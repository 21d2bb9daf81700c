// Byte streams: the abstract TStream with its position, and TMemoryStream, a stream over a
// growable block of memory that it owns.
#pragma once

#include "platform/core/AnsiStrings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/System.h"

#include <cstdint>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class EStreamError : public Exception {
public:
  using Exception::Exception;
};
// Also a stored description that cannot be read (ComponentReader).
class EReadError : public EStreamError {
public:
  EReadError() : EStreamError(u"Stream read error") {}
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
  EWriteError() : EStreamError(u"Stream write error") {}
};

class TStream : public TObject {
public:
  // Both move up to Count bytes at the position, advance it by what they moved and return that.
  virtual std::int32_t Read(void* Buffer, std::int32_t Count) = 0;
  virtual std::int32_t Write(const void* Buffer, std::int32_t Count) = 0;
  // Moves the position and returns the new one.
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;

  virtual std::int64_t GetSize();
  virtual void SetSize(std::int64_t NewSize);
  std::int64_t Size() { return GetSize(); }
  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }

  // Move exactly Count bytes or raise EReadError / EWriteError.
  void ReadBuffer(void* Buffer, std::int32_t Count);
  void WriteBuffer(const void* Buffer, std::int32_t Count);
  // Copies Count bytes from Source's position; Count 0 copies all of Source from its start.
  std::int64_t CopyFrom(TStream& Source, std::int64_t Count);
};

class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;

  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  // Writing past the end extends the stream; a gap before the position reads as zeros.
  std::int32_t Write(const void* Buffer, std::int32_t Count) override;
  // Positions are not clamped: before 0 or past the end, reads move nothing.
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t GetSize() override { return FDados.Length(); }
  // Keeps the position, even past the new end. EStreamError when the memory cannot hold it.
  void SetSize(std::int64_t NewSize) override;

  void Clear();
  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream);
  const char* Memory() const { return FDados.Data(); }
  // The whole content.
  const AnsiString& Dados() const { return FDados; }

private:
  AnsiString FDados;
  std::int64_t FPosicao = 0;
};
