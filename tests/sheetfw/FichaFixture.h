// A small sheet for the framework tests: datasets "CaixadeTexto" (Nome string 10, Idade integer)
// and "Extra" (Valor integer), plus helpers for host streams and message boxes.
#pragma once

#include "HostStreams.h"
#include "HostVisaoController.h"
#include "common/Campos.h"
#include "common/FichaDoHost.h"
#include "platform/core/MessageBox.h"
#include "sheetfw/KELDPluginFicha.h"

#include <QString>
#include <algorithm>
#include <string>
#include <vector>

class TFichaPequena : public TKELDFicha {
public:
  explicit TFichaPequena(TComponent* AOwner) : TKELDFicha(AOwner) {
    Caixa = new TKELDDataSet(this);
    Caixa->SetName(QStringLiteral("CaixadeTexto"));
    Nome = NovoCampo<TStringField>(Caixa, "Nome");
    Nome->SetSize(10);
    Idade = NovoCampo<TIntegerField>(Caixa, "Idade");
    Extra = new TKELDDataSet(this);
    Extra->SetName(QStringLiteral("Extra"));
    Valor = NovoCampo<TIntegerField>(Extra, "Valor");
    OnCreate = TNotifyEvent(this, &TFichaPequena::Abrir);
  }
  void Abrir(TObject*) {
    Caixa->Open();
    Extra->Open();
  }

  TKELDDataSet* Caixa;
  TKELDDataSet* Extra;
  TStringField* Nome;
  TIntegerField* Idade;
  TIntegerField* Valor;
};

inline TRef<THostMemoryStream> Stream(const std::vector<unsigned char>& bytes = {}) {
  return TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(bytes));
}

// A host stream that stops delivering at byte Parada, as a file does after an I/O error: a read
// that starts there returns 0 and leaves the position, one that crosses it delivers only the
// bytes before it.
class TStreamInterrompido : public THostMemoryStream {
public:
  TStreamInterrompido(std::vector<unsigned char> dados, std::int64_t parada)
      : THostMemoryStream(std::move(dados)), FParada(parada) {}
  KELDInteger KELD_STDCALL Read(void* Buffer, KELDInteger Count) override {
    const std::int64_t ate = std::max<std::int64_t>(0, FParada - GetPosition());
    return THostMemoryStream::Read(Buffer, static_cast<KELDInteger>(std::min<std::int64_t>(Count, ate)));
  }

private:
  std::int64_t FParada;
};

inline std::vector<unsigned char> Bytes(const std::string& hex) {
  std::vector<unsigned char> bytes;
  std::string limpo;
  for (char c : hex)
    if (c != ' ') limpo += c;
  for (std::size_t i = 0; i + 1 < limpo.size(); i += 2) bytes.push_back(static_cast<unsigned char>(std::stoi(limpo.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The 62 bytes of the saved-sheet format's worked example: CaixadeTexto, Nome = Ana, Idade = 30.
inline std::vector<unsigned char> ExemploTrabalhado() {
  return Bytes("0C000000 436169786164655465787 46F 02000000 04000000 4E6F6D65 0001 05000000 4964616465 0300"
               " 01000000 01 03000000 416E61 01 1E000000 00000000");
}

// Records the message boxes shown while it lives.
struct TCaixasDeMensagem {
  std::vector<std::string> Textos;
  TMessageBoxHookGuard Guarda{[this](const QString& texto, TMsgDlgType) { Textos.push_back(texto.toStdString()); }};
};
