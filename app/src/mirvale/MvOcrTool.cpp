/*
 * Offers the installed recognition languages by name and runs each request in two hops: a
 * background task reads and recognises the picture, then a second task hands the outcome back
 * through ocrResultChanged(). The constructor fills the lists of codes and names once, and the
 * chosen index points into both. Requests refused before the background step report through the
 * same signal, with empty text and an empty rectangle.
 */
#include "MvOcrTool.h"

#include "MvImageHelpers.h"
#include "MvOcrBackend.h"
#include "XDispatch.h"

#include <QDebug>
#include <QPointer>
#include <QSettings>

namespace {

const QString recognizerKey = QStringLiteral("ocrRecognizer");

} // namespace

MvOcrTool::MvOcrTool(QObject *parent)
    : QObject(parent)
    , m_dataPath(MvOcrBackend::dataPath())
{
    m_codes = MvOcrBackend::installedLanguages(m_dataPath);
    // Adds exactly one name per code, so an index found among the names also picks the code in
    // performOcr().
    for (const QString &code : std::as_const(m_codes)) {
        const QString name = MvOcrBackend::nativeName(code);
        // Names are what the setting stores: two data files must not share one.
        m_availableRecognizers << (m_availableRecognizers.contains(name) ? QStringLiteral("%1 (%2)").arg(name, code)
                                                                          : name);
    }
    const int preferred = int(m_codes.indexOf(MvOcrBackend::preferredLanguage(m_codes)));
    if (preferred >= 0)
        m_defaultRecognizer = m_availableRecognizers.at(preferred);
    QString chosen = QSettings().value(recognizerKey).toString();
    if (chosen.isEmpty())
        chosen = m_defaultRecognizer;
    // A stored name that matches no installed language gives -1 rather than the default, and
    // performOcr() then refuses until an index is set.
    m_recognizerIndex = int(m_availableRecognizers.indexOf(chosen));
}

// Takes any index unchecked, as performOcr() tests the range; the stored setting is not written
// here.
void MvOcrTool::setRecognizerIndex(int index)
{
    if (m_recognizerIndex == index)
        return;
    m_recognizerIndex = index;
    Q_EMIT recognizerIndexChanged();
}

QString MvOcrTool::languageNote() const
{
    return tr("Further languages are installed as the system's packages \"tesseract-ocr-<code>\", for "
              "example \"tesseract-ocr-deu\" for German or \"tesseract-ocr-chi-sim\" for Chinese "
              "(Simplified). Ask the administrator of this computer to install them, then start the "
              "program again.");
}

void MvOcrTool::performOcr(MvImageModel *model)
{
    if (!model) {
        qWarning().noquote() << "[FAIL] MvOcrTool::performOcr: no image item";
        finishLater(QString(), QRectF());
        return;
    }
    // The request keeps its own rectangle: a later request must not move this one's text.
    const QRectF rect(model->position(), model->size());
    m_selectedRect = rect;
    Q_EMIT selectedRectChanged();
    if (m_recognizerIndex < 0 || m_recognizerIndex >= m_codes.size()) {
        qWarning().noquote() << "[FAIL] MvOcrTool::performOcr: no installed recognition language chosen";
        finishLater(QString(), QRectF());
        return;
    }
    const QString path = model->url().toLocalFile();
    const QString code = m_codes.at(m_recognizerIndex);
    const QString dataPath = m_dataPath;
    // The task works on copies and only carries this guarded pointer along, since the tool may be
    // destroyed while recognition runs.
    const QPointer<MvOcrTool> self(this);
    XDispatch::runInBackground(this, [self, path, code, dataPath, rect] {
        QString error;
        const QImage image = path.isEmpty() ? QImage() : MvImageHelpers::readImage(path, {}, &error);
        MvOcrBackend::Result result;
        if (image.isNull())
            result.error = path.isEmpty() ? QStringLiteral("the image is no local file") : error;
        else
            result = MvOcrBackend::recognise(image, code, dataPath);
        XDispatch::runInContext(nullptr, [self, result, rect] {
            if (!self)
                return;
            if (!result.ok) {
                qWarning().noquote() << "[FAIL] MvOcrTool::performOcr:" << result.error;
                Q_EMIT self->ocrResultChanged(QString(), QRectF());
                return;
            }
            // Success without any words also gives empty text, but with the item's rectangle,
            // unlike a failure. Lines "a b" and "c" arrive as "a b ", a line feed and "c ".
            Q_EMIT self->ocrResultChanged(MvOcrBackend::joinLines(result.lines), rect);
        });
    });
}

void MvOcrTool::openManagementDialog()
{
    Q_EMIT languageNoteRequested(languageNote());
}

void MvOcrTool::finishLater(const QString &text, const QRectF &rect)
{
    // Captures text and rect by value, because the caller's temporaries are gone once the event
    // loop runs this.
    XDispatch::runInContext(this, [this, text, rect] { Q_EMIT ocrResultChanged(text, rect); });
}
