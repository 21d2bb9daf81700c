// Bound events: an object pointer together with a member procedure. An event is assigned when
// its procedure is set, equal to another when object and procedure are both equal, and calling
// an unassigned event does nothing. The event holds no reference on its object.
#pragma once

#include <cstring>
#include <utility>

class TObject;

template <class... Args>
class TBoundEvent {
public:
  TBoundEvent() = default;

  template <class C>
  TBoundEvent(C* objeto, void (C::*procedimento)(Args...)) : FObjeto(objeto), FChamar(&Chamar<C>) {
    static_assert(sizeof(procedimento) <= sizeof(FProcedimento), "member pointer too large");
    std::memcpy(FProcedimento, &procedimento, sizeof(procedimento));
  }

  bool Assigned() const { return FChamar != nullptr; }
  explicit operator bool() const { return Assigned(); }
  const void* Objeto() const { return FObjeto; }

  void operator()(Args... args) const {
    if (FChamar) FChamar(*this, std::forward<Args>(args)...);
  }

  friend bool operator==(const TBoundEvent& a, const TBoundEvent& b) {
    return a.FObjeto == b.FObjeto && a.FChamar == b.FChamar &&
           std::memcmp(a.FProcedimento, b.FProcedimento, sizeof(a.FProcedimento)) == 0;
  }

private:
  template <class C>
  static void Chamar(const TBoundEvent& evento, Args... args) {
    void (C::*procedimento)(Args...) = nullptr;
    std::memcpy(&procedimento, evento.FProcedimento, sizeof(procedimento));
    (static_cast<C*>(evento.FObjeto)->*procedimento)(std::forward<Args>(args)...);
  }

  void* FObjeto = nullptr;
  void (*FChamar)(const TBoundEvent&, Args...) = nullptr;
  // Zero-filled, so two events made from the same member pointer compare equal bytewise.
  alignas(void*) unsigned char FProcedimento[2 * sizeof(void*)] = {};
};

// The platform's event that takes the sender.
using TNotifyEvent = TBoundEvent<TObject*>;
