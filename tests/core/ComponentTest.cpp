/*
 * Exercises TComponent's ownership, naming, removal notices and loading state, then the global
 * lookup that turns a dotted reference into a component. A probe class derived from TComponent
 * records what happens to it: its destructor appends its name to a shared vector, and its
 * overrides store removed components and count Loaded calls. The lookup tests pass plain functions
 * as resolvers to a global registry, so they unregister them again before they end; otherwise
 * later lookups would still ask them.
 */
#include "platform/core/Classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by all TRegistrado objects and written while they die, so it must live outside them. A
// test that reads it clears it first, since other tests leave names behind.
std::vector<std::string> Destruidos;

class TRegistrado : public TComponent {
public:
  TRegistrado(TComponent* dono, const char* nome) : TComponent(dono) { SetName(String::FromUtf8(nome)); }
  // Name() can still be read here because the TComponent base is destroyed after this body has
  // run.
  ~TRegistrado() override { Destruidos.push_back(Name().ToUtf8()); }

  std::vector<TComponent*> Removidos;
  int Carregamentos = 0;

protected:
  // The base handles the notice first, then the removal is recorded. Filtering on opRemove keeps
  // insertions out of Removidos, so the tests can compare the whole vector.
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == TOperation::opRemove) Removidos.push_back(c);
  }
  void Loaded() override { ++Carregamentos; }
};

TEST(TComponent, OwnerFreesOwnedComponentsLastFirst) {
  Destruidos.clear();
  auto* dono = new TRegistrado(nullptr, "Dono");
  new TRegistrado(dono, "A");
  new TRegistrado(dono, "B");
  new TRegistrado(dono, "C");
  ASSERT_EQ(dono->ComponentCount(), 3);
  EXPECT_EQ(dono->Components(1)->Name(), String(u"B"));
  dono->Free();
  // The owner's own destructor body runs first, then its components go, last first.
  EXPECT_EQ(Destruidos, (std::vector<std::string>{"Dono", "C", "B", "A"}));
}

TEST(TComponent, FreeingAnOwnedComponentRemovesItFromItsOwner) {
  TRegistrado dono(nullptr, "Dono");
  auto* a = new TRegistrado(&dono, "A");
  new TRegistrado(&dono, "B");
  a->Free();
  ASSERT_EQ(dono.ComponentCount(), 1);
  EXPECT_EQ(dono.Components(0)->Name(), String(u"B"));
  // The object behind a is already gone; its address is compared and not dereferenced.
  EXPECT_EQ(dono.Removidos, std::vector<TComponent*>{a});
}

TEST(TComponent, FindComponentIgnoresLetterCase) {
  TRegistrado dono(nullptr, "Dono");
  auto* pagina = new TRegistrado(&dono, "Página2");
  EXPECT_EQ(dono.FindComponent(String(u"página2")), pagina);
  EXPECT_EQ(dono.FindComponent(String(u"PÁGINA2")), pagina);
  // Ignoring case does not mean ignoring accents: a and á stay different letters. An empty name
  // finds nothing.
  EXPECT_EQ(dono.FindComponent(String(u"Pagina2")), nullptr);
  EXPECT_EQ(dono.FindComponent(String()), nullptr);
}

TEST(TComponent, FreeNotificationTellsTheOtherSideInBothDirections) {
  TRegistrado observador(nullptr, "Observador");
  auto* observado = new TRegistrado(nullptr, "Observado");
  // The request is made on observador, yet it is the death of observado that brings the notice,
  // with no ownership between the two.
  observador.FreeNotification(observado);
  observado->Free();
  EXPECT_EQ(observador.Removidos, std::vector<TComponent*>{observado});

  auto* outro = new TRegistrado(nullptr, "Outro");
  observador.FreeNotification(outro);
  observador.RemoveFreeNotification(outro);
  // Still holds observado from the first half, so it is emptied before the check that outro's
  // death goes unreported.
  observador.Removidos.clear();
  outro->Free();
  EXPECT_TRUE(observador.Removidos.empty());
}

TEST(TComponent, LoadingStateEndsWithLoaded) {
  TRegistrado c(nullptr, "C");
  c.BeginLoading();
  EXPECT_TRUE(c.IsLoading());
  c.EndLoading();
  EXPECT_FALSE(c.IsLoading());
  EXPECT_EQ(c.Carregamentos, 1);
}

class TObservaDestruicao : public TComponent {
public:
  using TComponent::TComponent;
  // Runs before the TComponent destructor, so a true value here was set before the destruction of
  // this object began.
  ~TObservaDestruicao() override { Visto = IsDestroying(); }
  static inline bool Visto = false;
};

TEST(TComponent, OwnedComponentsAreMarkedDestroyingBeforeTheyAreFreed) {
  auto* dono = new TComponent(nullptr);
  new TObservaDestruicao(dono);
  dono->Free();
  EXPECT_TRUE(TObservaDestruicao::Visto);
}

// Made-up addresses, compared but not dereferenced; their different values tell which resolver
// answered.
TComponent* const kA = reinterpret_cast<TComponent*>(0xA0);
TComponent* const kB = reinterpret_cast<TComponent*>(0xB0);
TComponent* ResolverA(const String& n) {
  return n == String(u"X") || n == String(u"A") ? kA : nullptr;
}
TComponent* ResolverB(const String& n) {
  return n == String(u"X") || n == String(u"B") ? kB : nullptr;
}

TEST(GlobalComponentResolution, NewestResolverIsAskedFirstAndCanBeRemoved) {
  RegisterFindGlobalComponentProc(&ResolverA);
  RegisterFindGlobalComponentProc(&ResolverB);
  // Both resolvers know X, so kB shows that the later registration is asked first. ResolverB
  // returns null for A, and the search then goes on to ResolverA.
  EXPECT_EQ(FindGlobalComponent(String(u"X")), kB);
  EXPECT_EQ(FindGlobalComponent(String(u"A")), kA);
  EXPECT_EQ(FindGlobalComponent(String(u"Z")), nullptr);
  UnregisterFindGlobalComponentProc(&ResolverB);
  EXPECT_EQ(FindGlobalComponent(String(u"X")), kA);
  UnregisterFindGlobalComponentProc(&ResolverB);  // not registered: nothing happens
  UnregisterFindGlobalComponentProc(&ResolverA);
  EXPECT_EQ(FindGlobalComponent(String(u"X")), nullptr);
}

// A resolver is a plain function without a context argument, so the test hands it the root through
// this variable.
TComponent* RaizFicha = nullptr;
TComponent* ResolverFicha(const String& n) {
  return n.Compare(String(u"ficTeste"), CaseInsensitive) == 0 ? RaizFicha : nullptr;
}

TEST(GlobalComponentResolution, AReferenceNamesARootAndOneOfItsComponents) {
  TComponent ficha(nullptr);
  auto* caixa = new TComponent(&ficha);
  caixa->SetName(String(u"CaixadeTexto"));
  RaizFicha = &ficha;
  RegisterFindGlobalComponentProc(&ResolverFicha);
  // The text before the dot names the root and the text after it one of the root's components,
  // both ignoring case. Without a dot the root itself is the answer, and a failure in either part
  // gives null.
  EXPECT_EQ(FindComponentReference(String(u"ficTeste.caixadetexto")), caixa);
  EXPECT_EQ(FindComponentReference(String(u"ficTeste")), &ficha);
  EXPECT_EQ(FindComponentReference(String(u"ficTeste.Página9")), nullptr);
  EXPECT_EQ(FindComponentReference(String(u"outra.CaixadeTexto")), nullptr);
  UnregisterFindGlobalComponentProc(&ResolverFicha);
  EXPECT_EQ(FindComponentReference(String(u"ficTeste.CaixadeTexto")), nullptr);
}

}  // namespace
