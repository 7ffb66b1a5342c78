#pragma once

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QQmlParserStatus>

#include "XQmlListPropertyDelegate.h"

// Base of the objects that make up a document in QML: a QObject with the QML parser hooks and a
// default list property, `data`, so that objects declared inside one in QML land somewhere.
//
// By default `data` keeps the declared objects itself (as children of the model). A subclass
// that holds a list of its own hands that list to withDelegate(): from then on `data` appends
// to, counts, reads and clears that list instead, and an object the list refuses is logged
// with "[FAIL] unable to add item to list property".
//
// Creating and using a model needs no QML engine and no particular thread (document readers
// build models off the main thread); only the list property is for QML.
class XQmlDataModel : public QObject, public QQmlParserStatus, public XQmlListPropertyDelegate
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QQmlListProperty<QObject> data READ data NOTIFY dataChanged)
    Q_CLASSINFO("DefaultProperty", "data")

public:
    explicit XQmlDataModel(QObject *parent = nullptr);
    ~XQmlDataModel() override;

    QQmlListProperty<QObject> data();
    // The delegate `data` routes to: the one given to withDelegate(), else this model.
    XQmlListPropertyDelegate *listDelegate() const;

    // QQmlParserStatus: nothing by default.
    void classBegin() override;
    void componentComplete() override;

    // The default storage of `data` (used while no delegate is set).
    int onQmlListCount() const override;
    QObject *onQmlListAt(int index) const override;
    bool onQmlListAppend(QObject *object) override;
    void onQmlListClear() override;

Q_SIGNALS:
    // The default storage changed (a delegate's list signals on its own).
    void dataChanged();

protected:
    // Routes `data` to `delegate`, which must live as long as this model (a member list);
    // null restores the default storage.
    void withDelegate(XQmlListPropertyDelegate *delegate);

private:
    static void appendData(QQmlListProperty<QObject> *property, QObject *object);
    static qsizetype countData(QQmlListProperty<QObject> *property);
    static QObject *atData(QQmlListProperty<QObject> *property, qsizetype index);
    static void clearData(QQmlListProperty<QObject> *property);

    XQmlListPropertyDelegate *m_delegate = nullptr;
    QList<QObject *> m_data;
};
