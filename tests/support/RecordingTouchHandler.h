#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory> // for shared_ptr

#include "MvTouchHandler.h"

// A touch handler for tests: writes every call the canvas makes, with its arguments, as one
// line into a log that several handlers may share (so a test sees the order across the mode
// handler and the navigate handler), and answers acceptsHover, click and longPress as told.
//
// Lines read "<name>.<operation>(<arguments>)", e.g.
//   pen.touchBegin(2:1 10,20 w0 [2:0,2:1] d2)   contact id as "device type:point id", position,
//                                               width, the context's ids, its device type
//   pen.touchUpdate(1:0 30,20 w5.5 ctrl)       modifiers by name, left out when none
//   pen.click(10,20 n2)  pen.longPress(10,20)  pen.hover(5,5)  pen.finish(false)
//   pen.acceptsHover
// Numbers are rounded to two decimals.
class RecordingTouchHandler : public MvTouchHandler
{
public:
    using Log = std::shared_ptr<QStringList>;

    RecordingTouchHandler(const QString &name, Log log);

    const QString &name() const { return m_name; }
    const Log &log() const { return m_log; }

    bool acceptsHover() override;
    bool hover(const QPointF &pos, int modifiers) override;
    bool click(const QPointF &pos, int tapCount, int modifiers) override;
    bool longPress(const QPointF &pos) override;
    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;
    bool touchEnd(int id, const QPointF &pos, double width, int modifiers) override;
    bool finish(bool commit) override;

    // The answers given from now on.
    bool acceptsHoverAnswer = false;
    bool clickAnswer = false;
    bool longPressAnswer = false;

    // "<device type>:<point id>" for ids made as (device type << 24) | point id.
    static QString formatId(int id);
    static QString formatPoint(const QPointF &pos);
    static QString formatNumber(double value);
    // " shift ctrl alt meta", or empty for none.
    static QString formatModifiers(int modifiers);
    // The log without the lines of `operation` (e.g. "acceptsHover", asked after every finish).
    static QStringList without(const QStringList &log, const QString &operation);

private:
    void write(const QString &operation, const QString &arguments = QString());

    QString m_name;
    Log m_log;
};
