#include <QtTest>

#include "XS.h"

class TestXS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void builds() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(TestXS)
#include "tst_xs.moc"
