// Binary base of every interface that crosses the host/module boundary.
//
// Layout rule: an interface is a class of pure virtual methods in slot order, with no data and
// no virtual destructor, so that its vtable is exactly the slot table. Slots 0..2 are the three
// methods of IInterface. KELD_STDCALL gives the classic 32-bit Windows calling form there and
// the native one elsewhere.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(_WIN32) && !defined(_WIN64)
#define KELD_STDCALL __stdcall
#else
#define KELD_STDCALL
#endif

// A 32-bit result code. Windows's own headers name it a long (32 bits there too); the same type
// lets both headers meet in one file.
#if defined(_WIN32)
using HRESULT = long;
#else
using HRESULT = std::int32_t;
#endif
static_assert(sizeof(HRESULT) == 4);
using KELDInteger = std::int32_t;
using KELDHandle = std::uint32_t;  // a host window handle (an X11 window id on Linux)

constexpr HRESULT S_KELD_OK = 0;
constexpr HRESULT E_KELD_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

struct TGUID {
  std::uint32_t D1;
  std::uint16_t D2;
  std::uint16_t D3;
  std::uint8_t D4[8];

  friend constexpr bool operator==(const TGUID& a, const TGUID& b) {
    if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.D4[i] != b.D4[i]) return false;
    return true;
  }
};

class IInterface {
public:
  static constexpr TGUID IID{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

  // Writes a counted pointer to the interface named by iid into *Obj and returns 0, or writes
  // null and returns a failure code.
  virtual HRESULT KELD_STDCALL QueryInterface(const TGUID& iid, void** Obj) = 0;
  // Both return the reference count after the change.
  virtual KELDInteger KELD_STDCALL _AddRef() = 0;
  virtual KELDInteger KELD_STDCALL _Release() = 0;

protected:
  ~IInterface() = default;
};
