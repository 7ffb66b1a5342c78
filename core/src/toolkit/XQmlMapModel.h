#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QtDebug>

#include <functional> // for function

#include "XQmlListProperty.h"
#include "XQmlListPropertyDelegate.h"

// A map from an enumeration K to T* (T a QObject subclass), also kept as a list in ascending key
// order, that QML can read and iterate. The key function gives an element's own key, for
// insert(item) and updateKeys().
//
// Ownership: entries have C++ ownership and the map as parent; dropped entries (replaced,
// removed, cleared) are disposed of (deleteLater by default); taken ones go to the given parent,
// or to the QML collector when none is given.
//
// Main thread only; the hooks run synchronously in the order each edit documents.
template <typename K, typename T>
class XQmlMapModel : public QObject, public XQmlListPropertyDelegate
{
public:
    using KeyFunction = std::function<K(T *)>;

    explicit XQmlMapModel(KeyFunction keyOf, QObject *parent = nullptr)
        : QObject(parent), m_keyOf(std::move(keyOf))
    {
    }

    int count() const { return int(m_list.size()); }
    QList<K> keys() const { return m_map.keys(); }
    bool contains(K key) const { return m_map.contains(key); }
    T *get(K key) const { return m_map.value(key, nullptr); }
    T *value(K key) const { return m_map.value(key, nullptr); }
    QList<T *> model() const { return m_list; }
    T *at(int index) const
    {
        return index >= 0 && index < m_list.size() ? m_list.at(index) : nullptr;
    }
    int indexOf(T *item, int from = 0) const { return int(m_list.indexOf(item, from)); }
    int lastIndexOf(T *item, int from = -1) const { return int(m_list.lastIndexOf(item, from)); }
    T *findObject(const QString &name) const
    {
        for (T *item : m_list) {
            if (item->objectName() == name)
                return item;
        }
        return nullptr;
    }

    QQmlListProperty<T> contentData() { return XQmlListProperty<T>::make(this, this); }

    // Calls callback(item, key) once per entry present when the call starts, in ascending key
    // order, skipping entries destroyed meanwhile.
    void forEach(const QJSValue &callback)
    {
        if (!callback.isCallable()) {
            qWarning() << "[FAIL] forEach callback is not callable";
            return;
        }
        QJSEngine *engine = qjsEngine(this);
        if (!engine) {
            qWarning() << "[FAIL] forEach on a map that QML has not seen";
            return;
        }
        QList<QPair<K, QPointer<T>>> snapshot;
        for (auto it = m_map.cbegin(); it != m_map.cend(); ++it)
            snapshot.append({it.key(), QPointer<T>(it.value())});
        for (const auto &[key, entry] : snapshot) {
            if (entry)
                QJSValue(callback).call({engine->newQObject(entry.data()), QJSValue(int(key))});
        }
    }

    // --- edits, in slot order ---

    virtual T *take(K key, QObject *parent)
    {
        T *item = m_map.take(key);
        if (!item)
            return nullptr;
        m_list.removeOne(item);
        onItemRemoved(item);
        onModelDataChanged();
        onCountChanged();
        QJSEngine::setObjectOwnership(item, parent ? QJSEngine::CppOwnership
                                                   : QJSEngine::JavaScriptOwnership);
        item->setParent(parent);
        return item;
    }

    virtual void insert(K key, T *item)
    {
        if (!item) {
            qWarning() << "[FAIL] attempt to add a null item, count:" << count();
            return;
        }
        T *old = m_map.value(key, nullptr);
        if (old == item)
            return;
        QJSEngine::setObjectOwnership(item, QJSEngine::CppOwnership);
        item->setParent(this);
        m_map.insert(key, item);
        if (old) {
            m_list[m_list.indexOf(old)] = item;
            onItemRemoved(old);
            onItemInserted(item);
            onModelDataChanged();
            onDisposeItem(old);
            return;
        }
        m_list.insert(std::distance(m_map.begin(), m_map.find(key)), item);
        onItemInserted(item);
        onCountChanged();
        onModelDataChanged();
    }

    virtual void insert(T *item)
    {
        if (!item) {
            qWarning() << "[FAIL] attempt to add a null item, count:" << count();
            return;
        }
        insert(m_keyOf(item), item);
    }

    virtual bool remove(K key)
    {
        T *item = m_map.take(key);
        if (!item)
            return false;
        m_list.removeOne(item);
        onItemRemoved(item);
        onModelDataChanged();
        onCountChanged();
        onDisposeItem(item);
        return true;
    }

    virtual void clear()
    {
        const QList<T *> old = std::exchange(m_list, {});
        m_map.clear();
        for (T *item : old) {
            onItemRemoved(item);
            onDisposeItem(item);
        }
        onModelDataChanged();
        onCountChanged();
    }

    // Re-keys after entries changed their keys; a later entry with the same key wins, and an
    // earlier one leaves map and list without hooks (it stays a child of the map).
    virtual void updateKeys()
    {
        m_map.clear();
        for (T *item : std::as_const(m_list))
            m_map.insert(m_keyOf(item), item);
        m_list = m_map.values();
        onModelDataChanged();
    }

protected:
    // --- hooks ---
    virtual void onModelDataChanged() {}
    virtual void onCountChanged() {}
    virtual void onItemInserted(T *item) { Q_UNUSED(item) }
    virtual void onItemRemoved(T *item) { Q_UNUSED(item) }
    virtual void onDisposeItem(T *item) { item->deleteLater(); }

    // --- XQmlListPropertyDelegate ---
    int onQmlListCount() const override { return count(); }
    QObject *onQmlListAt(int index) const override { return at(index); }
    bool onQmlListAppend(QObject *object) override
    {
        T *item = static_cast<T *>(T::staticMetaObject.cast(object));
        if (!item)
            return false;
        insert(item);
        return true;
    }
    void onQmlListClear() override { clear(); }

private:
    KeyFunction m_keyOf;
    QMap<K, T *> m_map;
    QList<T *> m_list;
};
