#include "MvSmartOfficeTool.h"

#include "XEnvironment.h"

#include <QDebug>

// The engine's side of the tool; on this platform it has nothing to hold but its tool.
class MvSmartOfficeToolPrivate : public QObject
{
public:
    explicit MvSmartOfficeToolPrivate(MvSmartOfficeTool *tool)
        : QObject(tool)
        , q(tool)
    {
    }

    MvSmartOfficeTool *const q;
};

MvSmartOfficeTool::MvSmartOfficeTool(QObject *parent)
    : MvConvertTool(XEnvironment::homeDirPath() + QStringLiteral("/temp/office"), parent)
    , d(new MvSmartOfficeToolPrivate(this))
{
}

MvSmartOfficeTool::~MvSmartOfficeTool() = default;

void MvSmartOfficeTool::startConvert(double maxWidth, double maxHeight)
{
    qInfo() << "[SKIP] no office engine on this platform for" << source() << "at" << maxWidth << "x" << maxHeight;
    Q_EMIT convertFailed(ErrorNotSupported);
}

void MvSmartOfficeTool::stopConvert()
{
}
