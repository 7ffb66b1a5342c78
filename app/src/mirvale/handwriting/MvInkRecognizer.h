#pragma once

#include <QList>
#include <QPoint>
#include <QString>

// A handwriting recogniser: it has a name the user chooses it by, reads one language, and turns
// pen strokes (integer points in page pixels, in writing order) into its best text.
class MvInkRecognizer
{
public:
    struct Stroke
    {
        QList<QPoint> points;
        // The pen's width in page pixels (the recognisers that read a picture draw at it).
        qreal width = 1;
    };

    virtual ~MvInkRecognizer();

    // The name shown in the list and stored in the setting "handwritingRecognizer".
    virtual QString name() const = 0;
    // The language read, as a locale name ("en", "ja", "zh_CN"); the default recogniser is the
    // first whose language is one of the user's.
    virtual QString languageName() const = 0;
    // The best text for the strokes; empty when nothing is recognised or the engine fails.
    virtual QString recognize(const QList<Stroke> &strokes) = 0;

protected:
    MvInkRecognizer() = default;
};
