/*
 * Replaces the desktop's link opener with a shell script and reads back what the script wrote
 * down. The set-up writes the script, points the environment at it and builds a small QML object
 * around the link helper. The test then passes each link to that object and checks both its answer
 * and the script's record. The script runs in a process of its own, so the record is polled.
 */
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Links come from documents and room peers. Opened through the side toolbars' link helper on a
// real X display, only web addresses may reach the system's opener: an `xdg-open` of the test's
// own, first on PATH, records every address it is handed.
class LinkOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void onlyWebLinksReachTheOpener();

private:
    QStringList recorded() const;

    QTemporaryDir m_bin;
    QString m_record;
    QQmlEngine m_engine;
    // Declared after the engine, so it is destroyed before the engine its code runs in.
    std::unique_ptr<QObject> m_opener;
};

void LinkOpen::initTestCase()
{
    QVERIFY(m_bin.isValid());
    m_record = m_bin.filePath(QStringLiteral("opened.txt"));
    QFile script(m_bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Appends one address per line; recorded() splits on those line ends.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$LINK_RECORD\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The script inherits this variable and learns from it where to write.
    qputenv("LINK_RECORD", m_record.toLocal8Bit());
    qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    // No browser variable may take the opener's place.
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");

    m_engine.addImportPath(QStringLiteral("qrc:///qml"));
    QQmlComponent component(&m_engine);
    component.setData("import QtQml\n"
                      "import \"qrc:/qml/Mirvale/SideToolbars/MVLLinkRules.js\" as Links\n"
                      "QtObject { function open(url) { return Links.openWebLink(url, Qt.openUrlExternally) } }",
                      QUrl(QStringLiteral("qrc:/tst_linkopen/Opener.qml")));
    m_opener.reset(component.create());
    QVERIFY2(m_opener, qPrintable(component.errorString()));
}

QStringList LinkOpen::recorded() const
{
    // The file does not exist until the script first runs, which counts as nothing recorded.
    QFile file(m_record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void LinkOpen::onlyWebLinksReachTheOpener()
{
    const QList<std::pair<QString, bool>> links{
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("ftp://example.org/file"), false},
        {QStringLiteral("smb://server/share"), false},
        {QStringLiteral("https://example.org/a"), true},
        {QStringLiteral("example.org"), false},
        {QStringLiteral("http://example.org/b?c=1"), true},
    };
    for (const auto &[link, web] : links) {
        // Untyped QML functions take and return QVariant, so both sides of the call use it.
        QVariant handed;
        QVERIFY(QMetaObject::invokeMethod(m_opener.get(), "open", Q_RETURN_ARG(QVariant, handed),
                                          Q_ARG(QVariant, link)));
        QVERIFY2(handed.toBool() == web, qPrintable(link));
    }
    const QStringList expected{QStringLiteral("http://example.org/b?c=1"),
                               QStringLiteral("https://example.org/a")};
    QTRY_COMPARE(recorded().size(), expected.size());
    // Nothing else arrives late.
    QTest::qWait(300);
    // Two opener processes may finish in either order. Sorting puts "http:" before "https:",
    // because ':' precedes 's', as in the expected list.
    QStringList opened = recorded();
    opened.sort();
    QCOMPARE(opened, expected);
}

QTEST_MAIN(LinkOpen)
#include "tst_linkopen.moc"
