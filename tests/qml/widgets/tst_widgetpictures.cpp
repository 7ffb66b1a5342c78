#include "AppWindow.h"
#include "QmlWarnings.h"
#include "ReferencePicture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The classroom widgets' cards in the program's real window on a virtual X server, opened as the
// toolbox opens them, cut from the window and compared with reviewed pictures: the slices, their
// colours and fitted texts in the "Roboto" font, the pointer and play button; the team cards with
// their names, scores and crowns.
class WidgetPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void cardsLookAsReviewed_data();
    void cardsLookAsReviewed();

private:
    QVariant eval(const QString &script) const { return m_app->eval(script); }

    QTemporaryDir m_home;
    std::unique_ptr<AppWindow> m_app;
    ReferencePicture m_references{QStringLiteral(PICTURES_REFERENCE_DIR), QStringLiteral(PICTURES_OUTPUT_DIR)};
};

void WidgetPictures::initTestCase()
{
    QVERIFY(m_home.isValid());
    QmlWarnings::instance().install();
    m_app = std::make_unique<AppWindow>(m_home.path());
    QVERIFY2(m_app->open(QSize(1920, 1080)), qPrintable(m_app->errorString()));
}

void WidgetPictures::cleanupTestCase()
{
    m_app.reset();
}

void WidgetPictures::cleanup()
{
    eval(QStringLiteral("interactiveViews.closeAllTools()"));
}

void WidgetPictures::cardsLookAsReviewed_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("card");
    QTest::newRow("spinner-english")
        << QStringLiteral("interactiveViews.openSpinnerWheel(); interactiveViews.spinnerWheel.selectTemplate(1)")
        << QStringLiteral("spinnerWheel");
    QTest::newRow("scoreboard-five-teams")
        << QStringLiteral("interactiveViews.openScoreBoard(); const b = interactiveViews.scoreboard;"
                          "b.selectedGroupNumber = 5; b.start(); [3, 1, 3, 0, 12].forEach((s, i) => b.setScore(i, s))")
        << QStringLiteral("scoreboard");
}

void WidgetPictures::cardsLookAsReviewed()
{
    QFETCH(QString, script);
    QFETCH(QString, card);
    eval(script);
    auto *item = qobject_cast<QQuickItem *>(eval(QStringLiteral("interactiveViews.") + card).value<QObject *>());
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->width() > 0);
    // The pointer rests away from the card, for no tooltip or hover to show.
    QTest::mouseMove(m_app->window(), QPoint(20, 1060));
    QTest::qWait(800);
    const QRect area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect()
                           .adjusted(-4, -4, 4, 4).intersected(QRect(QPoint(0, 0), m_app->window()->size()));
    const QImage picture = m_app->grab().copy(area);
    const double share = m_references.differingShare(picture, QString::fromLatin1(QTest::currentDataTag()), 24, 0.01);
    QVERIFY2(share <= 0.01, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
}

QTEST_MAIN(WidgetPictures)
#include "tst_widgetpictures.moc"
