#pragma once

#include <QJSValue>
#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QtQml/qqmlregistration.h>

#include "MvModuleItem.h"
#include "XQmlMapModel.h"

// The registry's entries by item kind: at most one entry per kind, also readable as a list in
// ascending kind order whatever the order of declaration. Entries taken in are owned by the map
// (C++ ownership, the map as parent); replaced, removed and cleared ones are deleted later.
class MvModuleItemMap : public XQmlMapModel<MvModuleItem::Type, MvModuleItem>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("internal class")
    Q_CLASSINFO("DefaultProperty", "contentData")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QList<MvModuleItem *> model READ model NOTIFY modelDataChanged)
    Q_PROPERTY(QQmlListProperty<MvModuleItem> contentData READ contentData NOTIFY modelDataChanged)

    using Base = XQmlMapModel<MvModuleItem::Type, MvModuleItem>;

public:
    using Key = MvModuleItem::Type;

    explicit MvModuleItemMap(QObject *parent = nullptr);

    Q_INVOKABLE QList<MvModuleItem::Type> keys() const { return Base::keys(); }
    Q_INVOKABLE bool contains(MvModuleItem::Type key) const { return Base::contains(key); }
    Q_INVOKABLE MvModuleItem *get(MvModuleItem::Type key) const { return Base::get(key); }
    Q_INVOKABLE MvModuleItem *value(MvModuleItem::Type key) const { return Base::value(key); }
    Q_INVOKABLE MvModuleItem *findObject(const QString &name) const { return Base::findObject(name); }
    Q_INVOKABLE MvModuleItem *at(int index) const { return Base::at(index); }
    Q_INVOKABLE int indexOf(MvModuleItem *item, int from = 0) const
    {
        return Base::indexOf(item, from);
    }
    Q_INVOKABLE int lastIndexOf(MvModuleItem *item, int from = -1) const
    {
        return Base::lastIndexOf(item, from);
    }
    Q_INVOKABLE void forEach(const QJSValue &callback) { Base::forEach(callback); }

    Q_INVOKABLE MvModuleItem *take(MvModuleItem::Type key, QObject *parent = nullptr) override
    {
        return Base::take(key, parent);
    }
    Q_INVOKABLE void insert(MvModuleItem::Type key, MvModuleItem *item) override
    {
        Base::insert(key, item);
    }
    // Files the entry under its kind; an entry QML is still setting up is filed once complete.
    Q_INVOKABLE void insert(MvModuleItem *item) override;
    Q_INVOKABLE bool remove(MvModuleItem::Type key) override { return Base::remove(key); }
    Q_INVOKABLE void clear() override { Base::clear(); }
    Q_INVOKABLE void updateKeys() override { Base::updateKeys(); }

Q_SIGNALS:
    void countChanged();
    void modelDataChanged();
    void itemInserted(MvModuleItem *item);
    void itemRemoved(MvModuleItem *item);

protected:
    void onModelDataChanged() override { Q_EMIT modelDataChanged(); }
    void onCountChanged() override { Q_EMIT countChanged(); }
    void onItemInserted(MvModuleItem *item) override { Q_EMIT itemInserted(item); }
    void onItemRemoved(MvModuleItem *item) override { Q_EMIT itemRemoved(item); }

private:
    void filePending();

    // Entries QML added but has not completed yet, in declaration order.
    QList<QPointer<MvModuleItem>> m_pending;
};
