#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MvCanvasView;
class MvItemModel;
class MvPageModel;

Q_MOC_INCLUDE("MvCanvasView.h")
Q_MOC_INCLUDE("MvItemModel.h")
Q_MOC_INCLUDE("MvPageModel.h")

// Where another room member is working: the rectangle, in canvas coordinates, that encloses the
// views of the items that member works on, on the mark's page. The room's coordinator keeps one
// mark per member and sets, in this order, the member id, its canvas, the page and the items;
// the editor draws each mark from `bound` and `memberId`.
//
// The mark owns none of what it points at. It follows the destruction of its page (the items
// are cleared, then the page), of each item (it leaves the list) and of the canvas (the canvas
// becomes null and the bound keeps its last value). The bound follows the items' geometry, the
// page's visible rectangle (zoom and pan) and new item lists. Main thread only.
class MvUserMark : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLUserMark)
    Q_PROPERTY(QString memberId READ memberId WRITE setMemberId NOTIFY memberIdChanged)
    Q_PROPERTY(MvPageModel *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(MvCanvasView *canvas READ canvas NOTIFY canvasChanged)
    Q_PROPERTY(QList<MvItemModel *> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QRectF bound READ bound NOTIFY boundChanged)

public:
    explicit MvUserMark(QObject *parent = nullptr);
    ~MvUserMark() override;

    QString memberId() const { return m_memberId; }
    void setMemberId(const QString &memberId);

    MvPageModel *page() const { return m_page; }
    void setPage(MvPageModel *page);

    // The bound is not recomputed here: it changes with the next recomputation.
    MvCanvasView *canvas() const { return m_canvas; }
    void setCanvas(MvCanvasView *canvas);

    QList<MvItemModel *> items() const { return m_items; }
    void setItems(const QList<MvItemModel *> &items);

    QRectF bound() const { return m_bound; }
    void setBound(const QRectF &bound);

    // Unites the views of the items on the mark's page, mapped into the canvas; the null
    // rectangle when none contributes. Nothing without a canvas.
    Q_INVOKABLE void updateBound();

Q_SIGNALS:
    void memberIdChanged();
    void pageChanged();
    void canvasChanged();
    void itemsChanged();
    void boundChanged();

private:
    void onPageDestroyed();
    void onItemDestroyed(QObject *item);
    void onCanvasDestroyed();
    void disconnectItems();

    QString m_memberId;
    MvPageModel *m_page = nullptr;
    MvCanvasView *m_canvas = nullptr;
    QList<MvItemModel *> m_items;
    // The same items as QObject pointers, taken while they were alive, so that a dying item is
    // found without converting its pointer.
    QList<QObject *> m_itemObjects;
    QRectF m_bound;
    QList<QMetaObject::Connection> m_pageConnections;
    QList<QMetaObject::Connection> m_itemConnections;
    QMetaObject::Connection m_canvasConnection;
};
