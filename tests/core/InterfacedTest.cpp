/*
 * Exercises reference-counted objects built with Construct: their count during and after
 * construction, interface queries, and Free, which is refused while references remain. The probe
 * class implements two interfaces, keeps a static number of live instances and notes its own count
 * while it is built. That static is shared by the tests, so an object left alive in one would
 * upset the numbers in the next.
 */
#include "platform/core/SysUtils.h"
#include "platform/core/System.h"

#include <gtest/gtest.h>

namespace {

class IUm : public IInterface {
public:
  static constexpr TGUID IID{0x11111111, 0x1111, 0x1111, {1, 1, 1, 1, 1, 1, 1, 1}};
  virtual int Um() = 0;
};

class IDois : public IInterface {
public:
  static constexpr TGUID IID{0x22222222, 0x2222, 0x2222, {2, 2, 2, 2, 2, 2, 2, 2}};
  virtual int Dois() = 0;
};

// Not among the bases of TObjetoContado, so a query for its IID has to fail.
class IOutro : public IInterface {
public:
  static constexpr TGUID IID{0x33333333, 0x3333, 0x3333, {3, 3, 3, 3, 3, 3, 3, 3}};
};

// Counts live objects and records the count seen inside its own constructor.
class TObjetoContado : public TInterfacedImpl<IUm, IDois> {
public:
  static inline int Vivos = 0;
  // Starts at a value that no count takes, so a constructor that did not run would show.
  static inline KELDInteger ContagemNaConstrucao = -1;

  TObjetoContado() {
    ++Vivos;
    ContagemNaConstrucao = RefCount();
    // A reference taken and dropped during construction must not free the half-built object.
    _AddRef();
    _Release();
  }
  ~TObjetoContado() override { --Vivos; }
  int Um() override { return 1; }
  int Dois() override { return 2; }
};

TEST(InterfacedObject, CountsOneWhileBuiltAndZeroAfterwards) {
  // The count is 1 while the constructor runs, so its _AddRef and _Release go 1, 2, 1 without
  // reaching 0. Construct then brings it to 0 without destroying the object.
  auto* objeto = Construct<TObjetoContado>();
  EXPECT_EQ(TObjetoContado::ContagemNaConstrucao, 1);
  EXPECT_EQ(objeto->RefCount(), 0);
  EXPECT_EQ(TObjetoContado::Vivos, 1);
  EXPECT_EQ(objeto->_AddRef(), 1);
  EXPECT_EQ(objeto->_AddRef(), 2);
  EXPECT_EQ(objeto->_Release(), 1);
  // Reaching 0 destroys the object; from here on objeto must not be used.
  EXPECT_EQ(objeto->_Release(), 0);
  EXPECT_EQ(TObjetoContado::Vivos, 0);
}

TEST(InterfacedObject, QueryInterfaceAnswersDeclaredInterfacesWithACountedPointer) {
  auto* objeto = Construct<TObjetoContado>();
  objeto->_AddRef();
  void* p = nullptr;
  ASSERT_EQ(objeto->QueryInterface(IDois::IID, &p), S_KELD_OK);
  // The void pointer holds the address of the IDois part, so it has to be cast back to exactly
  // that type.
  EXPECT_EQ(static_cast<IDois*>(p)->Dois(), 2);
  EXPECT_EQ(objeto->RefCount(), 2);
  ASSERT_EQ(objeto->QueryInterface(IInterface::IID, &p), S_KELD_OK);
  // IUm and IDois each bring their own IInterface base, so a direct cast would be ambiguous. The
  // expected answer is the one reached through IUm.
  EXPECT_EQ(static_cast<IInterface*>(p), static_cast<IInterface*>(static_cast<IUm*>(objeto)));
  EXPECT_EQ(objeto->RefCount(), 3);

  // A non-null start value shows that a failed query clears the pointer itself. It must not take a
  // reference either, so the count stays 3.
  p = reinterpret_cast<void*>(1);
  EXPECT_EQ(objeto->QueryInterface(IOutro::IID, &p), E_KELD_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(objeto->RefCount(), 3);
  // Releases the three references, returning 2, 1 and 0; the loop stops at the call that destroys
  // the object.
  while (objeto->_Release() > 0) {
  }
  EXPECT_EQ(TObjetoContado::Vivos, 0);
}

TEST(InterfacedObject, FreeingALiveObjectIsRefusedWithThePlatformMessage) {
  auto* objeto = Construct<TObjetoContado>();
  objeto->_AddRef();
  try {
    objeto->Free();
    FAIL() << "Free of a referenced object succeeded";
  } catch (const EInvalidPointer& e) {
    EXPECT_EQ(e.Message(), String(u"Invalid pointer operation"));
  }
  EXPECT_EQ(TObjetoContado::Vivos, 1);  // still alive and usable
  EXPECT_EQ(objeto->_Release(), 0);
  EXPECT_EQ(TObjetoContado::Vivos, 0);
}

TEST(InterfacedObject, AnUnreferencedObjectCanBeFreed) {
  auto* objeto = Construct<TObjetoContado>();
  FreeAndNil(objeto);
  EXPECT_EQ(objeto, nullptr);
  EXPECT_EQ(TObjetoContado::Vivos, 0);
}

TEST(TObject, ClassNameIsTheDeclaredNameWithoutNamespace) {
  auto* objeto = Construct<TObjetoContado>();
  EXPECT_EQ(objeto->ClassName(), String(u"TObjetoContado"));
  objeto->Free();
}

}  // namespace
