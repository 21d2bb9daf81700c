#include "platform/gui/Imaging.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The size a declared picture is decoded at: its own within the limit, halved until it fits
// where the reader can reduce and the source is at most four times the limit, refused otherwise,
// whatever a header declares.
TEST(DecodedSize, KeepsReducesOrRefusesADeclaredSize) {
  struct TCaso {
    QSize Declarado;
    bool PodeReduzir;
    QSize Esperado;
  };
  const TCaso casos[] = {
      {{5000, 5000}, false, {5000, 5000}},
      {{6000, 6000}, true, {3000, 3000}},
      {{6001, 5999}, true, {3001, 3000}},
      {{6000, 6000}, false, {}},
      {{16384, 8192}, true, {8192, 4096}},
      {{16385, 8192}, true, {}},
      {{1, 50'000'000}, true, {1, 25'000'000}},
      {{INT_MAX, INT_MAX}, true, {}},
      {{0, 10}, true, {}},
      {{-5, 10}, true, {}},
  };
  for (const TCaso& caso : casos)
    EXPECT_EQ(DecodedSize(caso.Declarado, caso.PodeReduzir), caso.Esperado)
        << caso.Declarado.width() << "x" << caso.Declarado.height();
}

}  // namespace
