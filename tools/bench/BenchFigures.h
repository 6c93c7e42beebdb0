// The figures a benchmark prints: one "name value unit" line each, or with
// JSON output all of them as one object at the end; medians, spreads
// (slowest less fastest run) and quantiles of samples; and the machine's
// load, which every run reports with its figures.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

struct TFigure {
  std::string Name;
  double Value;
  std::string Unit;
};

inline std::vector<TFigure> Figures;
inline bool Json = false;

inline void Report(const std::string& name, double value, const std::string& unit) {
  Figures.push_back({name, value, unit});
  if (!Json) {
    std::printf("%s %.*f %s\n", name.c_str(), unit == "ms" ? 3 : (value == std::floor(value) ? 0 : 1), value,
                unit.c_str());
    std::fflush(stdout);
  }
}

// The value at a fraction of the sorted samples (nearest rank).
inline double Quantile(std::vector<double> samples, double q) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(samples.size())));
  return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

inline double Median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

inline double Spread(const std::vector<double>& samples) {
  if (samples.empty()) return 0;
  return *std::max_element(samples.begin(), samples.end()) - *std::min_element(samples.begin(), samples.end());
}

// name_median and name_spread of the samples.
inline void ReportRuns(const std::string& name, const std::vector<double>& samples, const std::string& unit = "ms") {
  Report(name + "_median", Median(samples), unit);
  Report(name + "_spread", Spread(samples), unit);
}

// The system's load average over the last minute, as uptime shows it; -1
// when it cannot be read.
inline double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = -1;
  in >> load;
  return in ? load : -1;
}

inline void WriteJson() {
  std::printf("{\n");
  for (size_t i = 0; i < Figures.size(); ++i) {
    const TFigure& f = Figures[i];
    std::printf("  \"%s\": {\"value\": %.6g, \"unit\": \"%s\"}%s\n", f.Name.c_str(), f.Value, f.Unit.c_str(),
                i + 1 < Figures.size() ? "," : "");
  }
  std::printf("}\n");
}
