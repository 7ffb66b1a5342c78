#include "MvMvlRepair.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "MvMvlFormat.h"
#include "MvMvlTextSource.h"
#include "XXmlWriter.h"

#include <utility> // for move

namespace {

// "&#55357;" and "&#56832;" back to back: two references of exactly five digits each.
constexpr qsizetype ReferenceLength = 8;
constexpr qsizetype PairLength = 2 * ReferenceLength;
constexpr qint64 MaxGrowth = 6;
constexpr qint64 GrowthSlack = 4096;

// The five-digit number of a reference "&#5xdddd;" at data[at], whose second digit lies in
// [low, high], or -1.
int referenceAt(const char *data, char low, char high)
{
    if (data[0] != '&' || data[1] != '#' || data[2] != '5' || data[3] < low || data[3] > high
        || data[7] != ';')
        return -1;
    int value = 0;
    for (int i = 2; i < 7; ++i) {
        if (data[i] < '0' || data[i] > '9')
            return -1;
        value = value * 10 + (data[i] - '0');
    }
    return value;
}

// Writes the code point as four UTF-8 bytes at out.
void writeUtf8(char32_t codePoint, char *out)
{
    out[0] = char(0xF0 | (codePoint >> 18));
    out[1] = char(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = char(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = char(0x80 | (codePoint & 0x3F));
}

} // namespace

bool MvMvlRepair::prepareFile(const QString &path, qint64 maxSize, QIODevice *output)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || info.size() > maxSize || !file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[FAIL] can not read document:" << path << "size" << info.size();
        return false;
    }
    // Repaired as it is read, as an archive's entry is: the text is never held whole.
    return prepare(&file, info.size(), output);
}

QByteArray MvMvlRepair::prepareFile(const QString &path, qint64 maxSize)
{
    const QFileInfo info(path);
    QByteArray output;
    // The copy is about as long as the input: reserving it up front spares the doubling
    // growth, which would briefly hold twice the text.
    output.reserve(info.size() + info.size() / 16 + GrowthSlack);
    QBuffer device(&output);
    device.open(QIODevice::WriteOnly);
    if (!prepareFile(path, maxSize, &device))
        return {};
    return output;
}

QByteArray MvMvlRepair::prepare(QByteArray &&data)
{
    QByteArray output;
    output.reserve(data.size() + data.size() / 16 + GrowthSlack);
    QBuffer device(&output);
    device.open(QIODevice::WriteOnly);
    if (!prepare(std::move(data), &device))
        return {};
    return output;
}

void MvMvlRepair::mergeSplitCharacters(QByteArray &data)
{
    const qsizetype size = data.size();
    if (size < PairLength || !data.contains("&#5"))
        return;
    qsizetype consumed = 0;
    data.truncate(mergeSplitCharacters(data.data(), size, true, &consumed));
}

qsizetype MvMvlRepair::mergeSplitCharacters(char *bytes, qsizetype size, bool atEnd, qsizetype *consumed)
{
    // Short of the end, a pair may only start where all of it is here.
    const qsizetype scanEnd = atEnd ? size : qMax<qsizetype>(0, size - (PairLength - 1));
    qsizetype write = 0;
    qsizetype read = 0;
    while (read < scanEnd) {
        // Everything up to the next '&' is copied as it is.
        const void *found = memchr(bytes + read, '&', size_t(scanEnd - read));
        const qsizetype next = found ? static_cast<const char *>(found) - bytes : scanEnd;
        if (next > read) {
            if (write != read)
                memmove(bytes + write, bytes + read, size_t(next - read));
            write += next - read;
            read = next;
            if (read == scanEnd)
                break;
        }
        if (size - read >= PairLength) {
            const int high = referenceAt(bytes + read, '5', '6');
            const int low = high < 0 ? -1 : referenceAt(bytes + read + ReferenceLength, '6', '7');
            if (low >= 0) {
                if (QChar::isHighSurrogate(char32_t(high)) && QChar::isLowSurrogate(char32_t(low))) {
                    writeUtf8(QChar::surrogateToUcs4(char16_t(high), char16_t(low)), bytes + write);
                    write += 4;
                } else {
                    // Not a pair: kept as written, and its second half is not tried again.
                    memmove(bytes + write, bytes + read, PairLength);
                    write += PairLength;
                }
                read += PairLength;
                continue;
            }
        }
        bytes[write++] = bytes[read++];
    }
    *consumed = read;
    return write;
}

bool MvMvlRepair::prepare(QByteArray &&data, QIODevice *output)
{
    QByteArray input = std::move(data);
    if (input.isEmpty())
        return false;
    // Bytes that are not UTF-8 become replacement characters, as any text reader would show.
    if (!input.isValidUtf8())
        input = QString::fromUtf8(input).toUtf8();
    mergeSplitCharacters(input);

    QBuffer device(&input);
    device.open(QIODevice::ReadOnly);
    return repairText(&device, input.size(), output);
}

bool MvMvlRepair::prepare(QIODevice *input, qint64 size, QIODevice *output)
{
    if (size <= 0)
        return false;
    MvMvlTextSource text(input);
    if (!repairText(&text, size, output))
        return false;
    // The parse may end before the source reports its end, where a damaged source (a bad
    // checksum at the end of an archive entry) tells so.
    char rest[4096];
    while (text.read(rest, sizeof rest) > 0) {
    }
    return !text.hasFailed();
}

bool MvMvlRepair::repairText(QIODevice *text, qint64 size, QIODevice *output)
{
    QXmlStreamReader reader(text);
    XXmlWriter writer(output);
    // Escaping grows a text at most sixfold ('"' in an attribute becomes "&quot;"). Beyond that
    // the copy is declaring namespaces over and over for elements moved out of their scope.
    const qint64 start = output->pos();
    const qint64 limit = MaxGrowth * size + GrowthSlack;
    int depth = 0;
    while (!reader.atEnd()) {
        // An output that takes nothing more (a reader that has gone) ends the pass.
        if (writer.hasError())
            return false;
        switch (reader.readNext()) {
        case QXmlStreamReader::Invalid:
            return false;
        case QXmlStreamReader::DTD:
            // Our documents never declare anything. A declared entity may expand to thousands
            // of characters at each reference, and a declared default attribute lands on every
            // element, so a small file could grow without bound here.
            if (reader.text().contains(u'['))
                return false;
            writer.writeCurrentToken(reader);
            break;
        case QXmlStreamReader::StartElement:
            if (output->pos() - start > limit)
                return false;
            if (depth > 1 && reader.name() == MvMvlFormat::PageElement) {
                writer.writeEndElement();
                --depth;
            }
            writer.writeCurrentToken(reader);
            if (reader.name() == MvMvlFormat::AudioElement)
                writer.writeEndElement();
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (reader.name() != MvMvlFormat::AudioElement)
                writer.writeEndElement();
            --depth;
            break;
        default:
            writer.writeCurrentToken(reader);
            break;
        }
    }
    return !reader.hasError() && writer.commit();
}
