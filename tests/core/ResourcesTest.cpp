// Data embedded by keld_embed (tests/core/recursos, registered under "teste/") and the lookup by
// name.
#include "platform/core/Resources.h"

#include <gtest/gtest.h>

void RegistrarRecursos_teste();

namespace {

TEST(Resources, EmbeddedFilesAreFoundByPrefixAndNameWithTheirExactBytes) {
  RegistrarRecursos_teste();
  const auto bytes = FindResource(u"teste/bytes.bin");
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), 257u);  // every byte value, then a NUL: nothing stops at a zero
  for (std::size_t i = 0; i < bytes->size(); ++i) ASSERT_EQ(int((*bytes)[i]), int(i % 256)) << i;

  const auto vazio = FindResource(u"teste/vazio.bin");
  ASSERT_TRUE(vazio);
  EXPECT_TRUE(vazio->empty());
}

TEST(Resources, OnlyTheExactNameIsFound) {
  RegistrarRecursos_teste();
  for (const char16_t* nome : {u"teste/Bytes.bin", u"bytes.bin", u"teste/", u"teste/bytes.bin ", u""})
    EXPECT_FALSE(FindResource(nome)) << String(nome);
}

TEST(Resources, RegisteringANameAgainReplacesItsData) {
  static const std::byte primeiro[] = {std::byte{1}}, segundo[] = {std::byte{2}, std::byte{3}};
  RegisterResource(u"teste/trocado", primeiro);
  RegisterResource(u"teste/trocado", segundo);
  const auto achado = FindResource(u"teste/trocado");
  ASSERT_TRUE(achado);
  EXPECT_EQ(achado->data(), segundo);
  EXPECT_EQ(achado->size(), 2u);
}

}  // namespace
