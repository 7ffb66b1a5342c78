#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "MvInkRecognizer.h"

// Handwriting to text: the selected pen strokes are handed to one of the installed recognisers
// (the user's choice, stored in the setting "handwritingRecognizer") and the best text comes
// back, with the strokes' common colour and the area they cover for placing it. The calls run
// in the order activate, addStroke, recognize, deactivate.
class MvHandwriting : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLHandwriting)

    Q_PROPERTY(QRectF selectedRect READ selectedRect)
    Q_PROPERTY(QColor strokeColor READ strokeColor NOTIFY strokeColorChanged)
    Q_PROPERTY(int recognizerIndex READ recognizerIndex WRITE setRecognizerIndex NOTIFY recognizerIndexChanged)
    Q_PROPERTY(QString defaultRecognizer READ defaultRecognizer NOTIFY defaultRecognizerChanged)
    Q_PROPERTY(QStringList availableRecognizers READ availableRecognizers NOTIFY availableRecognizersChanged)
    // Whether any recogniser is installed; without one the tool's buttons stay hidden.
    Q_PROPERTY(bool isAvailable READ isAvailable CONSTANT)

public:
    // The recognisers installed on this machine.
    explicit MvHandwriting(QObject *parent = nullptr);
    // The given recognisers, in this order.
    MvHandwriting(std::vector<std::unique_ptr<MvInkRecognizer>> recognizers, QObject *parent = nullptr);
    ~MvHandwriting() override;

    QRectF selectedRect() const { return m_selectedRect; }
    QColor strokeColor() const { return m_strokeColor; }
    int recognizerIndex() const { return m_recognizerIndex; }
    void setRecognizerIndex(int index);
    QString defaultRecognizer() const { return m_defaultRecognizer; }
    QStringList availableRecognizers() const { return m_availableRecognizers; }
    bool isAvailable() const { return !m_recognizers.empty(); }

    Q_INVOKABLE void activate();
    // Takes the pen strokes among `items` (item models; others are skipped) as the strokes of a
    // new recognition, in page coordinates truncated to whole pixels.
    Q_INVOKABLE void addStroke(const QList<QObject *> &items);
    // The best text for the strokes added; empty when nothing was recognised.
    Q_INVOKABLE QString recognize();
    Q_INVOKABLE void deactivate();
    // Where recognisers are added: this system has no settings page for it; they come as
    // packages, which the log names.
    Q_INVOKABLE void openManagementDialog();

    // The strokes the next recognize() reads.
    QList<MvInkRecognizer::Stroke> strokes() const { return m_strokes; }

signals:
    void strokeColorChanged();
    void recognizerIndexChanged();
    void defaultRecognizerChanged();
    void availableRecognizersChanged();

private:
    void setStrokeColor(const QColor &color);
    void chooseDefault();

    QRectF m_selectedRect;
    QColor m_strokeColor = Qt::black;
    int m_recognizerIndex = 0;
    QString m_defaultRecognizer;
    QStringList m_availableRecognizers;
    std::vector<std::unique_ptr<MvInkRecognizer>> m_recognizers;
    // Between activate and deactivate: strokes may be added.
    bool m_isActive = false;
    // The recogniser of the strokes last added; null when there is nothing to recognise.
    MvInkRecognizer *m_context = nullptr;
    QList<MvInkRecognizer::Stroke> m_strokes;
};
