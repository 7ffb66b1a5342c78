/*
 * Makes the generic list template usable from QML for MvMember objects. moc cannot process a class
 * template, so this concrete subclass carries the properties, invokable wrappers and signals,
 * while the work is done in the base class. Changes come back through the protected hooks, which
 * emit the signals that the count, model and contentData properties name for notification. QML can
 * use a list it is handed but cannot create one.
 */
#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QtQml/qqmlregistration.h>

#include "MvMember.h"
#include "XQmlListModel.h"

// The members of a room, in the order the room client learnt of them. A member in the list is
// owned by C++ (the QML engine never deletes it) with the list as parent; a removed member is
// deleted later.
class MvMemberList : public XQmlListModel<MvMember>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("internal class")
    Q_CLASSINFO("DefaultProperty", "contentData")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QList<MvMember *> model READ model NOTIFY modelDataChanged)
    Q_PROPERTY(QQmlListProperty<MvMember> contentData READ contentData NOTIFY modelDataChanged)

    using Base = XQmlListModel<MvMember>;

public:
    explicit MvMemberList(QObject *parent = nullptr);

    using Base::append;

    Q_INVOKABLE MvMember *get(int index) const { return Base::get(index); }
    Q_INVOKABLE MvMember *at(int index) const { return Base::at(index); }
    // Overrides a virtual of the base, so a call through a base pointer also lands here; p is
    // handed on to the base unchanged.
    Q_INVOKABLE MvMember *takeAt(int index, QObject *p = nullptr) override
    {
        return Base::takeAt(index, p);
    }
    Q_INVOKABLE MvMember *takeOne(MvMember *item, QObject *p = nullptr) override
    {
        return Base::takeOne(item, p);
    }
    Q_INVOKABLE void set(int index, MvMember *item) { replace(index, item); }
    Q_INVOKABLE bool contains(MvMember *item) const { return Base::contains(item); }
    Q_INVOKABLE int indexOf(MvMember *item, int from = 0) const { return Base::indexOf(item, from); }
    Q_INVOKABLE int lastIndexOf(MvMember *item, int from = -1) const
    {
        return Base::lastIndexOf(item, from);
    }
    Q_INVOKABLE QList<MvMember *> mid(int index, int length = -1) const
    {
        return Base::mid(index, length);
    }
    // Declaring append here would hide the base's other overloads of that name; the using
    // declaration above keeps them callable on this class.
    Q_INVOKABLE void append(MvMember *item) override { Base::append(item); }
    Q_INVOKABLE void insert(int index, MvMember *item) override { Base::insert(index, item); }
    Q_INVOKABLE bool removeAt(int index) override { return Base::removeAt(index); }
    Q_INVOKABLE bool removeOne(MvMember *item) override { return Base::removeOne(item); }
    Q_INVOKABLE void move(int from, int to) override { Base::move(from, to); }
    Q_INVOKABLE void clear() override { Base::clear(); }
    Q_INVOKABLE MvMember *findObject(const QString &name) const { return Base::findObject(name); }
    Q_INVOKABLE void forEach(const QJSValue &callback) { Base::forEach(callback); }

Q_SIGNALS:
    void countChanged();
    // Notifies for both model and contentData, so one emission refreshes bindings to either.
    void modelDataChanged();
    void itemInserted(MvMember *item);
    void itemRemoved(MvMember *item);

protected:
    void onModelDataChanged() override;
    void onCountChanged() override;
    void onItemAdded(MvMember *item) override;
    void onItemRemoved(MvMember *item) override;
};
