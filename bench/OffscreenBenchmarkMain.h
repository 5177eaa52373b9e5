#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

// Google Benchmark's main with the application object the engine needs, offscreen
// unless a platform is named.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
