#pragma once

#include "MvImageModel.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QtQml/qqml.h>

// Turns the text of an image item into text: performOcr() reads the item's file and recognises it
// on a worker thread in the chosen language, and ocrResultChanged() brings the text back on the
// GUI thread together with the item's rectangle, so that the editor can place a text item beside
// it. An empty text means that nothing was recognised.
//
// The languages are those whose recognition data is installed, shown by their own names; the
// chosen one is stored by name in the setting "ocrRecognizer", which the constructor reads.
class MvOcrTool : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLOcrTool)
    Q_PROPERTY(int recognizerIndex READ recognizerIndex WRITE setRecognizerIndex NOTIFY recognizerIndexChanged)
    Q_PROPERTY(QString defaultRecognizer READ defaultRecognizer NOTIFY defaultRecognizerChanged)
    Q_PROPERTY(QStringList availableRecognizers READ availableRecognizers NOTIFY availableRecognizersChanged)
    Q_PROPERTY(QRectF selectedRect READ selectedRect NOTIFY selectedRectChanged)
    // Whether any language is installed; without one the tool's controls stay hidden.
    Q_PROPERTY(bool isAvailable READ isAvailable CONSTANT)
    // How further languages are installed, for the settings page.
    Q_PROPERTY(QString languageNote READ languageNote CONSTANT)

public:
    explicit MvOcrTool(QObject *parent = nullptr);

    int recognizerIndex() const { return m_recognizerIndex; }
    void setRecognizerIndex(int index);
    QString defaultRecognizer() const { return m_defaultRecognizer; }
    QStringList availableRecognizers() const { return m_availableRecognizers; }
    QRectF selectedRect() const { return m_selectedRect; }
    bool isAvailable() const { return !m_codes.isEmpty(); }
    QString languageNote() const;

    // Starts recognising the image of model; returns at once. Each request keeps its own
    // rectangle, so quick requests on several images each place their text beside their own image.
    Q_INVOKABLE void performOcr(MvImageModel *model);
    // No system settings page adds languages here: asks the settings page to show languageNote.
    Q_INVOKABLE void openManagementDialog();

Q_SIGNALS:
    void recognizerIndexChanged();
    void defaultRecognizerChanged();
    void availableRecognizersChanged();
    void selectedRectChanged();
    void ocrResultChanged(const QString &ocrResult, const QRectF &selectedRect);
    void languageNoteRequested(const QString &note);

private:
    // Emits the result of one request from the event loop, never from inside performOcr().
    void finishLater(const QString &text, const QRectF &rect);

    int m_recognizerIndex = 0;
    QString m_defaultRecognizer;
    QStringList m_availableRecognizers;
    QRectF m_selectedRect;
    // The language codes behind availableRecognizers, in the same order.
    QStringList m_codes;
    QString m_dataPath;
};
