/*
 * Keeps a JavaScript function and calls it from C++. Both call() forms end in callWithValues,
 * which makes its own checks because it can also be called directly. QVariant arguments pass
 * through toValue first. A refused call gives undefined, a throwing function its error value.
 */
#include "XQmlCallback.h"

#include <QJSEngine>

#include "XMainThread.h"

XQmlCallback::XQmlCallback(const QJSValue &function, QJSEngine *engine)
    : m_function(function)
    , m_engine(engine)
{
}

bool XQmlCallback::isCallable() const
{
    return m_function.isCallable();
}

QJSValue XQmlCallback::call() const
{
    return callWithValues({});
}

QJSValue XQmlCallback::call(const QVariantList &args) const
{
    if (!isCallable())
        return QJSValue(QJSValue::UndefinedValue);
    // Checked before the arguments are converted, because toValue may use the engine, which
    // belongs to its own thread.
    if (!XMainThread::isApplicationThread()) {
        qWarning().noquote() << "[FAIL] JavaScript callback called outside the main thread; dropped";
        return QJSValue(QJSValue::UndefinedValue);
    }
    QJSValueList values;
    values.reserve(args.size());
    for (const QVariant &arg : args)
        values << toValue(arg);
    return callWithValues(values);
}

QJSValue XQmlCallback::callWithValues(const QJSValueList &args) const
{
    if (!isCallable())
        return QJSValue(QJSValue::UndefinedValue);
    if (!XMainThread::isApplicationThread()) {
        qWarning().noquote() << "[FAIL] JavaScript callback called outside the main thread; dropped";
        return QJSValue(QJSValue::UndefinedValue);
    }
    // call() is const on a copy: QJSValue::call is not const-qualified on older releases.
    QJSValue function = m_function;
    const QJSValue result = function.call(args);
    // A function that returns an Error object without throwing is logged the same way.
    if (result.isError())
        qWarning().noquote() << "[FAIL] JavaScript callback threw:" << result.toString();
    return result;
}

QJSValue XQmlCallback::toValue(const QVariant &value) const
{
    // The QPointer is null once the engine is destroyed, and conversion then falls back to the
    // scalar cases below.
    if (m_engine)
        return m_engine->toScriptValue(value);
    // Tested before isNull(), which is true for an invalid variant as well.
    if (!value.isValid())
        return QJSValue(QJSValue::UndefinedValue);
    if (value.isNull())
        return QJSValue(QJSValue::NullValue);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QJSValue(value.toBool());
    case QMetaType::Int:
        return QJSValue(value.toInt());
    case QMetaType::UInt:
        return QJSValue(value.toUInt());
    // JavaScript numbers are doubles, so integers beyond 2^53 get rounded: 9007199254740993
    // arrives as 9007199254740992.
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return QJSValue(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QUrl:
        return QJSValue(value.toString());
    default:
        break;
    }
    // QJSValue has no constant type id to use as a case label, so it is compared here.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>();
    qWarning().noquote() << "[FAIL] no engine to pass a" << value.metaType().name()
                         << "to a JavaScript callback";
    return QJSValue(QJSValue::UndefinedValue);
}
