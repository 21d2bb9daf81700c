// A harness of our own for builds without Google Benchmark (the Windows build): the cases of a
// program run in turns, one repetition of each after the other, so that a machine that gets busier
// or quieter during the run weighs on every case alike. A case's time is the median of its
// repetitions (each the mean of its iterations); ratios to a baseline measured in the same run are
// printed as TRelatorioDeRazoes prints them. Plain C++: no library, no platform headers.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The seconds one call of Passo takes.
template <class F>
double Cronometrar(F&& Passo) {
  const auto inicio = std::chrono::steady_clock::now();
  Passo();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

class TRazoesIntercaladas {
public:
  // One iteration of a case: runs it and answers the seconds of its timed part (work that is
  // not measured, such as freeing what it built, stays outside that part).
  using TIteracao = std::function<double()>;

  // Repetitions from "--repeticoes=N" among the arguments, else Padrao.
  TRazoesIntercaladas(int argc, char** argv, int Padrao) : FRepeticoes(Padrao) {
    constexpr const char* opcao = "--repeticoes=";
    for (int i = 1; i < argc; ++i)
      if (std::strncmp(argv[i], opcao, std::strlen(opcao)) == 0)
        FRepeticoes = std::max(1, std::atoi(argv[i] + std::strlen(opcao)));
  }

  // Iteracoes: how many iterations make one repetition of the case.
  void Adicionar(const std::string& Nome, int Iteracoes, TIteracao Iteracao) {
    FCasos.push_back({Nome, std::max(1, Iteracoes), std::move(Iteracao), {}});
  }

  // Every case once untimed (caches, first-use costs), then the repetitions in turns.
  void Executar() {
    for (TCaso& caso : FCasos) caso.Iteracao();
    for (int r = 0; r < FRepeticoes; ++r)
      for (TCaso& caso : FCasos) {
        double soma = 0;
        for (int i = 0; i < caso.Iteracoes; ++i) soma += caso.Iteracao();
        caso.Tempos.push_back(soma / caso.Iteracoes);
      }
    std::printf("%-40s %12s %12s %6s\n", "case", "median ms", "min ms", "reps");
    for (const TCaso& caso : FCasos)
      std::printf("%-40s %12.3f %12.3f %6zu\n", caso.Nome.c_str(), Mediana(caso) * 1e3,
                  *std::min_element(caso.Tempos.begin(), caso.Tempos.end()) * 1e3, caso.Tempos.size());
  }

  // Prints Medida / Base (their medians) when both ran.
  void Razao(const std::string& Medida, const std::string& Base, const char* Rotulo) const {
    const TCaso* medida = Caso(Medida);
    const TCaso* base = Caso(Base);
    if (!medida || !base || Mediana(*base) <= 0) return;
    std::printf("ratio  %-78s %6.2fx\n", Rotulo, Mediana(*medida) / Mediana(*base));
  }

private:
  struct TCaso {
    std::string Nome;
    int Iteracoes;
    TIteracao Iteracao;
    std::vector<double> Tempos;  // seconds per iteration, one per repetition
  };

  const TCaso* Caso(const std::string& Nome) const {
    for (const TCaso& caso : FCasos)
      if (caso.Nome == Nome && !caso.Tempos.empty()) return &caso;
    return nullptr;
  }

  static double Mediana(const TCaso& Caso) {
    std::vector<double> tempos = Caso.Tempos;
    std::sort(tempos.begin(), tempos.end());
    const std::size_t n = tempos.size();
    return n % 2 ? tempos[n / 2] : (tempos[n / 2 - 1] + tempos[n / 2]) / 2;
  }

  int FRepeticoes;
  std::vector<TCaso> FCasos;
};
