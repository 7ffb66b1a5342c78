#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The math input panel: a formula written by hand in a panel of the system, inserted as a
// picture of the recognised formula. This system has no formula recogniser, so the panel never
// opens (isAvailable is false and the tools hide its button); the capture of the panel's
// preview into a picture stays, as screenshot().
class MvMathInputControl : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLMathInputControl)

    Q_PROPERTY(bool isOpened READ isOpened WRITE setIsOpened NOTIFY isOpenedChanged)
    Q_PROPERTY(bool isAvailable READ isAvailable CONSTANT)

public:
    explicit MvMathInputControl(QObject *parent = nullptr);

    bool isOpened() const { return m_isOpened; }
    void setIsOpened(bool opened);
    bool isAvailable() const { return false; }

    // Would open the panel over the screen rectangle; says in the log that there is none.
    Q_INVOKABLE void show(int left, int top, int width, int height);
    Q_INVOKABLE void hide();
    // Photographs the screen rectangle (desktop coordinates) of the main window's screen, cleans
    // it up as a formula preview (cleanPreview) and saves it as PNG: into `url` when that is a
    // local file, else as "screenshot_<date>_<time>.png" in the temporary folder. The file's url,
    // or an empty one when the grab or the save failed.
    Q_INVOKABLE QUrl screenshot(double x, double y, double width, double height, const QUrl &url = {});

    // The preview picture made ready to insert: light pixels (red, green and blue all above 99)
    // become transparent, the scan stops at the first pale yellow (#FEFDE1) pixel, and the
    // picture is cut to the formula: 5 pixels right of the last black column, down to the last
    // row with black (or the stop row).
    static QImage cleanPreview(const QImage &preview);

signals:
    void isOpenedChanged();
    // The formula's picture was saved to `url` (empty when it failed).
    void inserted(const QUrl &url);

private:
    bool m_isOpened = false;
};
