#include <benchmark/benchmark.h>

#include "foundation/Geometry.h"

using namespace foundation;

// Geometry strings are parsed for every attribute dictionary that is applied.
static void BM_RectFromString(benchmark::State& state)
{
    const QString text = QStringLiteral("{{12.5, 40}, {3000, 2000.25}}");
    for (auto _ : state)
        benchmark::DoNotOptimize(rectFromString(text));
}
BENCHMARK(BM_RectFromString);

BENCHMARK_MAIN();
