#pragma once

#include <QByteArray>
#include <QString>

// The configuration file "xpdfrc" of an xpdf-style rasteriser: the CJK character maps and fonts
// that ship in the application's resource folder. Poppler's pdftoppm reads none of it (it finds
// CJK maps through poppler-data and fonts through fontconfig); the file is kept for a rasteriser
// that does.
class MvXpdfConfig
{
public:
    // The file's text for the resource folder `resourceFolder`: one block per language whose
    // folder "xpdf/<language>" exists there, each naming its maps and its font.
    static QByteArray text(const QString &resourceFolder);
    // Writes text(resourceFolder) to `path`, replacing what was there.
    static bool write(const QString &path, const QString &resourceFolder);
    // "<home folder>/xpdfrc".
    static QString defaultPath();
};
