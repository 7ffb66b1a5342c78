#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "MvItemModel.h"

// A text box: plain text, or HTML when `isRichText`, with its font, colours and horizontal
// alignment. Its content flows (the height follows the text). Every property is recorded under
// its own name and bumps the revision; `font` is one value, so QML writes of grouped keys such
// as font.pixelSize record one "font" step holding the whole previous font.
//
// `text` comes from documents and room peers: views must not let it load resources.
class MvTextModel : public MvItemModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLTextModel)

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor NOTIFY highlightColorChanged)
    Q_PROPERTY(Alignment alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(bool isEditable READ isEditable WRITE setIsEditable NOTIFY isEditableChanged)
    Q_PROPERTY(bool isAreaStyle READ isAreaStyle WRITE setIsAreaStyle NOTIFY isAreaStyleChanged)
    Q_PROPERTY(bool isRichText READ isRichText WRITE setIsRichText NOTIFY isRichTextChanged)

public:
    // The values of Qt's horizontal alignment flags, used by the views as they are.
    enum Alignment { AlignLeft = 1, AlignRight = 2, AlignCenter = 4, AlignJustify = 8 };
    Q_ENUM(Alignment)

    explicit MvTextModel(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor &color);
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment);
    bool isEditable() const { return m_isEditable; }
    void setIsEditable(bool on);
    // A wrapping text area (rather than a one-line text element) in documents.
    bool isAreaStyle() const { return m_isAreaStyle; }
    void setIsAreaStyle(bool on);
    bool isRichText() const { return m_isRichText; }
    void setIsRichText(bool on);

    // Copies the item base, then font, text, textColor, backgroundColor, highlightColor,
    // isEditable, isAreaStyle, alignment and isRichText; false for a target that is no text.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void textChanged();
    void fontChanged();
    void textColorChanged();
    void backgroundColorChanged();
    void highlightColorChanged();
    void alignmentChanged();
    void isEditableChanged();
    void isAreaStyleChanged();
    void isRichTextChanged();

private:
    QString m_text;
    QFont m_font;
    QColor m_textColor{Qt::black};
    QColor m_backgroundColor{Qt::transparent};
    QColor m_highlightColor{Qt::transparent};
    Alignment m_alignment = AlignCenter;
    bool m_isEditable = true;
    bool m_isAreaStyle = true;
    bool m_isRichText = false;
};
