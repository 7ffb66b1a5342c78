/*
 * Tests how a table keeps its row and column nodes in step with its size, and what it records for
 * undo. Each test starts from the same kind of table, filled outside a transaction, and then makes
 * its own edit. Resizing scales the nodes unless stretching is switched off, while undo must
 * return the stored nodes themselves. The minimum cell width stays out of both undo and copies.
 */
#include <QSignalSpy>
#include <QtTest>

#include <limits>

#include "MvTableModel.h"
#include "ShapeFixture.h"

namespace {

// A table filled the way the canvas inserts one: every cell at its minimum size.
MvTableModel *insertTable(ShapeScene &f, int rows, int columns, double minRowHeight,
                          double minCellWidth)
{
    auto *table = f.add(new MvTableModel);
    // Nodes are running totals, not single sizes: three columns of 100 give 100, 200 and 300, and
    // the last one is the table's width. rows and columns must be at least 1, because last() needs
    // a list that is not empty.
    QList<qreal> columnNodes, rowNodes;
    for (int i = 0; i < columns; ++i)
        columnNodes.append((i + 1) * minCellWidth);
    for (int i = 0; i < rows; ++i)
        rowNodes.append((i + 1) * minRowHeight);
    table->setColumnNodes(columnNodes);
    table->setWidth(columnNodes.last());
    table->setMinCellWidth(minCellWidth);
    table->setRowNodes(rowNodes);
    table->setHeight(rowNodes.last());
    // One minimum for each row, and below one text for each cell, so 2 rows and 3 columns give 6
    // texts.
    table->setMinRowHeights(QList<qreal>(rows, minRowHeight));
    table->setContentTexts(QStringList(rows * columns, QString()));
    table->setLineJoin(MvShapeModel::LineJoinMiter);
    return table;
}

} // namespace

class TestMvTableModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insertedTable();
    void resize_data();
    void resize();
    void equalNodesRecordNothing();
    void minCellWidthNotUndone();
    void applyToModelLeavesMinimums();
    void nonFiniteNodesRefused();
};

void TestMvTableModel::insertedTable()
{
    ShapeScene f;
    // Filling in the size from the invalid (-1, -1) never scales the nodes just written.
    MvTableModel *table = insertTable(f, 2, 3, 40, 100);
    QCOMPARE(table->columnNodes(), (QList<qreal>{100, 200, 300}));
    QCOMPARE(table->rowNodes(), (QList<qreal>{40, 80}));
    QCOMPARE(table->size(), QSizeF(300, 80));
    QCOMPARE(table->minRowHeights(), (QList<qreal>{40, 40}));
    QCOMPARE(table->contentTexts().size(), 6);
}

void TestMvTableModel::resize_data()
{
    QTest::addColumn<QSizeF>("from");
    QTest::addColumn<QSizeF>("to");
    QTest::addColumn<bool>("stretchable");
    QTest::addColumn<QList<qreal>>("columns");
    QTest::addColumn<QList<qreal>>("rows");

    QTest::newRow("wider") << QSizeF(300, 80) << QSizeF(600, 80) << true
                           << QList<qreal>{200, 400, 600} << QList<qreal>{40, 80};
    // Each node is multiplied by new size over old size. For the columns that is 313.7 / 300,
    // about 1.0457, so 100 becomes about 104.57; for the rows 91.3 / 80 = 1.14125 turns 40 into
    // 45.65.
    QTest::newRow("odd factors") << QSizeF(300, 80) << QSizeF(313.7, 91.3) << true
                                 << QList<qreal>{100 * (313.7 / 300), 200 * (313.7 / 300), 300 * (313.7 / 300)}
                                 << QList<qreal>{40 * (91.3 / 80), 80 * (91.3 / 80)};
    // A room update writes the nodes it carries with stretching off; the size must not scale
    // them a second time.
    QTest::newRow("not stretchable") << QSizeF(300, 80) << QSizeF(600, 160) << false
                                     << QList<qreal>{100, 200, 300} << QList<qreal>{40, 80};
    // From no width at all the ratios are lost: the columns share the new width evenly.
    QTest::newRow("from zero width") << QSizeF(0, 80) << QSizeF(600, 80) << true
                                     << QList<qreal>{200, 400, 600} << QList<qreal>{40, 80};
    // The same for rows: 90 shared by two gives 45 each, with nodes at 45 and 90. The columns keep
    // their nodes, as the width stays at 300.
    QTest::newRow("from zero height") << QSizeF(300, 0) << QSizeF(300, 90) << true
                                      << QList<qreal>{100, 200, 300} << QList<qreal>{45, 90};
}

void TestMvTableModel::resize()
{
    QFETCH(QSizeF, from);
    QFETCH(QSizeF, to);
    QFETCH(bool, stretchable);
    QFETCH(QList<qreal>, columns);
    QFETCH(QList<qreal>, rows);

    ShapeScene f;
    MvTableModel *table = insertTable(f, 2, 3, 40, 100);
    table->setSize(from, false);
    table->setIsContentStretchable(stretchable);
    // Read after the starting size is set, so undo is compared with the nodes the table really had
    // just before the edit.
    const QList<qreal> columnsBefore = table->columnNodes();
    const QList<qreal> rowsBefore = table->rowNodes();

    f.inTransaction([&] { table->setSize(to); });
    QCOMPARE(table->columnNodes(), columns);
    QCOMPARE(table->rowNodes(), rows);

    // Undo brings back the very nodes, not nodes scaled back.
    f.stack.undo();
    QCOMPARE(table->size(), from);
    QCOMPARE(table->columnNodes(), columnsBefore);
    QCOMPARE(table->rowNodes(), rowsBefore);
    // Redo must give the stretched nodes again and not scale them a second time.
    f.stack.redo();
    QCOMPARE(table->columnNodes(), columns);
    QCOMPARE(table->rowNodes(), rows);
}

void TestMvTableModel::equalNodesRecordNothing()
{
    ShapeScene f;
    MvTableModel *table = insertTable(f, 2, 3, 40, 100);
    QSignalSpy changed(table, &MvTableModel::columnNodesChanged);
    const quint32 revision = table->revision();
    // The list holds the very values the table has, so the setter must stay silent even inside a
    // transaction.
    f.inTransaction([&] { table->setColumnNodes({100, 200, 300}); });
    QCOMPARE(changed.count(), 0);
    QCOMPARE(table->revision(), revision);
}

void TestMvTableModel::minCellWidthNotUndone()
{
    ShapeScene f;
    MvTableModel *table = insertTable(f, 2, 3, 40, 100);
    const quint32 revision = table->revision();
    // Both edits share one transaction, yet only one is recorded: undo brings back the 6 empty
    // texts and leaves the minimum width at 60.
    f.inTransaction([&] {
        table->setMinCellWidth(60);
        table->setContentTexts({"a"});
    });
    QCOMPARE(table->revision() - revision, 1u); // the texts only
    f.stack.undo();
    QCOMPARE(table->minCellWidth(), 60.0);
    QCOMPARE(table->contentTexts().size(), 6);
}

void TestMvTableModel::applyToModelLeavesMinimums()
{
    ShapeScene f;
    MvTableModel *source = insertTable(f, 2, 3, 40, 100);
    source->setContentTexts({"a", "b", "c", "d", "e", "f"});
    MvTableModel target;
    // Chosen to differ from the source's 100 and 40, so finding 10 and 5 afterwards proves that
    // the copy left them alone.
    target.setMinCellWidth(10);
    target.setMinRowHeights({5});
    QVERIFY(source->applyToModel(&target));
    // The copy also takes over the size, and doing so must not stretch the nodes it has just
    // copied.
    QCOMPARE(target.columnNodes(), source->columnNodes());
    QCOMPARE(target.rowNodes(), source->rowNodes());
    QCOMPARE(target.contentTexts(), source->contentTexts());
    QCOMPARE(target.size(), source->size());
    QCOMPARE(target.minCellWidth(), 10.0);
    QCOMPARE(target.minRowHeights(), (QList<qreal>{5}));
}

void TestMvTableModel::nonFiniteNodesRefused()
{
    ShapeScene f;
    MvTableModel *table = insertTable(f, 2, 3, 40, 100);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] non-finite value ignored for columnNodes"));
    // One infinite entry refuses the whole list; the finite 100 and 300 beside it are not taken
    // either, and the old nodes stay.
    table->setColumnNodes({100, std::numeric_limits<qreal>::infinity(), 300});
    QCOMPARE(table->columnNodes(), (QList<qreal>{100, 200, 300}));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvTableModel)
#include "tst_mvtablemodel.moc"

#include <QtQml/qqmlextensionplugin.h>

// The registry of the fixtures is declared in QML with the model classes.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
