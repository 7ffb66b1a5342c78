#pragma once

#include <QQmlListProperty>
#include <QtDebug>

#include "XQmlListPropertyDelegate.h"

// Turns an XQmlListPropertyDelegate into a QQmlListProperty<T>, so that elements declared in QML
// inside the holder are appended to its list. Replace and remove-last are Qt's generic forms
// built from count, at, clear and append.
template <typename T>
class XQmlListProperty
{
public:
    XQmlListProperty() = delete;

    // `object` is the holder QML sees; the delegate must live as long as it.
    static QQmlListProperty<T> make(QObject *object, XQmlListPropertyDelegate *delegate)
    {
        return QQmlListProperty<T>(object, delegate, &append, &count, &at, &clear);
    }

private:
    static XQmlListPropertyDelegate *delegateOf(QQmlListProperty<T> *property)
    {
        return static_cast<XQmlListPropertyDelegate *>(property->data);
    }

    static void append(QQmlListProperty<T> *property, T *object)
    {
        if (!delegateOf(property)->onQmlListAppend(object))
            qWarning() << "[FAIL] unable to add item to list property";
    }

    static qsizetype count(QQmlListProperty<T> *property)
    {
        return delegateOf(property)->onQmlListCount();
    }

    static T *at(QQmlListProperty<T> *property, qsizetype index)
    {
        return static_cast<T *>(delegateOf(property)->onQmlListAt(int(index)));
    }

    static void clear(QQmlListProperty<T> *property) { delegateOf(property)->onQmlListClear(); }
};
