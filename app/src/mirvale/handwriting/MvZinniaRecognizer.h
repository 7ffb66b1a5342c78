#pragma once

#include <memory>
#include <vector>

#include <QRect>

#include "MvInkRecognizer.h"

namespace zinnia {
class Recognizer;
}

// Chinese and Japanese handwriting through zinnia with the tegaki models: the strokes are cut
// into characters (clusters of strokes side by side along a horizontal line, each about as
// wide as the line is high), and each cluster is read as one character. Joined or overlapping
// characters are not told apart.
class MvZinniaRecognizer : public MvInkRecognizer
{
public:
    // The folder the Debian packages tegaki-zinnia-* put their models in.
    static QString defaultModelFolder();
    // One recogniser per "<name>.model" with its "<name>.meta" in `folder`, by file name.
    static std::vector<std::unique_ptr<MvInkRecognizer>> installed(const QString &folder = defaultModelFolder());

    MvZinniaRecognizer(const QString &modelPath, const QString &name, const QString &language);
    ~MvZinniaRecognizer() override;

    QString name() const override { return m_name; }
    QString languageName() const override { return m_language; }
    QString recognize(const QList<Stroke> &strokes) override;

    // The strokes of each character, left to right, by index into `strokes`, each in writing
    // order.
    static QList<QList<int>> characterClusters(const QList<Stroke> &strokes);

private:
    bool open();
    QString readCharacter(const QList<Stroke> &strokes, const QList<int> &cluster) const;

    QString m_modelPath;
    QString m_name;
    QString m_language;
    // Opened on first use: a model is several megabytes.
    std::unique_ptr<zinnia::Recognizer> m_recognizer;
    bool m_failed = false;
};
