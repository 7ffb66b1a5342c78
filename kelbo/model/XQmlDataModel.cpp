/*
 * Backs a QML list property with either the model's own list or a delegate set by a subclass.
 * data() puts the chosen delegate into the property, and the static callbacks take it out again
 * and forward each list operation to it. A property value obtained earlier keeps the delegate it
 * was made with.
 */
#include "XQmlDataModel.h"

#include <QtDebug>

#include <utility> // for exchange

XQmlDataModel::XQmlDataModel(QObject *parent) : QObject(parent) {}

XQmlDataModel::~XQmlDataModel() = default;

QQmlListProperty<QObject> XQmlDataModel::data()
{
    return QQmlListProperty<QObject>(this, listDelegate(), &appendData, &countData, &atData,
                                     &clearData);
}

XQmlListPropertyDelegate *XQmlDataModel::listDelegate() const
{
    return m_delegate ? m_delegate : const_cast<XQmlDataModel *>(this);
}

void XQmlDataModel::withDelegate(XQmlListPropertyDelegate *delegate)
{
    m_delegate = delegate;
}

void XQmlDataModel::classBegin() {}

void XQmlDataModel::componentComplete() {}

int XQmlDataModel::onQmlListCount() const
{
    return int(m_data.size());
}

QObject *XQmlDataModel::onQmlListAt(int index) const
{
    return index >= 0 && index < m_data.size() ? m_data.at(index) : nullptr;
}

bool XQmlDataModel::onQmlListAppend(QObject *object)
{
    if (!object)
        return false;
    // Declared objects live with the model; one destroyed early leaves the list with it.
    object->setParent(this);
    m_data.append(object);
    // Appending an object twice connects twice; the first call removes both entries, and the
    // second finds none and emits nothing.
    connect(object, &QObject::destroyed, this, [this](QObject *gone) {
        if (m_data.removeAll(gone) > 0)
            Q_EMIT dataChanged();
    });
    Q_EMIT dataChanged();
    return true;
}

void XQmlDataModel::onQmlListClear()
{
    if (m_data.isEmpty())
        return;
    // The list is emptied before the signal, so listeners see no elements. The objects remain
    // children of the model and are not deleted here.
    const QList<QObject *> old = std::exchange(m_data, {});
    for (QObject *object : old)
        disconnect(object, &QObject::destroyed, this, nullptr);
    Q_EMIT dataChanged();
}

void XQmlDataModel::appendData(QQmlListProperty<QObject> *property, QObject *object)
{
    // The void pointer must be cast back to exactly the type data() stored; with several base
    // classes, a QObject pointer to the same model may differ in address.
    auto *delegate = static_cast<XQmlListPropertyDelegate *>(property->data);
    if (!delegate->onQmlListAppend(object))
        qWarning() << "[FAIL] unable to add item to list property";
}

qsizetype XQmlDataModel::countData(QQmlListProperty<QObject> *property)
{
    return static_cast<XQmlListPropertyDelegate *>(property->data)->onQmlListCount();
}

QObject *XQmlDataModel::atData(QQmlListProperty<QObject> *property, qsizetype index)
{
    return static_cast<XQmlListPropertyDelegate *>(property->data)->onQmlListAt(int(index));
}

void XQmlDataModel::clearData(QQmlListProperty<QObject> *property)
{
    static_cast<XQmlListPropertyDelegate *>(property->data)->onQmlListClear();
}
