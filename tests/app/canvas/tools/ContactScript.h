#pragma once

#include "MvTouchContext.h"
#include "MvTouchHandler.h"

#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>

// Plays a script of contacts on a handler and returns its answers, one letter per call ('T' or
// 'F'), so a table row can state which calls were refused. Steps are separated by ';':
//   "d<id> x,y[,w]"  a contact goes down (the context holds every contact down, and the mouse
//                    as device);
//   "m<id> x,y[,w]"  it moves;  "u<id> x,y[,w]"  it lifts;
//   "f" / "F"        finish with commit true / false (no answer letter);
//   "t<ms>"          sets `*clock` (no answer letter).
// w is the contact width, 1 when left out. Positions are canvas coordinates.
class ContactScript
{
public:
    static QString play(MvTouchHandler &handler, const QString &script, qint64 *clock = nullptr)
    {
        QMap<int, QPointF> down;
        QString answers;
        const QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString step : steps) {
            step = step.trimmed();
            const QChar kind = step.at(0);
            if (kind == QLatin1Char('f') || kind == QLatin1Char('F')) {
                handler.finish(kind == QLatin1Char('f'));
                down.clear();
                continue;
            }
            if (kind == QLatin1Char('t')) {
                if (clock)
                    *clock = step.mid(1).toLongLong();
                continue;
            }
            const int space = step.indexOf(QLatin1Char(' '));
            const int id = step.mid(1, space - 1).toInt();
            const QStringList numbers = step.mid(space + 1).split(QLatin1Char(','));
            const QPointF pos(numbers.value(0).toDouble(), numbers.value(1).toDouble());
            const double width = numbers.size() > 2 ? numbers.at(2).toDouble() : 1.0;
            bool answer = false;
            if (kind == QLatin1Char('d')) {
                down.insert(id, pos);
                MvTouchContext context;
                context.points = down;
                context.deviceType = 1;
                answer = handler.touchBegin(id, pos, width, context);
            } else if (kind == QLatin1Char('m')) {
                down.insert(id, pos);
                answer = handler.touchUpdate(id, pos, width, 0);
            } else {
                down.remove(id);
                answer = handler.touchEnd(id, pos, width, 0);
            }
            answers += QLatin1Char(answer ? 'T' : 'F');
        }
        return answers;
    }
};
