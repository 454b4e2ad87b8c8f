#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Starts the real program offscreen, as a user would, and expects it to paint its first screen
// and leave with status 0.
class AppSmokeTest : public QObject
{
    Q_OBJECT

private:
    static void runSmoke(const QString &dataDir, int &exitCode, QByteArray &errors)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"PEMO_DATA_DIR"_s, dataDir);
        env.remove(u"PEMO_API_URL"_s);
        process.setProcessEnvironment(env);
        process.start(QString::fromUtf8(PEMO_APP_BINARY), {u"--smoke"_s});
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
        QVERIFY2(process.waitForFinished(60000), "the program did not leave after painting its first screen");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        exitCode = process.exitCode();
        errors = process.readAllStandardError();
    }

private Q_SLOTS:
    void startsAndPaintsTheFirstScreen()
    {
        QTemporaryDir dir;
        int exitCode = -1;
        QByteArray errors;
        runSmoke(dir.path(), exitCode, errors);
        QCOMPARE(exitCode, 0);
        QVERIFY2(!errors.contains("No se pudo registrar"), errors.constData());
    }

    // A data folder that cannot be created makes two registrations fail; each is reported on
    // one line and the program still starts.
    void failedServicesDoNotStopStartUp()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(u"not-a-folder"_s);
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        int exitCode = -1;
        QByteArray errors;
        runSmoke(blocker + u"/data"_s, exitCode, errors);
        QCOMPARE(exitCode, 0);
        QVERIFY2(errors.contains("carpetas de la aplicación"), errors.constData());
        QVERIFY2(errors.contains("preferencias"), errors.constData());
    }
};

QTEST_GUILESS_MAIN(AppSmokeTest)
#include "app_smoke_test.moc"
