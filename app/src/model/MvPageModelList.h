/*
 * Gives QML a typed page list by forwarding to a template base. The concrete class is needed
 * because moc does not support Q_OBJECT in class templates, so properties, signals and invokables
 * have to be declared here. Editing calls pass down to the base; the protected hooks override the
 * base's and emit the signals that refresh QML bindings and that the scene listens to.
 */
#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QtQml/qqmlregistration.h>

#include "MvPageModel.h"
#include "XTransactionalListModel.h"

// The list of a scene's pages, owned by its scene. Every edit, from QML or C++, goes through the transactional
// operations, so it is recorded while the document has an open transaction.
class MvPageModelList : public XTransactionalListModel<MvPageModel>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("internal class")
    Q_CLASSINFO("DefaultProperty", "contentData")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QList<MvPageModel *> model READ model NOTIFY modelDataChanged)
    Q_PROPERTY(QQmlListProperty<MvPageModel> contentData READ contentData NOTIFY modelDataChanged)

    using Base = XTransactionalListModel<MvPageModel>;

public:
    explicit MvPageModelList(QObject *parent = nullptr);

    using Base::append;

    Q_INVOKABLE MvPageModel *get(int index) const { return Base::get(index); }
    Q_INVOKABLE MvPageModel *at(int index) const { return Base::at(index); }
    // C++ takes a default argument from the static type of the call, so this null applies to calls
    // made through MvPageModelList.
    Q_INVOKABLE MvPageModel *takeAt(int index, QObject *p = nullptr) override
    {
        return Base::takeAt(index, p);
    }
    Q_INVOKABLE MvPageModel *takeOne(MvPageModel *item, QObject *p = nullptr) override
    {
        return Base::takeOne(item, p);
    }
    Q_INVOKABLE void set(int index, MvPageModel *item) { replace(index, item); }
    Q_INVOKABLE bool contains(MvPageModel *item) const { return Base::contains(item); }
    Q_INVOKABLE int indexOf(MvPageModel *item, int from = 0) const { return Base::indexOf(item, from); }
    Q_INVOKABLE int lastIndexOf(MvPageModel *item, int from = -1) const
    {
        return Base::lastIndexOf(item, from);
    }
    Q_INVOKABLE QList<MvPageModel *> mid(int index, int length = -1) const
    {
        return Base::mid(index, length);
    }
    // The Base:: qualifier switches off virtual dispatch; without it this override would call
    // itself endlessly. The same holds for the overrides below.
    Q_INVOKABLE void append(MvPageModel *item) override { Base::append(item); }
    Q_INVOKABLE void insert(int index, MvPageModel *item) override { Base::insert(index, item); }
    Q_INVOKABLE bool removeAt(int index) override { return Base::removeAt(index); }
    Q_INVOKABLE bool removeOne(MvPageModel *item) override { return Base::removeOne(item); }
    Q_INVOKABLE void move(int from, int to) override { Base::move(from, to); }
    Q_INVOKABLE void clear() override { Base::clear(); }
    Q_INVOKABLE MvPageModel *findObject(const QString &name) const { return Base::findObject(name); }
    Q_INVOKABLE void forEach(const QJSValue &callback) { Base::forEach(callback); }

Q_SIGNALS:
    void countChanged();
    void modelDataChanged();
    // MvSceneModel sets a page's scene on this signal and clears it on itemRemoved, so both must
    // be emitted for the pointer to match membership.
    void itemInserted(MvPageModel *item);
    void itemRemoved(MvPageModel *item);

protected:
    void onModelDataChanged() override;
    void onCountChanged() override;
    void onItemAdded(MvPageModel *item) override;
    void onItemRemoved(MvPageModel *item) override;
};
