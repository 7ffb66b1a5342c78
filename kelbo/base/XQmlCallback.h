#pragma once

#include <QJSValue>
#include <QPointer>
#include <QVariantList>

class QJSEngine;

// A JavaScript function handed over from QML, kept to be called later. A value that is not
// callable is harmless: call() does nothing and returns undefined. Calls happen on the main
// thread only; a call from another thread is refused with a "[FAIL]" log (deliver results with
// XDispatch::runInContext first). Copies share the function.
class XQmlCallback
{
public:
    XQmlCallback() = default;
    // engine converts list and map arguments of call(QVariantList); without one, only scalar
    // arguments convert (others pass as undefined).
    explicit XQmlCallback(const QJSValue &function, QJSEngine *engine = nullptr);

    bool isCallable() const;
    explicit operator bool() const { return isCallable(); }

    QJSValue call() const;
    QJSValue call(const QVariantList &args) const;
    QJSValue callWithValues(const QJSValueList &args) const;

private:
    QJSValue toValue(const QVariant &value) const;

    QJSValue m_function;
    QPointer<QJSEngine> m_engine;
};
