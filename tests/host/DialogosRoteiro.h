// Dialogs that answer from a script and record what they were asked, for driving keld-host's
// window in tests.
#pragma once

#include "HostDialogos.h"

#include <QStringList>
#include <deque>

class TDialogosRoteiro : public THostDialogos {
public:
  struct TErro {
    QString Titulo, Mensagem;
  };

  void MostrarErro(const QString& titulo, const QString& mensagem) override { Erros.push_back({titulo, mensagem}); }
  TResposta PerguntarSalvar(const QString& nomeFicha) override {
    Perguntas << nomeFicha;
    return Tirar(Respostas, TResposta::Cancelar);
  }
  TResposta PerguntarSalvarTodas(const QStringList& nomesFichas) override {
    Perguntas << nomesFichas.join(QStringLiteral(" + "));
    return Tirar(Respostas, TResposta::Cancelar);
  }
  bool PerguntarAbrirDanificada(const QString& mensagem) override {
    PerguntasDeDano << mensagem;
    return Tirar(AbrirDanificadas, false);
  }
  int EscolherPlugin(const QStringList& nomes) override {
    PluginsOferecidos = nomes;
    return Tirar(Escolhas, -1);
  }
  QString PedirArquivoParaAbrir(TTipoArquivo) override { return Tirar(Arquivos, QString()); }
  QString PedirArquivoParaSalvar(const QString& sugestao, TTipoArquivo) override {
    Sugestoes << sugestao;
    return Tirar(Arquivos, QString());
  }

  // Answers, used up in order; an exhausted script cancels.
  std::deque<TResposta> Respostas;
  std::deque<int> Escolhas;
  std::deque<QString> Arquivos;
  std::deque<bool> AbrirDanificadas;
  // What was asked or shown.
  std::vector<TErro> Erros;
  QStringList Perguntas;  // one question for several characters: their names joined by " + "
  QStringList PerguntasDeDano;
  QStringList PluginsOferecidos;
  QStringList Sugestoes;

private:
  template <class T>
  static T Tirar(std::deque<T>& fila, T vazio) {
    if (fila.empty()) return vazio;
    T valor = fila.front();
    fila.pop_front();
    return valor;
  }
};
