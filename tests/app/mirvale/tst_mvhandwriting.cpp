#include "MvHandwriting.h"
#include "MvImageModel.h"
#include "MvPolylineModel.h"

#include <memory>

#include <QFont>
#include <QPainterPath>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

// Handwriting to text with the recognisers installed on this machine: which strokes are taken
// and how, their colour and area, the stored choice of recogniser, and real recognition of
// printed letters through tesseract and of Chinese characters through zinnia.
class TestMvHandwriting : public QObject
{
    Q_OBJECT

private:
    std::vector<std::unique_ptr<QObject>> m_models;

    // A pen stroke through the page points, its box around them.
    MvPolylineModel *stroke(const QPolygonF &page, const QColor &color = Qt::black, qreal width = 3)
    {
        auto model = std::make_unique<MvPolylineModel>();
        model->setLineColor(color);
        model->setLineWidth(width);
        const QRectF box = page.boundingRect();
        model->setPosition(box.topLeft());
        model->setSize(box.size(), false);
        model->setPolygon(page.translated(-box.topLeft()));
        auto *raw = model.get();
        m_models.push_back(std::move(model));
        return raw;
    }

    // A tool set to the recogniser called `name`, activated.
    std::unique_ptr<MvHandwriting> toolFor(const QString &name)
    {
        auto tool = std::make_unique<MvHandwriting>();
        const int index = int(tool->availableRecognizers().indexOf(name));
        if (index < 0)
            return nullptr;
        tool->setRecognizerIndex(index);
        tool->activate();
        return tool;
    }

    QString read(const QString &recognizer, const QList<QObject *> &strokes)
    {
        auto tool = toolFor(recognizer);
        if (!tool)
            return QStringLiteral("<no recogniser %1>").arg(recognizer);
        tool->addStroke(strokes);
        const QString text = tool->recognize();
        tool->deactivate();
        return text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("handwritingRecognizer"));
    }

    void cleanup()
    {
        QSettings().remove(QStringLiteral("handwritingRecognizer"));
        m_models.clear();
    }

    // Latin scripts through tesseract, Chinese and Japanese through the tegaki models; the
    // default is one of them, and is what a fresh tool uses.
    void recognisersOfThisMachine()
    {
        MvHandwriting tool;
        const QStringList names = tool.availableRecognizers();
        QVERIFY2(names.contains(QStringLiteral("English (printed handwriting)")), qPrintable(names.join(", ")));
        QVERIFY2(names.contains(QStringLiteral("Japanese (handwriting)")), qPrintable(names.join(", ")));
        QVERIFY2(names.contains(QStringLiteral("Simplified Chinese (handwriting)")), qPrintable(names.join(", ")));
        QVERIFY(tool.isAvailable());
        QVERIFY(names.contains(tool.defaultRecognizer()));
        QCOMPARE(tool.recognizerIndex(), names.indexOf(tool.defaultRecognizer()));
    }

    // The stored choice selects the recogniser; a name no longer installed selects none, and
    // then nothing is taken or recognised.
    void storedChoice()
    {
        QSettings().setValue(QStringLiteral("handwritingRecognizer"), QStringLiteral("Japanese (handwriting)"));
        {
            MvHandwriting tool;
            QCOMPARE(tool.recognizerIndex(), tool.availableRecognizers().indexOf(QStringLiteral("Japanese (handwriting)")));
        }
        QSettings().setValue(QStringLiteral("handwritingRecognizer"), QStringLiteral("Klingon (handwriting)"));
        MvHandwriting tool;
        QCOMPARE(tool.recognizerIndex(), -1);
        tool.activate();
        tool.addStroke({stroke({{10, 10}, {90, 10}})});
        QVERIFY(tool.strokes().isEmpty());
        QCOMPARE(tool.selectedRect(), QRectF());
        QCOMPARE(tool.recognize(), QString());
    }

    // Page coordinates become whole pixels truncated toward zero.
    void coordinatesTruncated_data()
    {
        QTest::addColumn<qreal>("x");
        QTest::addColumn<int>("sent");
        QTest::newRow("10.9") << 10.9 << 10;
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("-1.7") << -1.7 << -1;
        QTest::newRow("7") << 7.0 << 7;
    }

    void coordinatesTruncated()
    {
        QFETCH(qreal, x);
        QFETCH(int, sent);
        auto tool = toolFor(QStringLiteral("English (printed handwriting)"));
        QVERIFY(tool);
        tool->addStroke({stroke({{x, 20.6}, {x + 100, 40}})});
        QCOMPARE(tool->strokes().size(), 1);
        QCOMPARE(tool->strokes().first().points.first(), QPoint(sent, 20));
        QCOMPARE(tool->strokes().first().width, 3.0);
    }

    // One colour among the strokes is the text's colour; any difference gives black.
    void strokeColor_data()
    {
        QTest::addColumn<QList<QColor>>("colors");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("one red") << QList<QColor>{Qt::red} << QColor(Qt::red);
        QTest::newRow("two blue") << QList<QColor>{Qt::blue, Qt::blue} << QColor(Qt::blue);
        QTest::newRow("red and blue") << QList<QColor>{Qt::red, Qt::blue} << QColor(Qt::black);
        QTest::newRow("red, blue, red") << QList<QColor>{Qt::red, Qt::blue, Qt::red} << QColor(Qt::black);
    }

    void strokeColor()
    {
        QFETCH(QList<QColor>, colors);
        QFETCH(QColor, expected);
        auto tool = toolFor(QStringLiteral("English (printed handwriting)"));
        QVERIFY(tool);
        QList<QObject *> strokes;
        for (int i = 0; i < colors.size(); ++i)
            strokes.append(stroke({{10.0 + 20 * i, 10}, {20.0 + 20 * i, 50}}, colors.at(i)));
        tool->addStroke(strokes);
        QCOMPARE(tool->strokeColor(), expected);
        QCOMPARE(tool->selectedRect(), QRectF(10, 10, 10 + 20 * (colors.size() - 1), 40));
    }

    // A selection without strokes gives no text, and its area is the selection's own, not the
    // one of the strokes recognised before; an empty selection keeps the area.
    void selectionWithoutStrokes()
    {
        auto tool = toolFor(QStringLiteral("English (printed handwriting)"));
        QVERIFY(tool);
        tool->addStroke({stroke({{10, 10}, {60, 30}})});
        QCOMPARE(tool->selectedRect(), QRectF(10, 10, 50, 20));
        tool->deactivate();

        MvImageModel image;
        image.setPosition(QPointF(300, 200));
        image.setSize(QSizeF(80, 40));
        tool->activate();
        tool->addStroke({&image});
        QVERIFY(tool->strokes().isEmpty());
        QCOMPARE(tool->selectedRect(), QRectF(300, 200, 80, 40));
        QCOMPARE(tool->recognize(), QString());
        tool->deactivate();

        tool->activate();
        tool->addStroke({});
        QCOMPARE(tool->selectedRect(), QRectF(300, 200, 80, 40));
        QCOMPARE(tool->recognize(), QString());
    }

    // Nothing is taken outside activate ... deactivate.
    void strokesOnlyWhileActive()
    {
        MvHandwriting tool;
        tool.addStroke({stroke({{10, 10}, {60, 30}})});
        QVERIFY(tool.strokes().isEmpty());
        QCOMPARE(tool.recognize(), QString());
    }

    // The outlines of printed capitals, drawn as pen strokes, read back as the word.
    void printedLettersRead()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(96);
        QPainterPath path;
        path.addText(QPointF(40, 200), font, QStringLiteral("HELLO"));
        QList<QObject *> strokes;
        for (const QPolygonF &outline : path.toSubpathPolygons())
            strokes.append(stroke(outline, Qt::darkBlue, 4));
        QCOMPARE(read(QStringLiteral("English (printed handwriting)"), strokes), QStringLiteral("HELLO"));
    }

    // Characters written stroke by stroke, each in its writing order, one after the other on a
    // line.
    void charactersRead_data()
    {
        QTest::addColumn<QString>("recognizer");
        QTest::addColumn<QList<QPolygonF>>("strokes");
        QTest::addColumn<QString>("text");
        const QPolygonF across{{100, 150}, {150, 150}, {200, 150}};
        const QPolygonF down{{150, 100}, {150, 150}, {150, 200}};
        const QPointF next(140, 0);
        QTest::newRow("ten, Japanese") << QStringLiteral("Japanese (handwriting)") << QList<QPolygonF>{across, down}
                                       << QStringLiteral("十");
        QTest::newRow("ten, Chinese") << QStringLiteral("Simplified Chinese (handwriting)")
                                      << QList<QPolygonF>{across, down} << QStringLiteral("十");
        QTest::newRow("ten twice") << QStringLiteral("Japanese (handwriting)")
                                   << QList<QPolygonF>{across, down, across.translated(next), down.translated(next)}
                                   << QStringLiteral("十十");
        QTest::newRow("two") << QStringLiteral("Simplified Chinese (handwriting)")
                             << QList<QPolygonF>{{{115, 120}, {185, 120}}, {{100, 185}, {200, 185}}}
                             << QStringLiteral("二");
    }

    void charactersRead()
    {
        QFETCH(QString, recognizer);
        QFETCH(QList<QPolygonF>, strokes);
        QFETCH(QString, text);
        QList<QObject *> models;
        for (const QPolygonF &points : strokes)
            models.append(stroke(points));
        QCOMPARE(read(recognizer, models), text);
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvHandwriting)
#include "tst_mvhandwriting.moc"
