#include <QtTest>

#include "MvCalculator.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

// The real galculator on an X server of the test's own (xvfb-run around the test): found by its
// process id, hidden, shown and closed only while it is our child.
class TestMvCalculator : public QObject
{
    Q_OBJECT

private:
    // Whether our calculator has a mapped window, as X sees it.
    static bool hasVisibleWindow(qint64 pid)
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(pid)});
        search.waitForFinished(5000);
        return !search.readAllStandardOutput().trimmed().isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server of its own (run under xvfb-run)");
        for (const char *tool : {"galculator", "xdotool"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    }

    void showHideClose()
    {
        MvCalculator calculator;
        // Nothing known yet: these must do nothing at all.
        calculator.show();
        calculator.hide();
        calculator.close();
        QVERIFY(!calculator.isRunning());

        QSignalSpy found(&calculator, &MvCalculator::windowFound);
        calculator.open();
        QVERIFY(calculator.isRunning());
        QVERIFY(found.wait(MvCalculator::CatchWindowMs + 1000));
        QVERIFY(calculator.windowId() != 0);
        const qint64 pid = calculator.processId();
        QVERIFY(hasVisibleWindow(pid));

        calculator.hide();
        QTRY_VERIFY_WITH_TIMEOUT(!hasVisibleWindow(pid), 5000);
        calculator.show();
        QTRY_VERIFY_WITH_TIMEOUT(hasVisibleWindow(pid), 5000);
        // Opening again while it runs shows the same calculator; no second one starts.
        calculator.open();
        QCOMPARE(calculator.processId(), pid);

        QSignalSpy finished(&calculator, &MvCalculator::finished);
        calculator.close();
        QVERIFY(finished.wait(MvCalculator::CloseGraceMs + 5000));
        QVERIFY(!calculator.isRunning());
        QCOMPARE(calculator.windowId(), quint64(0));
        // Gone: nothing to show any more.
        calculator.show();
        QVERIFY(!calculator.isRunning());
    }

    void destroyingEndsOurCalculator()
    {
        qint64 pid = 0;
        {
            MvCalculator calculator;
            calculator.open();
            QVERIFY(calculator.isRunning());
            pid = calculator.processId();
        }
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), 5000);
    }

    void noCalculatorInstalled()
    {
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "");
        MvCalculator calculator;
        QTest::ignoreMessage(QtInfoMsg, "[SKIP] no calculator: install galculator");
        calculator.open();
        qputenv("PATH", path);
        QVERIFY(!calculator.isRunning());
    }
};

QTEST_MAIN(TestMvCalculator)
#include "tst_mvcalculator.moc"
