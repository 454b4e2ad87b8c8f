#pragma once

#include "app/pemo_vadimor_app.h"

#include <QList>
#include <QSize>
#include <QString>

#include <QCoroTask>

#include <functional>

class Navigator;
class QWidget;

// What a scene gets to build its picture: a fresh main window (shown, at the picture's size,
// logged out, showing its first screen) and helpers.
class SnapshotContext
{
public:
    PemoVadimorApp *window = nullptr;
    Navigator *navigator = nullptr;
    QSize size;          // the window size of this picture
    QString baseUrl;     // the in-process stand-in service (with demo data)
    QString demoEmail;
    QString demoPassword;

    // Logs the session in as the demo account (throws on failure).
    QCoro::Task<void> loginAsDemo();
    // Lets the event loop run for ms milliseconds (layouts, fades, loading).
    QCoro::Task<void> settle(int ms = 250);
    // Waits until condition holds (checked every 50 ms) or timeoutMs passed; answers whether it held.
    QCoro::Task<bool> waitUntil(std::function<bool()> condition, int timeoutMs = 8000);
    // Waits until no BusyIndicator of the window is visible (loading finished).
    QCoro::Task<bool> waitForLoading(int timeoutMs = 8000);
};

struct SnapshotScene
{
    QString name;
    std::function<QCoro::Task<void>(SnapshotContext &)> build;
};

// Every scene registered so far, in registration order.
QList<SnapshotScene> &snapshotScenes();

// Registers scenes from a file of scenes at program start:
//   static SnapshotRegistrar registrar{{ {u"login"_s, [](SnapshotContext &c) -> QCoro::Task<void> {...}} }};
// Every tools/scenes_*.cpp file is compiled into pemo-snapshots.
struct SnapshotRegistrar
{
    explicit SnapshotRegistrar(QList<SnapshotScene> scenes)
    {
        snapshotScenes().append(scenes);
    }
};
