#pragma once

class QObject;

// What a QML list property asks of the object that holds the list (see XQmlListProperty).
class XQmlListPropertyDelegate
{
public:
    virtual ~XQmlListPropertyDelegate() = default;

    virtual int onQmlListCount() const = 0;
    // The element at `index`, null outside 0..count-1.
    virtual QObject *onQmlListAt(int index) const = 0;
    // Adds the object when it is of the element type; false (and nothing added) otherwise.
    virtual bool onQmlListAppend(QObject *object) = 0;
    virtual void onQmlListClear() = 0;
};
