// The host/module boundary of a KELD sheet module: every interface with its GUID and its methods
// in slot order. A host includes only this header.
//
// Calling rules that hold for every method:
// - an interface passed as an argument is lent for the call; a callee that keeps it adds a
//   reference of its own;
// - an interface returned through an out argument carries one reference for the receiver, and
//   the callee first writes null into the variable without releasing what was there;
// - narrow strings are zero-terminated, in Windows-1252, owned by the object that returns them;
// - a method's failure reaches the host. On Linux it is the C++ exception the module threw. On
//   32-bit Windows, where no C++ exception may cross, it is the structured exception
//   KELD_CODIGO_EXCECAO_MODULO, non-continuable, with two parameters: 0, the address of the
//   NUL-terminated UTF-16 message, valid until the module's next failure on the same thread;
//   1, 1 for a silent refusal (a read-only sheet refusing a change: show nothing) and 0
//   otherwise. A host's own exception raised while the module calls it reaches the host
//   unchanged, after the module's frames have been unwound.
#pragma once

#include "keld/KELDInterface.h"

#include <cstdint>

constexpr std::uint32_t KELD_CODIGO_EXCECAO_MODULO = 0xE04B4C44;

class IKELDFicha;
class IKELDPluginFicha;

// The host's central object; it declares no methods of its own. The module only asks it for
// IKELDRegistroFichas.
class IKELDCentral : public IInterface {
public:
  static constexpr TGUID IID{0x3F41B0B4, 0x4D16, 0x4838, {0xBD, 0xDD, 0x36, 0xF4, 0x91, 0x66, 0xA5, 0x9A}};

protected:
  ~IKELDCentral() = default;
};

// The module object, obtained from EntryPointKELDModulo.
class IKELDModulo : public IInterface {
public:
  static constexpr TGUID IID{0xCADEAC2E, 0x164E, 0x4413, {0xAD, 0x3E, 0x79, 0x2F, 0xDB, 0x99, 0x33, 0x6C}};

  // Keeps a counted reference to Central (may be null), releasing the previous one.
  virtual void KELD_STDCALL SetCentral(IKELDCentral* Central) = 0;
  // Activates the module: every sheet plug-in registers itself with the host.
  virtual void KELD_STDCALL Ativar() = 0;
  // Deactivates the module: every sheet plug-in withdraws itself.
  virtual void KELD_STDCALL Desativar() = 0;

protected:
  ~IKELDModulo() = default;
};

// The host's registry of sheet plug-ins, reached from IKELDCentral through QueryInterface.
// A host may add further slots; the module uses only these two.
class IKELDRegistroFichas : public IInterface {
public:
  static constexpr TGUID IID{0xD81E598F, 0x6772, 0x4CEF, {0x82, 0x70, 0x76, 0x56, 0xCB, 0x07, 0x45, 0x66}};

  virtual HRESULT KELD_STDCALL RegistrarPluginFicha(IKELDPluginFicha* Plugin) = 0;
  // Receives the same pointer that RegistrarPluginFicha received.
  virtual HRESULT KELD_STDCALL DesregistrarPluginFicha(IKELDPluginFicha* Plugin) = 0;

protected:
  ~IKELDRegistroFichas() = default;
};

// One kind of sheet, offered to the host.
class IKELDPluginFicha : public IInterface {
public:
  static constexpr TGUID IID{0xF58705D5, 0xF00A, 0x4F25, {0x8F, 0x76, 0x59, 0x6E, 0xCD, 0x08, 0x58, 0x1A}};

  // Never null; valid while the plug-in lives.
  virtual const char* KELD_STDCALL GetNomePlugin() = 0;
  virtual const char* KELD_STDCALL GetDescricaoPlugin() = 0;
  virtual const char* KELD_STDCALL GetIDPlugin() = 0;
  // Stores a new, empty sheet with one reference for the caller, or null.
  virtual void KELD_STDCALL CriarFicha(IKELDFicha** Ficha) = 0;

protected:
  ~IKELDPluginFicha() = default;
};

// A byte stream of the host, lent to CarregarFicha and SalvarFicha.
class IKELDStream : public IInterface {
public:
  virtual std::int64_t KELD_STDCALL GetSize() = 0;
  virtual std::int64_t KELD_STDCALL GetPosition() = 0;
  virtual std::int64_t KELD_STDCALL SetPosition(std::int64_t Value) = 0;
  virtual KELDInteger KELD_STDCALL Read(void* Buffer, KELDInteger Count) = 0;
  virtual KELDInteger KELD_STDCALL Write(const void* Buffer, KELDInteger Count) = 0;

protected:
  ~IKELDStream() = default;
};

// One sheet's data.
class IKELDFicha : public IInterface {
public:
  static constexpr TGUID IID{0x601A8ADF, 0x1D58, 0x4028, {0x94, 0x00, 0x97, 0xED, 0x88, 0xCC, 0x96, 0x78}};

  // Clears the sheet, then loads it from the stream, from position 0 to the end.
  virtual void KELD_STDCALL CarregarFicha(IKELDStream* Stream) = 0;
  // Writes the whole sheet at the stream's current position.
  virtual void KELD_STDCALL SalvarFicha(IKELDStream* Stream) = 0;
  virtual void KELD_STDCALL LimparFicha() = 0;
  virtual void KELD_STDCALL SetFichaSomenteLeitura(bool Value) = 0;

protected:
  ~IKELDFicha() = default;
};

// The host's controller of one sheet window.
class IKELDFichaVisaoController : public IInterface {
public:
  static constexpr TGUID IID{0x31E111CC, 0xAD59, 0x4150, {0x8F, 0x66, 0x7A, 0x1E, 0x8F, 0x68, 0xF9, 0x27}};

  // Called each time a dataset of the sheet starts an edit or insert, deletes or cancels.
  virtual HRESULT KELD_STDCALL NotificarAlteracao() = 0;

protected:
  ~IKELDFichaVisaoController() = default;
};

// The view side of a sheet; same object and reference count as its IKELDFicha.
class IKELDFichaVisao : public IInterface {
public:
  static constexpr TGUID IID{0x12BF10F9, 0x5162, 0x41CF, {0x89, 0x83, 0xC5, 0x80, 0xD5, 0x2E, 0x40, 0xF8}};

  // Builds the view if needed and makes it a visible child of the host window AcoplarEm.
  virtual void KELD_STDCALL AcoplarVisao(KELDHandle AcoplarEm) = 0;
  virtual void KELD_STDCALL LiberarVisao() = 0;
  virtual void KELD_STDCALL SetFichaVisaoController(IKELDFichaVisaoController* Controller) = 0;
  // 0 means no limit; does nothing while no view exists.
  virtual void KELD_STDCALL SetTamanhoMaximo(KELDInteger MaxWidth, KELDInteger MaxHeight) = 0;

protected:
  ~IKELDFichaVisao() = default;
};

// The library's one exported function. Writes null into *Modulo, then the module object with one
// reference for the caller (null once the library is shutting down).
extern "C" {
typedef void KELD_STDCALL TEntryPointKELDModulo(IKELDModulo** Modulo);
}
#define KELD_ENTRY_POINT_NAME "EntryPointKELDModulo"
