#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory> // for unique_ptr, shared_ptr

class QFile;
class QIODevice;

// One entry of a flipchart container: where its payload lies in the file and whether it is
// compressed (Qt's compressed form: a 4-byte big-endian length, then a zlib stream).
struct FlipchartEntry
{
    QString name;
    QString extra[3]; // kept, their meaning is unknown
    qint64 offset = 0;
    qint64 size = 0; // bytes stored in the file
    bool compressed = false;
    QByteArray data; // the stored bytes of a small compressed entry, read when opened
};

// How much compressed entries may expand: per entry, and in total over one import (the scene's
// container, its pages and their resources), which `used` counts.
struct FlipchartInflateBudget
{
    qint64 perEntry = qint64(256) << 20;
    qint64 perImport = qint64(1) << 30;
    qint64 used = 0;
};

// An opened flipchart container: its header and its entries by name (Qt's string order, a
// later entry replacing an earlier one of the same name). Entries are read in place or, when
// compressed, inflated within the budget it is given.
class FlipchartArchive
{
public:
    // Compressed payloads up to this many stored bytes are held from the open on.
    static constexpr qint64 MaxHeldEntry = 10000000;

    QString path;
    QString version;
    QString comment;
    qint16 value1 = 0;
    qint16 value2 = 0;
    QMap<QString, FlipchartEntry> entryMap;
    QString nodeTreeEntry; // the last entry read whose name ends with ".in"
    FlipchartInflateBudget *budget = nullptr; // not owned; none means no compressed entry opens

    // Entry names in map order: all for an empty pattern, else those matching the wildcard.
    QStringList entries(const QString &pattern = {}) const;
    const FlipchartEntry *entry(const QString &name) const;
    // A read-only device over the entry's payload (inflated when compressed), named after the
    // entry; null when there is no such entry or it cannot be read, with the reason in *error
    // when the entry exists but is damaged or expands past the budget.
    std::unique_ptr<QIODevice> openEntry(const QString &name, QString *error = nullptr) const;

private:
    // The container, opened once for all the entries read in place (one thread at a time).
    mutable std::shared_ptr<QFile> m_file;
};
