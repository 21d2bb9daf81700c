// A small sheet-like owner with one dataset, for the data-engine tests.
#pragma once

#include "common/Campos.h"
#include "data/KELDDataSet.h"
#include "data/KELDOwnerDatasets.h"
#include "platform/db/DataLinks.h"
#include "platform/db/Fields.h"

#include <memory>
#include <string>
#include <vector>

// An owner that implements INativeKELDOwnerDatasets and counts what it hears.
class TDonoFalso : public TComponent, public INativeKELDOwnerDatasets {
public:
  TDonoFalso() : TComponent(nullptr) {}
  // Clears the output before refusing, so a caller that ignores the result finds null and not a
  // stale pointer.
  HRESULT KELD_STDCALL QueryInterface(const TGUID&, void** Obj) override {
    *Obj = nullptr;
    return E_KELD_NOINTERFACE;
  }
  // The counters only record calls. Reaching zero deletes nothing, because the fixture holds this
  // object as a plain member.
  KELDInteger KELD_STDCALL _AddRef() override { return ++Referencias; }
  KELDInteger KELD_STDCALL _Release() override { return --Referencias; }
  void NotificarAlteracaoDataSet(TDataSet* DataSet) override {
    ++Notificacoes;
    Ultimo = DataSet;
  }

  int Notificacoes = 0;
  int Referencias = 0;
  TDataSet* Ultimo = nullptr;
};

// Records the dataset events by name, in order.
class TGravadorEventos {
public:
  // Each event stores this recorder's address, so the recorder must stay in place and alive while
  // the dataset can still fire. Handlers assigned earlier to these events are replaced.
  void Ligar(TDataSet& ds) {
    ds.BeforeInsert = {this, &TGravadorEventos::BeforeInsert};
    ds.AfterInsert = {this, &TGravadorEventos::AfterInsert};
    ds.BeforeEdit = {this, &TGravadorEventos::BeforeEdit};
    ds.AfterEdit = {this, &TGravadorEventos::AfterEdit};
    ds.BeforeDelete = {this, &TGravadorEventos::BeforeDelete};
    ds.AfterDelete = {this, &TGravadorEventos::AfterDelete};
    ds.BeforePost = {this, &TGravadorEventos::BeforePost};
    ds.AfterPost = {this, &TGravadorEventos::AfterPost};
    ds.BeforeCancel = {this, &TGravadorEventos::BeforeCancel};
    ds.AfterCancel = {this, &TGravadorEventos::AfterCancel};
  }
  // Grows in firing order and is not reset here, so a test that wants only the later events has to
  // clear it itself.
  std::vector<std::string> Eventos;

private:
  void BeforeInsert(TDataSet*) { Eventos.push_back("BeforeInsert"); }
  void AfterInsert(TDataSet*) { Eventos.push_back("AfterInsert"); }
  void BeforeEdit(TDataSet*) { Eventos.push_back("BeforeEdit"); }
  void AfterEdit(TDataSet*) { Eventos.push_back("AfterEdit"); }
  void BeforeDelete(TDataSet*) { Eventos.push_back("BeforeDelete"); }
  void AfterDelete(TDataSet*) { Eventos.push_back("AfterDelete"); }
  void BeforePost(TDataSet*) { Eventos.push_back("BeforePost"); }
  void AfterPost(TDataSet*) { Eventos.push_back("AfterPost"); }
  void BeforeCancel(TDataSet*) { Eventos.push_back("BeforeCancel"); }
  void AfterCancel(TDataSet*) { Eventos.push_back("AfterCancel"); }
};

// Owner, dataset "Ficha" with Nome (string 10), Idade (integer), Ativo (boolean) and Notas
// (memo), opened.
struct TFichaTeste {
  // Declared first so that it exists before DS is created with its address as owner.
  TDonoFalso Dono;
  TKELDDataSet* DS;
  TStringField* Nome;
  TIntegerField* Idade;
  TBooleanField* Ativo;
  TMemoField* Notas;

  TFichaTeste() {
    DS = new TKELDDataSet(&Dono);
    DS->SetName(String(u"Ficha"));
    Nome = NovoCampo<TStringField>(DS, "Nome");
    // Fields are created and sized while the dataset is still closed; Open comes last.
    Nome->SetSize(10);
    Idade = NovoCampo<TIntegerField>(DS, "Idade");
    Ativo = NovoCampo<TBooleanField>(DS, "Ativo");
    Notas = NovoCampo<TMemoField>(DS, "Notas");
    DS->Open();
  }

  // Appends and posts one record.
  void Adicionar(const char* nome, int idade, const char* notas = nullptr) {
    // Append enters insert state, without which the field writes below would be refused. A null
    // notas leaves the memo untouched, which is not the same as writing an empty text, and Ativo
    // is not set here.
    DS->Append();
    Nome->SetAsString(String::FromUtf8(nome));
    Idade->SetAsInteger(idade);
    if (notas) Notas->SetAsString(String::FromUtf8(notas));
    DS->Post();
  }

  // Collects the names by walking the real cursor from First to Eof, so the caller loses its
  // current record and ends on the last one.
  std::vector<std::string> Nomes() {
    std::vector<std::string> nomes;
    DS->First();
    while (!DS->Eof()) {
      nomes.push_back(Nome->AsString().ToUtf8());
      DS->Next();
    }
    return nomes;
  }
};
