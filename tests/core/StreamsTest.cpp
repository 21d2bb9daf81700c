/*
 * Exercises TMemoryStream's reading, writing and sizing around its position, and the TStream
 * helpers ReadBuffer and CopyFrom. Read and Write return the bytes moved, so a short or impossible
 * transfer shows as a smaller count or 0, whereas ReadBuffer throws.
 */
#include "platform/core/Streams.h"

#include <gtest/gtest.h>

namespace {

TEST(TMemoryStream, ReadsAndWritesAtThePosition) {
  TMemoryStream s;
  EXPECT_EQ(s.Write("abcdef", 6), 6);
  s.SetPosition(2);
  char lido[4] = {};
  EXPECT_EQ(s.Read(lido, 10), 4);
  EXPECT_EQ(std::string(lido, 4), "cdef");
  EXPECT_EQ(s.Read(lido, 1), 0);
  s.SetPosition(-3);
  EXPECT_EQ(s.Read(lido, 1), 0);
  EXPECT_EQ(s.Write("x", 1), 0);
}

TEST(TMemoryStream, WritingPastTheEndFillsTheGapWithZeros) {
  TMemoryStream s;
  s.Write("ab", 2);
  // Size 2 plus 2 puts the position at 4. The byte written there makes the size 5 and leaves zeros
  // at 2 and 3.
  s.Seek(2, TSeekOrigin::soEnd);
  s.Write("z", 1);
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(s.Dados(), AnsiString("ab\0\0z", 5));
  s.SetSize(1);
  EXPECT_EQ(s.Dados(), AnsiString("a"));
  EXPECT_EQ(s.Position(), 5);  // kept past the new end
}

TEST(TMemoryStream, ASizeBeyondWhatMemoryCanAddressIsRefused) {
  TMemoryStream s;
  s.Write("ab", 2);
  EXPECT_THROW(s.SetSize(std::int64_t(1) << 62), EStreamError);
  EXPECT_EQ(s.Dados(), AnsiString("ab"));
  s.SetPosition(std::int64_t(1) << 62);
  EXPECT_EQ(s.Write("x", 1), 0);
  EXPECT_EQ(s.Size(), 2);
}

TEST(TStream, ReadBufferAndCopyFrom) {
  TMemoryStream fonte;
  fonte.Write("0123456789", 10);
  fonte.SetPosition(8);
  char dois[2];
  fonte.ReadBuffer(dois, 2);
  EXPECT_THROW(fonte.ReadBuffer(dois, 1), EReadError);
  TMemoryStream destino;
  // A count of 0 copies the whole source from its start, although its position is 10 here. Any
  // other count starts at the current position, as the copy from 3 below shows.
  EXPECT_EQ(destino.CopyFrom(fonte, 0), 10);
  EXPECT_EQ(destino.Dados(), AnsiString("0123456789"));
  fonte.SetPosition(3);
  TMemoryStream parte;
  parte.CopyFrom(fonte, 4);
  EXPECT_EQ(parte.Dados(), AnsiString("3456"));
}

}  // namespace
