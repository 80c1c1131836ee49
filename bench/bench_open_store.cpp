// Benchmark: opening a store the way every program start does (all steps of the opening), on a generated
// store of realistic size against the demo store, in the same run.
//
//   bench_open_store --big DIR --small DIR [--runs 5]

#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/StoreOpening.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double openMs(const QString &dir)
{
    ProgramDir home(dir);
    Store store(Config::load(home.iniFile()).storeConfig(home));
    QElapsedTimer t;
    t.start();
    StoreOpening::open(store);
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    auto option = [&](const char *name) {
        const int i = int(a.indexOf(QString::fromLatin1(name)));
        return i > 0 && i + 1 < a.size() ? a[i + 1] : QString();
    };
    const QString big = option("--big"), small = option("--small");
    const int runs = std::max(1, option("--runs").toInt() ? option("--runs").toInt() : 5);
    if (big.isEmpty() || small.isEmpty()) {
        std::fprintf(stderr, "usage: bench_open_store --big DIR --small DIR [--runs N]\n");
        return 2;
    }
    try {
        std::vector<double> b, s;
        for (int i = 0; i < runs; ++i) {
            s.push_back(openMs(small));
            b.push_back(openMs(big));
        }
        std::printf("open demo store:      median %.1f ms over %d runs\n", median(s), runs);
        std::printf("open generated store: median %.1f ms over %d runs (%.2fx the demo store)\n", median(b), runs,
                    median(b) / median(s));
    } catch (const StoreError &e) {
        std::fprintf(stderr, "bench_open_store: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
