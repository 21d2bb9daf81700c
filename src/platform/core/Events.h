// Bound events: an object pointer together with a member procedure. An event is assigned when
// its procedure is set, equal to another when object and procedure are both equal, and calling
// an unassigned event does nothing. The event holds no reference on its object.
#pragma once

#include <utility>

class TObject;

template <class... Args>
class TBoundEvent {
public:
  TBoundEvent() = default;

  template <class C>
  TBoundEvent(C* objeto, void (C::*procedimento)(Args...))
      : FObjeto(objeto), FChamar(&Chamar<C>), FProcedimento(reinterpret_cast<TProcedimento>(procedimento)) {}

  bool Assigned() const { return FChamar != nullptr; }
  explicit operator bool() const { return Assigned(); }
  const void* Objeto() const { return FObjeto; }

  void operator()(Args... args) const {
    if (FChamar) FChamar(*this, std::forward<Args>(args)...);
  }

  friend bool operator==(const TBoundEvent& a, const TBoundEvent& b) {
    return a.FObjeto == b.FObjeto && a.FChamar == b.FChamar && a.FProcedimento == b.FProcedimento;
  }

private:
  template <class C>
  static void Chamar(const TBoundEvent& evento, Args... args) {
    // Converting a member pointer to another member-pointer type and back gives the original.
    const auto procedimento = reinterpret_cast<void (C::*)(Args...)>(evento.FProcedimento);
    (static_cast<C*>(evento.FObjeto)->*procedimento)(std::forward<Args>(args)...);
  }

  // The procedure, stored under one member-pointer type; FChamar knows the real class.
  struct TQualquer;
  using TProcedimento = void (TQualquer::*)(Args...);

  void* FObjeto = nullptr;
  void (*FChamar)(const TBoundEvent&, Args...) = nullptr;
  TProcedimento FProcedimento = nullptr;
};

// The platform's event that takes the sender.
using TNotifyEvent = TBoundEvent<TObject*>;
