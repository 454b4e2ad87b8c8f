// pemo-snapshots --out DIR [--scene NAME]... : renders every registered scene at several window
// sizes, offscreen, against an in-process stand-in service with demo data, into
// DIR/<scene>-<width>x<height>.png.

#include "snapshot_scene.h"

#include "app/pemo_vadimor_app.h"
#include "core/platform/preferences_store.h"
#include "core/ui/navigator.h"
#include "core/ui/controls.h"
#include "features/auth/auth_session.h"
#include "pemo_service.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QCoroTask>
#include <QCoroTimer>

#include <chrono>
#include <iostream>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

QList<SnapshotScene> &snapshotScenes()
{
    // A function-local static is built on its first call. Code running during other files' static
    // initialisation can therefore use it without depending on the order in which files are
    // initialised.
    static QList<SnapshotScene> scenes;
    return scenes;
}

QCoro::Task<void> SnapshotContext::loginAsDemo()
{
    co_await AuthSession::instance().login(demoEmail, demoPassword);
}

QCoro::Task<void> SnapshotContext::settle(int ms)
{
    // The wait runs through the event loop instead of blocking, so the window keeps laying out and
    // painting in the meantime.
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

QCoro::Task<bool> SnapshotContext::waitUntil(std::function<bool()> condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before any sleep, so a condition that is already true returns at
    // once. Timeout is checked only after a failed check, so the total wait can exceed timeoutMs
    // by up to one 50 ms step.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            co_return false;
        co_await QCoro::sleepFor(50ms);
    }
    co_return true;
}

QCoro::Task<bool> SnapshotContext::waitForLoading(int timeoutMs)
{
    // Loading counts as done once no BusyIndicator under the window is visible; a window with no
    // indicator at all passes at once.
    QWidget *win = window;
    co_return co_await waitUntil(
        [win] {
            for (BusyIndicator *busy : win->findChildren<BusyIndicator *>()) {
                if (busy->isVisible())
                    return false;
            }
            return true;
        },
        timeoutMs);
}

namespace {

// Each selected scene is rendered once at each of these sizes, the last one being narrow and tall.
const QList<QSize> pictureSizes{{1440, 900}, {1000, 700}, {800, 600}, {390, 844}};

QCoro::Task<bool> renderOne(const SnapshotScene &scene, QSize size, SnapshotContext base, const QString &outDir)
{
    // Every picture starts from a fresh window and a logged-out session.
    AuthSession::configure(base.baseUrl);
    auto window = std::make_unique<PemoVadimorApp>();
    window->resize(size);
    window->show();
    SnapshotContext context = base;
    context.window = window.get();
    context.navigator = window->navigator();
    context.size = size;
    // Gives the new window time to lay out before the scene starts changing it.
    co_await context.settle(150);

    bool ok = true;
    // A scene that throws is reported and counted as failed, but its picture is still grabbed and
    // written.
    try {
        co_await scene.build(context);
        co_await context.waitForLoading();
        co_await context.settle(350);
    } catch (const std::exception &error) {
        std::cerr << "scene " << scene.name.toStdString() << ": " << error.what() << '\n';
        ok = false;
    }
    const QString file = QDir(outDir).filePath(u"%1-%2x%3.png"_s.arg(scene.name).arg(size.width()).arg(size.height()));
    if (!window->grab().save(file)) {
        std::cerr << "could not write " << file.toStdString() << '\n';
        ok = false;
    } else {
        std::cout << file.toStdString() << '\n';
    }
    // The window is closed and destroyed, then the event loop runs briefly before the next picture
    // starts.
    window->close();
    window.reset();
    co_await QCoro::sleepFor(20ms);
    co_return ok;
}

QCoro::Task<int> renderAll(QStringList wanted, QString outDir, SnapshotContext base)
{
    int failures = 0;
    for (const SnapshotScene &scene : snapshotScenes()) {
        // An empty list selects every scene. Names that match no scene are skipped without a
        // message, and failures count pictures, not scenes.
        if (!wanted.isEmpty() && !wanted.contains(scene.name))
            continue;
        for (const QSize &size : pictureSizes) {
            if (!co_await renderOne(scene, size, base, outDir))
                ++failures;
        }
    }
    co_return failures;
}

} // namespace

int main(int argc, char *argv[])
{
    // Renders offscreen unless the caller already chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // All app and service data lives under this temporary directory, which is removed when main
    // returns. The variables are set before QApplication is constructed.
    QTemporaryDir work;
    qputenv("PEMO_DATA_DIR", QDir(work.path()).filePath(u"app"_s).toUtf8());
    QDir(work.path()).mkpath(u"app"_s);
    PreferencesStore::useFile(QDir(work.path()).filePath(u"app/preferences.sqlite3"_s));

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Pemo Vadimor"_s);

    QString outDir;
    QStringList wanted;
    const QStringList args = app.arguments();
    // Unknown arguments, and a final --out or --scene with no value, are ignored. --list prints
    // and exits before --out is checked.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i) == u"--out"_s && i + 1 < args.size())
            outDir = args.at(++i);
        else if (args.at(i) == u"--scene"_s && i + 1 < args.size())
            wanted << args.at(++i);
        else if (args.at(i) == u"--list"_s) {
            for (const SnapshotScene &scene : snapshotScenes())
                std::cout << scene.name.toStdString() << '\n';
            return 0;
        }
    }
    if (outDir.isEmpty()) {
        std::cerr << "usage: pemo-snapshots --out DIR [--scene NAME]... [--list]\n";
        return 2;
    }
    if (!QDir().mkpath(outDir)) {
        std::cerr << "cannot create " << outDir.toStdString() << '\n';
        return 1;
    }

    pemo::service::Options options;
    options.dataDir = QDir(work.path()).filePath(u"service"_s).toStdString();
    options.demo = true;
    options.fastPasswordHashForTests = true;
    std::filesystem::create_directories(options.dataDir);
    pemo::service::Service service(options);
    // If the service cannot start, main exits with 1 before any rendering.
    try {
        service.start();
    } catch (const std::exception &error) {
        std::cerr << "stand-in service: " << error.what() << '\n';
        return 1;
    }

    SnapshotContext base;
    base.baseUrl = QString::fromStdString(service.baseUrl());
    const pemo::service::Account demo = service.demoAccount();
    base.demoEmail = QString::fromStdString(demo.email);
    base.demoPassword = QString::fromStdString(demo.password);

    // waitFor runs the event loop until every picture is done; main exits with 1 if any picture
    // failed.
    const int failures = QCoro::waitFor(renderAll(wanted, outDir, base));
    AuthSession::configure(base.baseUrl);
    return failures == 0 ? 0 : 1;
}
