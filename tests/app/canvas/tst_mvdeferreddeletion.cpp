/*
 * Checks that objects handed to MvDeferredDeletion::post() stay alive until deferred deletions are
 * delivered, and are then gone, whatever happened to them in between. The main test is driven by a
 * table of short strings that name the objects, so a row's outcome can be read off the names left
 * in the parent. QPointers watch the objects, and sendPostedEvents() for DeferredDelete takes the
 * place of the loop's turn. Two further tests cover a nested event loop and an owner that dies
 * first.
 */
#include "MvDeferredDeletion.h"

#include <QEventLoop>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {

// The names of the parent's children, in order ("a c").
QString childNames(const QObject &parent)
{
    QStringList names;
    for (const QObject *child : parent.children())
        names << child->objectName();
    return names.join(QLatin1Char(' '));
}

// With a null parent the object belongs to the caller, as y does below.
QObject *named(const QString &name, QObject *parent)
{
    auto *object = new QObject(parent);
    object->setObjectName(name);
    return object;
}

} // namespace

class TestMvDeferredDeletion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deletesAtTheNextTurn_data();
    void deletesAtTheNextTurn();
    void waitsForTheLoopItWasPostedIn();
    void outlivesItsOwner();
};

void TestMvDeferredDeletion::deletesAtTheNextTurn_data()
{
    QTest::addColumn<QString>("handed");     // "-" is a null; x has another parent, y none
    QTest::addColumn<QString>("meanwhile");  // "delete c", or "b deletes d" when b goes
    QTest::addColumn<QString>("remaining");  // the children of a b c d e after the turn

    QTest::newRow("from the back") << "d e" << "" << "a b c";
    QTest::newRow("scattered, out of order") << "e b d" << "" << "a c";
    QTest::newRow("every child") << "a b c d e" << "" << "";
    QTest::newRow("repeats and nulls") << "b - b" << "" << "a c d e";
    QTest::newRow("nothing live") << "-" << "" << "a b c d e";
    QTest::newRow("one deleted elsewhere meanwhile") << "b c" << "delete c" << "a d e";
    QTest::newRow("one takes a later one with it") << "b d" << "b deletes d" << "a c e";
    QTest::newRow("one takes an earlier one with it") << "b d" << "d deletes b" << "a c e";
    QTest::newRow("other parents and none") << "x b y" << "" << "a c d e";
}

void TestMvDeferredDeletion::deletesAtTheNextTurn()
{
    QFETCH(QString, handed);
    QFETCH(QString, meanwhile);
    QFETCH(QString, remaining);

    QObject parent;
    QObject otherParent;
    QMap<QString, QPointer<QObject>> objects;
    for (const char *name : {"a", "b", "c", "d", "e"})
        objects.insert(name, named(name, &parent));
    objects.insert("x", named("x", &otherParent));
    objects.insert("y", named("y", nullptr));
    QObject owner;

    QList<QPointer<QObject>> list;
    const QStringList names = handed.split(QLatin1Char(' '));
    // "-" is not a key of the map, so value() yields a null QPointer; a repeated name puts the
    // same object in twice.
    for (const QString &name : names)
        list << objects.value(name);
    MvDeferredDeletion::post(list, &owner);

    const QStringList words = meanwhile.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // value() gives an empty string past the end, so an empty meanwhile takes neither branch.
    if (words.value(0) == QLatin1String("delete")) {
        delete objects.value(words[1]).data();
    } else if (words.value(1) == QLatin1String("deletes")) {
        QObject *other = objects.value(words[2]);
        // With other as the context, the connection ends when other is destroyed. In "d deletes b"
        // the lambda therefore runs only if d goes first, and b is not deleted twice.
        connect(objects.value(words[0]), &QObject::destroyed, other, [other] { delete other; });
    }
    // Nothing goes before the event loop's turn.
    for (const QString &name : names) {
        const bool deletedMeanwhile =
            words.value(0) == QLatin1String("delete") && words.value(1) == name;
        if (name != QLatin1String("-") && !deletedMeanwhile)
            QVERIFY2(objects.value(name), qPrintable(name));
    }

    // Naming DeferredDelete delivers these events here, although no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(childNames(parent), remaining);
    const QStringList left = remaining.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The names left must match the live pointers, so an object merely taken out of its parent
    // would not pass.
    for (const char *name : {"a", "b", "c", "d", "e"})
        QCOMPARE(objects.value(name).isNull(), !left.contains(name));
    for (const char *name : {"x", "y"})
        QCOMPARE(objects.value(name).isNull(), names.contains(name));
    // y has no parent to free it; where post() has deleted it, the pointer is null and the delete
    // does nothing.
    delete objects.value("y").data();
}

void TestMvDeferredDeletion::waitsForTheLoopItWasPostedIn()
{
    // As with deleteLater(): an object handed over in an event handler may still be in use when
    // that handler runs a nested loop.
    QObject parent;
    QObject owner;
    const QPointer<QObject> object = named("a", &parent);
    // Recorded in the lambda and checked after outer.exec(), because a failing QVERIFY would
    // return from the lambda alone.
    bool aliveInNestedLoop = false;
    QEventLoop outer;
    QTimer::singleShot(0, &outer, [&] {
        MvDeferredDeletion::post({object}, &owner);
        QEventLoop nested;
        QTimer::singleShot(0, &nested, &QEventLoop::quit);
        nested.exec();
        aliveInNestedLoop = !object.isNull();
        outer.quit();
    });
    outer.exec();
    QVERIFY(aliveInNestedLoop);
    // The outer loop may return before it delivers the deletion, so it is flushed here before the
    // last check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(object.isNull());
}

void TestMvDeferredDeletion::outlivesItsOwner()
{
    QObject parent;
    const QPointer<QObject> a = named("a", &parent);
    const QPointer<QObject> b = named("b", &parent);
    // On the heap, so that it can be deleted between post() and the turn.
    auto *owner = new QObject;
    MvDeferredDeletion::post({a, b}, owner);
    delete owner;
    QVERIFY(a && b);  // not sooner than they would have gone
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!a && !b);
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvDeferredDeletion)
#include "tst_mvdeferreddeletion.moc"
