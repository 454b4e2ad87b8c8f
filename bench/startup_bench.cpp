// Time from process start to the first painted screen: runs `pemo-vadimor --smoke` offscreen,
// which exits as soon as the login screen has been painted.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

void startToFirstPaint(benchmark::State &state)
{
    QTemporaryDir dataDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"PEMO_DATA_DIR"_s, dataDir.path());
    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(PEMO_VADIMOR_BINARY), {u"--smoke"_s});
        if (!program.waitForFinished(60'000) || program.exitCode() != 0) {
            state.SkipWithError("pemo-vadimor --smoke did not finish cleanly");
            break;
        }
    }
}

} // namespace

BENCHMARK(startToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
