// The polyline and polygon item views as the program's registry (MirvaleModule.qml) makes them:
// a view takes its model's stroke when applied, follows every later change of it, and writes
// its own state back when the canvas commits an edit made on the view.

#include "KelboPolygon.h"
#include "MvItemModel.h"
#include "MvModule.h"
#include "MvPathShape.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"
#include "MvPageModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace {

const QPolygonF kPoints{{2, 2}, {30, 12}, {52, 40}};

// A value for each mirrored property that differs from both the defaults and the other value.
QVariant sample(const char *name, int which)
{
    // Sample 0 is what make() gives the model, sample 1 is the later change. A newly mirrored
    // property needs an entry here, since an unlisted name gives an invalid variant.
    const QByteArray n(name);
    if (n == "lineColor")
        return which ? QColor(10, 200, 30) : QColor(200, 10, 30, 128);
    if (n == "lineWidth")
        return which ? 7.0 : 3.0;
    if (n == "lineCap")
        return which ? 16 : 32;
    if (n == "lineJoin")
        return which ? 64 : 128;
    if (n == "dashPattern")
        return QVariant::fromValue(which ? QList<qreal>{2, 1} : QList<qreal>{4, 2, 1, 2});
    if (n == "startTip" || n == "endTip")
        return which ? 3 : 1;
    if (n == "fillColor")
        return which ? QColor(0, 0, 255) : QColor(255, 255, 0, 100);
    return {};
}

// Compares a property read back with the sample it should hold, in the sample's terms.
bool sameValue(const QVariant &actual, const QVariant &expected)
{
    // The property may come back in another variant type than the sample, so the sample's type
    // decides how both are read.
    if (expected.typeId() == QMetaType::QColor)
        return actual.value<QColor>() == expected.value<QColor>();
    // Int and double samples are kept out of the list comparison and compared as numbers below, so
    // a width of 3 equals 3.0 whichever type holds it.
    if (expected.canConvert<QList<qreal>>() && expected.typeId() != QMetaType::Int
        && expected.typeId() != QMetaType::Double)
        return actual.value<QList<qreal>>() == expected.value<QList<qreal>>();
    return actual.toDouble() == expected.toDouble();
}

QPolygonF pointsOf(QObject *object)
{
    // Reads through the property system, so the same helper serves models and views. An object
    // without such a polygon gives an empty one.
    auto *polygon = object->property("points").value<KelboPolygon *>();
    return polygon ? polygon->polygon() : QPolygonF();
}

}  // namespace

class TestMvPathViews : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order: the root item with the views first, then the module,
    // and the engine that created the module last. Keep this order.
    QQmlEngine m_engine;
    std::unique_ptr<MvModule> m_module;
    QQuickItem m_root;

    // A model of `type` with the first sample of every mirrored property, and a view for it.
    std::pair<MvItemModel *, MvPathShape *> make(MvModuleItem::Type type, const QStringList &names)
    {
        // Properties the view is not meant to mirror can be passed in too; the model gets sample 0
        // for every name in the list.
        QVariantMap props;
        for (const QString &name : names)
            props.insert(name, sample(qPrintable(name), 0));
        MvItemModel *model = m_module->createItemModel(type, this, props);
        // Both tests check the pair with QVERIFY before use. A view that is not an MvPathShape
        // also comes back as null, through the cast below.
        if (!model)
            return {};
        // The points are not part of the property map: they are set on the polygon object the
        // model already owns.
        model->property("points").value<KelboPolygon *>()->setPolygon(kPoints);
        auto *view = qobject_cast<MvPathShape *>(m_module->createItemView(type, &m_root));
        return {model, view};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qml"));
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qml/Mirvale/MirvaleModule.qml")));
        m_module.reset(qobject_cast<MvModule *>(component.create()));
        // A failure in initTestCase() makes Qt Test skip the other functions, so they can use
        // m_module without checking it.
        QVERIFY2(m_module, qPrintable(component.errorString()));
    }

    void registryMakesScenesPagesAndPageViews()
    {
        // Each kind has an entry, under its own kind, so that any document opens.
        QList<MvModuleItem::Type> kinds;
        // The kinds come from the enum's meta data, not from a list kept here, so a kind added to
        // the enum without a registry entry fails this test. The comparison below includes the
        // order.
        const QMetaEnum types = QMetaEnum::fromType<MvModuleItem::Type>();
        for (int i = 0; i < types.keyCount(); ++i) {
            if (types.value(i) != MvModuleItem::TypeNone)
                kinds << MvModuleItem::Type(types.value(i));
        }
        QCOMPARE(m_module->items()->keys(), kinds);
        std::unique_ptr<MvSceneModel> scene(m_module->createSceneModel(nullptr));
        QVERIFY(scene);
        // The watermark default tells the two registry entries apart: off for a scene, on for a
        // page.
        QCOMPARE(scene->property("isWatermarkVisible"), QVariant(false));
        std::unique_ptr<MvPageModel> page(m_module->createPageModel(nullptr));
        QVERIFY(page);
        QCOMPARE(page->property("isWatermarkVisible"), QVariant(true));
        std::unique_ptr<QQuickItem> view(m_module->createPageView(&m_root));
        QVERIFY(view);
        QCOMPARE(view->metaObject()->className(), "MvPageView");
    }

    void viewMirrorsItsModel_data()
    {
        // A polygon is a closed outline, and its view does not take lineCap. Listing it as not
        // mirrored checks that the model's value stays out of the view.
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("mirrored");
        QTest::addColumn<QStringList>("notMirrored");
        QTest::addColumn<bool>("smooth");
        QTest::newRow("polyline")
            << int(MvModuleItem::TypePolyline)
            << QStringList{"lineColor", "lineWidth", "lineCap", "lineJoin", "dashPattern",
                           "startTip", "endTip"}
            << QStringList{} << true;
        QTest::newRow("polygon")
            << int(MvModuleItem::TypePolygon)
            << QStringList{"lineColor", "lineWidth", "lineJoin", "dashPattern", "fillColor"}
            << QStringList{"lineCap"} << false;
    }
    void viewMirrorsItsModel()
    {
        QFETCH(int, type);
        QFETCH(QStringList, mirrored);
        QFETCH(QStringList, notMirrored);
        QFETCH(bool, smooth);
        auto [model, view] = make(MvModuleItem::Type(type), mirrored + notMirrored);
        QVERIFY(model && view);
        // Checked before the model is bound, so the value comes from how the registry makes the
        // view and not from the model.
        QCOMPARE(view->autoSmoothDrawing(), smooth);

        model->bindView(view);
        const QPolygonF modelPoints = pointsOf(model);
        QCOMPARE(pointsOf(view), modelPoints);
        for (const QString &name : mirrored) {
            QVERIFY2(sameValue(view->property(qPrintable(name)), sample(qPrintable(name), 0)),
                     qPrintable(name));
        }
        // The view's own value is remembered and must differ from the model's first sample. If the
        // two were equal, a view that did copy the property would go unnoticed.
        QVariantMap unmirrored;
        for (const QString &name : notMirrored) {
            unmirrored.insert(name, view->property(qPrintable(name)));
            QVERIFY2(!sameValue(unmirrored.value(name), sample(qPrintable(name), 0)),
                     qPrintable(name));
        }

        // Later changes of the model reach the view one by one.
        for (const QString &name : mirrored + notMirrored)
            QVERIFY(model->setProperty(qPrintable(name), sample(qPrintable(name), 1)));
        for (const QString &name : mirrored) {
            QVERIFY2(sameValue(view->property(qPrintable(name)), sample(qPrintable(name), 1)),
                     qPrintable(name));
        }
        // The model has moved on to the second sample, yet the view still holds the value
        // remembered before.
        for (const QString &name : notMirrored)
            QCOMPARE(view->property(qPrintable(name)), unmirrored.value(name));
        // The points change inside the model's polygon, and the property itself is not set again.
        // The view must follow that kind of change as well.
        model->property("points").value<KelboPolygon *>()->setPolygon({{3, 3}, {40, 3}, {40, 30}});
        QCOMPARE(pointsOf(view), pointsOf(model));
    }

    void viewWritesItselfBackToTheModel_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("mirrored");
        QTest::newRow("polyline")
            << int(MvModuleItem::TypePolyline)
            << QStringList{"lineColor", "lineWidth", "lineCap", "lineJoin", "dashPattern",
                           "startTip", "endTip"};
        QTest::newRow("polygon")
            << int(MvModuleItem::TypePolygon)
            << QStringList{"lineColor", "lineWidth", "lineJoin", "dashPattern", "fillColor"};
    }
    void viewWritesItselfBackToTheModel()
    {
        QFETCH(int, type);
        QFETCH(QStringList, mirrored);
        auto [model, view] = make(MvModuleItem::Type(type), mirrored);
        QVERIFY(model && view);
        // The view starts with the model's first samples. A second sample found in the model at
        // the end can therefore only have come back from the view.
        model->applyToView(view);

        // What the pen does: new points in the view, and a changed style.
        view->setPosition(QPointF(100, 50));
        view->polygon()->setPolygon({{2, 2}, {20, 8}, {44, 2}});
        // The points span 2 to 44 by 2 to 8, so this box leaves 2 on each side of them.
        view->setSize(QSizeF(46, 10));
        for (const QString &name : mirrored)
            QVERIFY(view->setProperty(qPrintable(name), sample(qPrintable(name), 1)));
        // Taken before the commit, so the comparison below rests on what was drawn and not on
        // anything the commit might do to the view.
        const QPolygonF drawn = pointsOf(view);

        model->applyFromView(view);
        for (const QString &name : mirrored) {
            QVERIFY2(sameValue(model->property(qPrintable(name)), sample(qPrintable(name), 1)),
                     qPrintable(name));
        }
        QCOMPARE(model->position(), QPointF(100, 50));
        QCOMPARE(model->size(), QSizeF(46, 10));
        // A polygon model closes the outline it is given.
        const QPolygonF stored = pointsOf(model);
        QCOMPARE(stored.first(drawn.size()), drawn);
        // Three points are drawn: the polyline stores 3, the polygon 4. The line above compares
        // only the first three, so it holds for both.
        QCOMPARE(stored.size(), type == MvModuleItem::TypePolygon ? drawn.size() + 1 : drawn.size());
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvPathViews)
#include "tst_mvpathviews.moc"
