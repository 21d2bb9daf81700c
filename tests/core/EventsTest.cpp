/*
 * Exercises TBoundEvent, which pairs an object with one of its member functions: calling it runs
 * that function on that object, and an empty one does nothing.
 */
#include "platform/core/Events.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TOuvinte {
  std::vector<int> Recebidos;
  void Receber(int v) { Recebidos.push_back(v); }
  // Has the same signature as Receber, so the equality test can change the procedure while the
  // object stays the same.
  void Dobrar(int v) { Recebidos.push_back(2 * v); }
};

TEST(BoundEvent, CallsOnlyWhenAssigned) {
  TBoundEvent<int> vazio;
  EXPECT_FALSE(vazio.Assigned());
  vazio(5);  // nothing happens

  TOuvinte o;
  TBoundEvent<int> evento(&o, &TOuvinte::Receber);
  EXPECT_TRUE(evento.Assigned());
  evento(7);
  EXPECT_EQ(o.Recebidos, std::vector<int>{7});
}

TEST(BoundEvent, EqualOnlyWhenObjectAndProcedureAreBothEqual) {
  TOuvinte a, b;
  const TBoundEvent<int> aReceber(&a, &TOuvinte::Receber);
  EXPECT_TRUE(aReceber == TBoundEvent<int>(&a, &TOuvinte::Receber));
  EXPECT_FALSE(aReceber == TBoundEvent<int>(&b, &TOuvinte::Receber));
  EXPECT_FALSE(aReceber == TBoundEvent<int>(&a, &TOuvinte::Dobrar));
  EXPECT_FALSE(aReceber == TBoundEvent<int>());
  EXPECT_TRUE(TBoundEvent<int>() == TBoundEvent<int>());
}

}  // namespace
