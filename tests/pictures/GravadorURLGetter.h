// A getter whose events are written down, in order, as short texts.
#pragma once

#include "common/LacoEventos.h"
#include "pictures/KELDURLGetter.h"

#include <QFile>
#include <QStringList>

#include <functional>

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
    return ProcessarAte([this] { return Eventos.contains(u"erro") || Eventos.contains(u"fim"); }) &&
           (ProcessarPor(std::chrono::milliseconds(100)), true);
  }

  QStringList Tipos() const {
    QStringList tipos;
    for (const QString& e : Eventos) tipos << e.section(u' ', 0, 0);
    tipos.removeDuplicates();
    return tipos;
  }

  TKELDURLGetter* Getter;
  QStringList Eventos;
  QByteArray ConteudoLido;  // the file, read inside OnDados
  std::vector<std::pair<std::int32_t, std::int32_t>> Progressos;
  std::function<void()> AoProgredir;
  std::function<void(const QString&)> AoReceberDados;

private:
  void Inicio(TObject*) { Eventos << QStringLiteral("inicio"); }
  void Erro(TObject*) { Eventos << QStringLiteral("erro"); }
  void Fim(TObject*) { Eventos << QStringLiteral("fim"); }
  void Progresso(std::int32_t Posicao, std::int32_t Maximo) {
    Eventos << QStringLiteral("progresso");
    Progressos.emplace_back(Posicao, Maximo);
    if (AoProgredir) AoProgredir();
  }
  void Dados(const QString& Arquivo) {
    Eventos << QStringLiteral("dados");
    QFile arquivo(Arquivo);
    if (arquivo.open(QIODevice::ReadOnly)) ConteudoLido = arquivo.readAll();
    if (AoReceberDados) AoReceberDados(Arquivo);
  }
};
