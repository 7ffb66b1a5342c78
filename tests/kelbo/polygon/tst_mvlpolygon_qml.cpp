/*
 * Compiles short QML snippets into objects and inspects the results from C++, either as
 * KelboPolygon or through the dynamic properties the snippet declares. Every test goes through
 * create(), which adds the imports and returns null on failure, so a test has to check the object
 * before using it. The snippets share one engine, which must outlive the objects because their
 * bindings run in it.
 */
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <QQmlComponent>
#include <QQmlEngine>

#include "KelboPolygon.h"

// A statically linked QML plugin is not pulled in by the import statement in a snippet; this
// reference links it so that "import Mirvale.Models" resolves.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

// The point list as QML sees it: creatable under its QML name, points readable and writable as
// a list of points, data accepting JavaScript arrays, edits signalled to bindings.
class TestMvlPolygonQml : public QObject
{
    Q_OBJECT

private:
    QQmlEngine m_engine;

    std::unique_ptr<QObject> create(const QByteArray &body)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Mirvale.Models\n" + body, QUrl());
        std::unique_ptr<QObject> object(component.create());
        // A syntax error or unknown type in the snippet leaves only a null object, so the reason
        // has to be printed here, before the component goes away.
        if (!object)
            qWarning() << component.errors();
        return object;
    }

private Q_SLOTS:
    void pointsWrittenFromQmlReachCpp_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QPolygonF>("expected");
        const QPolygonF triangle({{0, 0}, {10, 0}, {10, 5}});
        QTest::newRow("points as Qt.point list")
            << QByteArray("MVLPolygon { points: [Qt.point(0,0), Qt.point(10,0), Qt.point(10,5)] }")
            << triangle;
        QTest::newRow("data as objects")
            << QByteArray("MVLPolygon { data: [{x: 0, y: 0}, {x: 10, y: 0}, {x: 10, y: 5}] }")
            << triangle;
        QTest::newRow("data as pairs")
            << QByteArray("MVLPolygon { data: [[0, 0], [10, 0], [10, 5]] }") << triangle;
        QTest::newRow("data as flat numbers")
            << QByteArray("MVLPolygon { data: [0, 0, 10, 0, 10, 5] }") << triangle;
        QTest::newRow("data as text") << QByteArray("MVLPolygon { data: \"0,0 10,0 10,5\" }")
                                      << triangle;
        // makeClosed() repeats the first point, so three appends give four points.
        QTest::newRow("invokables")
            << QByteArray("MVLPolygon { Component.onCompleted: { append(Qt.point(0,0));"
                          " append(Qt.point(10,0)); append(Qt.point(10,5)); makeClosed() } }")
            << QPolygonF({{0, 0}, {10, 0}, {10, 5}, {0, 0}});
    }

    void pointsWrittenFromQmlReachCpp()
    {
        QFETCH(QByteArray, body);
        QFETCH(QPolygonF, expected);
        // Component.onCompleted has already run when create() returns, so the row that appends
        // points needs no event loop.
        auto object = create(body);
        auto *polygon = qobject_cast<KelboPolygon *>(object.get());
        QVERIFY(polygon);
        QCOMPARE(polygon->polygon(), expected);
    }

    void bindingsFollowEdits()
    {
        auto object = create("MVLPolygon { property int seen: count;"
                             " property real right: boundingRect.right }");
        auto *polygon = qobject_cast<KelboPolygon *>(object.get());
        QVERIFY(polygon);
        polygon->setPolygon(QPolygonF({{0, 0}, {40, 2}}));
        QCOMPARE(object->property("seen").toInt(), 2);
        QCOMPARE(object->property("right").toReal(), 40.0);
        // Halving x moves the right edge from 40 to 20; the y factor of 1 changes nothing.
        polygon->scale(0.5, 1);
        QCOMPARE(object->property("right").toReal(), 20.0);
    }

    void hitTestsAreCallable()
    {
        // The slanted side is x + y = 10: (2, 2) sums to 4 and is inside, (9, 9) sums to 18 and is
        // outside though within the bounding box, and the rectangle's corner (4, 4) sums to 8, so
        // the two overlap.
        auto object = create("MVLPolygon { points: [Qt.point(0,0), Qt.point(10,0), Qt.point(0,10)];"
                             " property bool inside: containsPoint(Qt.point(2, 2));"
                             " property bool outside: containsPoint(Qt.point(9, 9));"
                             " property bool meets: intersectsRect(Qt.rect(4, 4, 10, 10)) }");
        QVERIFY(object);
        QCOMPARE(object->property("inside").toBool(), true);
        QCOMPARE(object->property("outside").toBool(), false);
        QCOMPARE(object->property("meets").toBool(), true);
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvlPolygonQml)
#include "tst_mvlpolygon_qml.moc"
