// A console reporter that prints, after the usual table, figures as ratios to baselines measured
// in the same run (absolute times on a shared machine are noise). A program says which ratios
// it reports by overriding Razoes(). Run with repetitions, a benchmark's time is the median of
// its repetitions (and Minimo their fastest, when the program computes a "min" statistic).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class TRelatorioDeRazoes : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& run : Runs)
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median" || run.aggregate_name == "min")
        FTempos[run.benchmark_name()] = run.GetAdjustedRealTime();
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    Razoes();
  }

protected:
  virtual void Razoes() = 0;

  // The real time of a benchmark in its own unit (the median of its repetitions when it was
  // repeated), or a negative value when it did not run.
  double Tempo(const std::string& Nome) const { return Medida(Nome, {"_median", ""}); }
  // The fastest of a repeated benchmark's repetitions, or a negative value.
  double Minimo(const std::string& Nome) const { return Medida(Nome, {"_min"}); }

  // Prints Medida / Base when both ran.
  void Razao(const std::string& Medida, const std::string& Base, const char* Rotulo) const {
    const double medida = Tempo(Medida), base = Tempo(Base);
    if (medida < 0 || base <= 0) return;
    std::printf("ratio  %-78s %6.2fx\n", Rotulo, medida / base);
  }

  void ImprimirTempo(const std::string& Nome, const char* Rotulo, const char* Unidade) const {
    const double tempo = Tempo(Nome);
    if (tempo >= 0) std::printf("time   %-78s %8.2f %s\n", Rotulo, tempo, Unidade);
  }

private:
  // The time of Nome timed by the clock or by the benchmark itself, the first of Sufixos found.
  double Medida(const std::string& Nome, std::initializer_list<const char*> Sufixos) const {
    for (const char* sufixo : Sufixos)
      for (const char* relogio : {"/real_time", "/manual_time"})
        if (const auto medida = FTempos.find(Nome + relogio + sufixo); medida != FTempos.end()) return medida->second;
    return -1;
  }

  std::map<std::string, double> FTempos;
};
