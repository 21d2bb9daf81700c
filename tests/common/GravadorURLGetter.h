// A getter whose events are written down, in order, as short texts ("inicio", "progresso",
// "dados", "fim", "erro"); the file is read while OnDados runs.
#pragma once

#include "backend/core/LacoMensagens.h"
#include "pictures/KELDURLGetter.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using TEventos = std::vector<std::string>;

class TGravadorURLGetter : public TObject {
public:
  TGravadorURLGetter() : Getter(new TKELDURLGetter) {
    Getter->SetOnInicio(TNotifyEvent(this, &TGravadorURLGetter::Inicio));
    Getter->SetOnErro(TNotifyEvent(this, &TGravadorURLGetter::Erro));
    Getter->SetOnFim(TNotifyEvent(this, &TGravadorURLGetter::Fim));
    Getter->SetOnProgresso(TURLGetterProgressoEvento(this, &TGravadorURLGetter::Progresso));
    Getter->SetOnDados(TURLGetterDadosEvento(this, &TGravadorURLGetter::Dados));
  }
  ~TGravadorURLGetter() override { delete Getter; }

  // Waits for the end of the request: OnErro, or OnFim when no failure follows it.
  bool EsperarConclusao() {
    return ProcessarAte([this] { return Houve("erro") || Houve("fim"); }) &&
           (ProcessarPor(std::chrono::milliseconds(100)), true);
  }

  bool Houve(std::string_view Evento) const { return Vezes(Evento) > 0; }
  int Vezes(std::string_view Evento) const {
    return static_cast<int>(std::count(Eventos.begin(), Eventos.end(), Evento));
  }

  // Each kind of event once, in the order it first came.
  TEventos Tipos() const {
    TEventos tipos;
    for (const std::string& e : Eventos)
      if (std::find(tipos.begin(), tipos.end(), e) == tipos.end()) tipos.push_back(e);
    return tipos;
  }

  // The events but the progress reports.
  TEventos SemProgresso() const {
    TEventos eventos;
    std::copy_if(Eventos.begin(), Eventos.end(), std::back_inserter(eventos),
                 [](const std::string& e) { return e != "progresso"; });
    return eventos;
  }

  TKELDURLGetter* Getter;
  TEventos Eventos;
  std::string ConteudoLido;  // the file, read inside OnDados
  String ArquivoRecebido;    // its path
  std::vector<std::pair<std::int32_t, std::int32_t>> Progressos;
  std::function<void()> AoProgredir;
  std::function<void(const String&)> AoReceberDados;

private:
  void Inicio(TObject*) { Eventos.push_back("inicio"); }
  void Erro(TObject*) { Eventos.push_back("erro"); }
  void Fim(TObject*) { Eventos.push_back("fim"); }
  void Progresso(std::int32_t Posicao, std::int32_t Maximo) {
    Eventos.push_back("progresso");
    Progressos.emplace_back(Posicao, Maximo);
    if (AoProgredir) AoProgredir();
  }
  void Dados(const String& Arquivo) {
    Eventos.push_back("dados");
    ArquivoRecebido = Arquivo;
    std::ifstream arquivo(ParaCaminho(Arquivo), std::ios::binary);
    ConteudoLido.assign(std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>());
    if (AoReceberDados) AoReceberDados(Arquivo);
  }
};
