#include "cad/title_block_frames.h"

#include "archive/archive_db.h"
#include "cad/acad_settings.h"
#include "database/dataaccess/dataset.h"
#include "foundation/ansi_codec.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/text_encoding.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/version.h"
#include "foundation/ze_error.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <iconv.h>

#include <algorithm>

namespace zv {

namespace {

const QString kPlaceholder = QStringLiteral("*DTM_");

// Code page 850, bytes 0x80 to 0xFF.
constexpr char16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

bool templateMissing(const QString& templateFile)
{
    if (QFileInfo(templateFile).isFile())
        return false;
    CadProcessMessages();
    ShowErrorMessageFmt(LoadResString(rsFrameTemplateMissing), {templateFile}, QString(), kFrameTemplateHelpContext);
    return true;
}

QByteArray readWhole(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, fileName);
    return file.readAll();
}

// The lines of a text; a line end at the very end adds no line, an empty text is one empty line.
QStringList linesOf(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isNameChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The run of name characters that starts at `from`.
QString nameAt(const QString& text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && isNameChar(text[end]))
        ++end;
    return text.mid(from, end - from);
}

// The text with its placeholders replaced by their values, scanned once from left to right:
// values are never scanned again. The names are those that follow a "*DTM_" (case-sensitive);
// each occurrence of such a name after "*DTM_" in any case is replaced, other runs stay as they are.
QString replacePlaceholders(TArchiveDB* archive, const QString& text)
{
    QSet<QString> names;
    for (qsizetype at = text.indexOf(kPlaceholder); at >= 0; at = text.indexOf(kPlaceholder, at + 1))
        names.insert(nameAt(text, at + kPlaceholder.size()).toLower());
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (QStringView(text).mid(i, kPlaceholder.size()).compare(kPlaceholder, Qt::CaseInsensitive) == 0) {
            const QString name = nameAt(text, i + kPlaceholder.size());
            if (names.contains(name.toLower())) {
                out += FrameFieldValue(archive, name);
                i += kPlaceholder.size() + name.size();
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// A CDL TEXT line with its text's placeholders replaced and the length recomputed; unchanged when
// the placeholder lies outside the text; nullopt when there is no length piece or it is no number.
std::optional<QString> cdlLine(TArchiveDB* archive, const QString& line)
{
    qsizetype pos = 0;
    for (int piece = 0; piece < 4; ++piece) {
        pos = line.indexOf(QLatin1Char(','), pos);
        if (pos < 0)
            return std::nullopt;
        ++pos;
    }
    const qsizetype lengthEnd = line.indexOf(QLatin1Char(','), pos);
    bool ok = false;
    const int length = line.mid(pos, lengthEnd < 0 ? -1 : lengthEnd - pos).trimmed().toInt(&ok);
    if (!ok || lengthEnd < 0 || length < 0)
        return std::nullopt;
    const QString text = line.mid(lengthEnd + 1, length);
    QString rest = line.mid(lengthEnd + 1 + text.size());
    if (rest.startsWith(QLatin1Char(',')))
        rest.remove(0, 1);
    if (!text.contains(kPlaceholder))
        return line;
    const QString newText = replacePlaceholders(archive, text);
    return line.left(pos) + QString::number(newText.size()) + QLatin1Char(',') + newText + QLatin1Char(',') + rest;
}

}  // namespace

QString FrameCopyFileName(const QString& templateFile)
{
    return GetProgramTempDir() + QFileInfo(templateFile).fileName();
}

QString FrameFieldValue(TArchiveDB* archive, const QString& fieldName)
{
    if (!archive)
        return {};
    const TField* field = archive->QueryDoc().FindField(fieldName);
    if (!field || field->IsNull())
        return {};
    if (IsDateTimeType(field->DataType()))
        return DateTimeDisplayText(field->AsDateTime(), ftDate);
    return field->AsString();
}

int FrameOemCodePage()
{
    const TConfiguration* config = Configuration();
    return config && config->OemCodePage >= 1 ? config->OemCodePage : kDefaultOemCodePage;
}

namespace {

// The bytes of a character (a code point) in code page 850; "?" when it has none.
QByteArray cp850Bytes(char32_t u)
{
    if (u < 0x80)
        return QByteArray(1, char(u));
    const auto* hit = std::find(std::begin(kCp850High), std::end(kCp850High), u);
    return QByteArray(1, hit == std::end(kCp850High) ? '?' : char(0x80 + (hit - std::begin(kCp850High))));
}

// The system's converter from UTF-8 into a code page; closed when it goes.
class TCodePageEncoder {
public:
    // Code page 0 opens no converter.
    explicit TCodePageEncoder(int codePage)
        : m_handle(codePage > 0 ? iconv_open(("CP" + QByteArray::number(codePage)).constData(), "UTF-8")
                                : reinterpret_cast<iconv_t>(-1))
    {
    }
    ~TCodePageEncoder()
    {
        if (valid())
            iconv_close(m_handle);
    }
    TCodePageEncoder(const TCodePageEncoder&) = delete;
    TCodePageEncoder& operator=(const TCodePageEncoder&) = delete;

    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // The bytes of one character; "?" when the code page has none.
    QByteArray bytesOf(char32_t u)
    {
        QByteArray in = QString::fromUcs4(&u, 1).toUtf8();
        char out[16];
        char* inPtr = in.data();
        size_t inLeft = size_t(in.size());
        char* outPtr = out;
        size_t outLeft = sizeof out;
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_handle, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
            return QByteArrayLiteral("?");
        // A stateful code page ends with its shift back to the initial state.
        iconv(m_handle, nullptr, nullptr, &outPtr, &outLeft);
        return QByteArray(out, qsizetype(outPtr - out));
    }

private:
    iconv_t m_handle;
};

}  // namespace

QString CharToOemAnsi(const QString& text, int codePage)
{
    // Code page 850 comes from the table; others from the system's converter when it knows them.
    TCodePageEncoder encoder(codePage == kDefaultOemCodePage ? 0 : codePage);
    const bool convert = codePage != kDefaultOemCodePage && encoder.valid();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t u : text.toUcs4())
        bytes += u < 0x80 ? QByteArray(1, char(u)) : convert ? encoder.bytesOf(u) : cp850Bytes(u);
    return fromAnsi(bytes);
}

void DxfCreateFrame(TArchiveDB* archive, const QString& templateFile)
{
    if (templateMissing(templateFile))
        return;
    TTextEncoding encoding = TTextEncoding::Ansi;
    QStringList lines = linesOf(DecodeTextFile(readWhole(templateFile), &encoding));
    for (QString& line : lines)
        if (line.startsWith(kPlaceholder, Qt::CaseSensitive))
            line = FrameFieldValue(archive, line.mid(kPlaceholder.size()));
    WriteAnsiStringToFile(ByteOrderMark(encoding) +
                              EncodeText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), encoding),
                          FrameCopyFileName(templateFile), true);
}

void MegaCreateFrame(TArchiveDB* archive, const QString& templateFile, bool charToOem)
{
    QString fileName = templateFile;
    if (!QFileInfo(fileName).isFile() && !fileName.contains(QLatin1Char('/')) && Configuration())
        fileName = Configuration()->CommonFilesPath + QStringLiteral("Template/") + fileName;
    if (templateMissing(fileName))
        return;
    TTextEncoding encoding = TTextEncoding::Ansi;
    QStringList lines = linesOf(DecodeTextFile(readWhole(fileName), &encoding));
    lines.prepend(QStringLiteral("REM     Zevara ") + ProgramVersionText());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!line.contains(QLatin1String("TEXT")) || !line.contains(kPlaceholder))
            continue;
        const std::optional<QString> changed = cdlLine(archive, line);
        if (!changed) {
            MessageDlgText(nullptr, LoadResString(rsFrameCdlLength), TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK});
            continue;
        }
        if (*changed != line)
            lines[i] = charToOem ? CharToOemAnsi(*changed, FrameOemCodePage()) : *changed;
    }
    lines << QStringLiteral("POS     0,0,0");
    WriteAnsiStringToFile(ByteOrderMark(encoding) + EncodeText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), encoding),
                          FrameCopyFileName(fileName), true);
}

}  // namespace zv
