#pragma once

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

// A QML scene of a benchmark in a window of its own: an engine that finds the program's modules,
// the interface laid out for a 1920 x 1080 screen (design sizes at 1:1, whatever screen runs the
// benchmark), and the root item made from `qml` shown in a window of `windowSize`. A root that
// fails to load ends the program with the component's errors.
class BenchQmlStage
{
public:
    BenchQmlStage(const char *qml, const QString &url, const QSize &windowSize)
    {
        engine.addImportPath(QStringLiteral("qrc:/qml"));
        QQmlComponent style(&engine);
        style.setData("import QtQuick\nimport Mirvale\nQtObject { Component.onCompleted:"
                      " MVLStyle.screenGeometry = Qt.rect(0, 0, 1920, 1080) }", QUrl());
        std::unique_ptr<QObject> setter(style.create());
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(url));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!root)
            qFatal("[FAIL] stage: %s", qPrintable(component.errorString()));
        window.resize(windowSize);
        root->setParentItem(window.contentItem());
        window.show();
    }

    ~BenchQmlStage() { root.reset(); }

    // Runs the root's function `name` with up to two arguments.
    void call(const char *name, const QVariant &a = {}, const QVariant &b = {})
    {
        if (!b.isValid() && !a.isValid())
            QMetaObject::invokeMethod(root.get(), name);
        else if (!b.isValid())
            QMetaObject::invokeMethod(root.get(), name, Q_ARG(QVariant, a));
        else
            QMetaObject::invokeMethod(root.get(), name, Q_ARG(QVariant, a), Q_ARG(QVariant, b));
    }

    // Members in this order: the root goes before the window and the engine.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};
