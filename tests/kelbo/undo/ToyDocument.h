#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cmath>

#include "XTransaction.h"
#include "XTransactionHost.h"
#include "XTransactionStub.h"

// A document: the host at the end of the chain, with the QML face a scene has.
class ToyDocument : public QObject, public XTransactionHost
{
    Q_OBJECT
    Q_PROPERTY(XCommandStack *commandStack READ commandStack WRITE setCommandStack)

public:
    explicit ToyDocument(QObject *parent = nullptr) : QObject(parent), XTransactionHost(this) {}

    Q_INVOKABLE XTransaction *createTransaction(const QString &title)
    {
        return XTransactionHost::createTransaction(title);
    }
};

// An item with an undoable value and a derived content (a list of whole numbers scaled with the
// size, rounded, so re-deriving alone cannot restore it) that records its exact values after the
// fact, the way point lists do.
class ToyItem : public QObject, public XTransactionStub
{
    Q_OBJECT
    Q_PROPERTY(double x READ x WRITE setX NOTIFY xChanged)

public:
    explicit ToyItem(XTransactionStub *parentStub = nullptr, QObject *parent = nullptr)
        : QObject(parent), XTransactionStub(this)
    {
        setTransactionStub(parentStub);
    }

    double x() const { return m_x; }
    void setX(double value)
    {
        if (value == m_x)
            return;
        const double old = m_x;
        trackChange(QStringLiteral("x"), [this, old] { applyX(old); },
                    [this, value] { applyX(value); });
    }

    double size() const { return m_size; }
    QList<int> points() const { return m_points; }
    void setPoints(const QList<int> &points) { m_points = points; }

    void setSize(double value)
    {
        if (value == m_size)
            return;
        const double old = m_size;
        trackChange(QStringLiteral("size"), [this, old] { applySize(old); },
                    [this, value] { applySize(value); });
    }

    int xChanges = 0;

Q_SIGNALS:
    void xChanged();

private:
    void applyX(double value)
    {
        m_x = value;
        ++xChanges;
        Q_EMIT xChanged();
    }

    // Rescales the content in place, then records the exact old and new content.
    void applySize(double value)
    {
        const QList<int> before = m_points;
        for (int &p : m_points)
            p = int(std::lround(p * value / m_size));
        m_size = value;
        const QList<int> after = m_points;
        trackUndo(QStringLiteral("points"), [this, before] { m_points = before; });
        trackDone(QStringLiteral("points"), [this, after] { m_points = after; });
    }

    double m_x = 0;
    double m_size = 10;
    QList<int> m_points;
};
