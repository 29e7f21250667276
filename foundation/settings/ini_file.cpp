#include "foundation/settings/ini_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QLockFile>
#include <QSet>
#include <QSaveFile>

#include "foundation/ansi_codec.h"
#include "foundation/date_text.h"
#include "foundation/files/file_errors.h"
#include "foundation/res_text.h"
#include "foundation/files/text_encoding.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

ZV_RESTEXT(rsIniSectionCopyOf, "Kopie von %s");
ZV_RESTEXT(rsIniSectionCopyNOf, "Kopie (%0:d) von %1:s");
ZV_RESTEXT(rsIniCannotWrite, "In %s kann nicht geschrieben werden");
ZV_RESTEXT(rsIniLockIsFolder, "In %0:s kann nicht geschrieben werden: \"%1:s\" ist ein Ordner.");
ZV_RESTEXT(rsIniInvalidEntry,
           "Abschnitt, Schlüssel oder Wert kann so nicht in eine INI-Datei geschrieben werden: [%0:s] %1:s");

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

enum class LineKind { Blank, Comment, Section, Key, Other };

struct Line {
    QString text;      // the line without its line end
    QByteArray raw;    // the bytes read for it; empty once the line was changed
    bool hasRaw = false;
    QByteArray eol;    // the line end read for it (empty for a last line without one)
};

struct Parsed {
    LineKind kind = LineKind::Other;
    QString name;  // section or key name
};

Parsed parseLine(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {LineKind::Blank, {}};
    if (t.startsWith(u';'))
        return {LineKind::Comment, {}};
    if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']'))
        return {LineKind::Section, t.mid(1, t.size() - 2).trimmed()};
    const qsizetype eq = t.indexOf(u'=');
    if (eq > 0) {
        const QString name = t.left(eq).trimmed();
        if (!name.isEmpty())
            return {LineKind::Key, name};
    }
    return {LineKind::Other, {}};
}

QString valueOf(const QString& keyLine)
{
    return keyLine.mid(keyLine.indexOf(u'=') + 1).trimmed();
}

// Identity of the file on disk, to notice a change by another object or process.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& fileName)
{
    FileStamp s;
    struct stat st {};
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

bool fitsAnsi(const QString& text)
{
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii || fromAnsi(toAnsi(text)) == text;
}

// Splits the text of one file into lines; `eolOf` gives each line end as bytes.
template <typename Str, typename MakeLine>
void splitLines(const Str& data, MakeLine makeLine)
{
    qsizetype start = 0;
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        const auto c = data[i];
        if (c == '\r' || c == '\n') {
            const qsizetype eolLen = (c == '\r' && i + 1 < n && data[i + 1] == '\n') ? 2 : 1;
            makeLine(start, i - start, i, eolLen);
            i += eolLen;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n)
        makeLine(start, n - start, n, 0);
}

struct Section {
    QString name;
    int header = 0;
    int end = 0;                  // one past the section's last line
    QHash<QString, int> keys;     // folded key name -> first line with it
};

// Parses an integer as the INI reads it: decimal, or hexadecimal after "0x" or "$".
std::optional<int> parseInteger(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || t.startsWith(u'$')) {
        const QString digits = t.mid(t.startsWith(u'$') ? 1 : 2);
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        const quint32 u = digits.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        v = qint32(u);
    } else {
        for (QChar c : t) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        v = t.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

// Fills a "%s" text with one name (the texts of this unit take exactly one).
QString withName(const ResText& text, const QString& name)
{
    return SafeFormat(LoadResString(text), {name});
}

}  // namespace

QString FreeCopySectionName(const QString& base, const std::function<bool(const QString&)>& taken)
{
    QString name = SafeFormat(LoadResString(rsIniSectionCopyOf), {base});
    for (int n = 2; taken(name); ++n)
        name = SafeFormat(LoadResString(rsIniSectionCopyNOf), {n, base});
    return name;
}

std::optional<QString> IniSectionNameOfLine(const QString& line)
{
    const Parsed p = parseLine(line);
    if (p.kind != LineKind::Section)
        return std::nullopt;
    return p.name;
}

struct TCustomIniFile::Private {
    QString fileName;
    Mode mode = Mode::InMemory;
    TIniEncoding encoding = TIniEncoding::Utf8;
    QByteArray defaultEol = kCrLf;
    QByteArray oddTrailingByte;  // the byte after the last whole character of a UTF-16 file
    std::vector<Line> lines;
    bool modified = false;
    bool unreadable = false;   // the file exists but could not be read: never replace it
    bool loggedUnreadable = false;
    FileStamp stamp;

    // Index over the lines, rebuilt after lines were inserted or removed.
    mutable bool indexValid = false;
    mutable std::vector<Section> sections;
    mutable QHash<QString, int> sectionIndex;  // folded section name -> first section

    void load();
    void refreshIfChanged();
    void save();
    void buildIndex() const;
    const Section* findSection(const QString& name) const;
    int findKey(const QString& section, const QString& ident) const;
    int lastEntryLine(const Section& s) const;
    void appendSection(const QString& name);
    QStringList sectionLines(const QString& section, bool withValues);
    void setLineText(int index, const QString& text);
    void insertLine(int index, const QString& text);
    void removeLines(int first, int count);
    void noteText(const QString& text);
    void reencode(TIniEncoding to);
    void changed();
    // Sets the key's value (a new key after the section's last one), the lock already held.
    void writeValue(const QString& section, const QString& ident, const QString& value);
    QByteArray serialize() const;
};

void TCustomIniFile::Private::load()
{
    lines.clear();
    indexValid = false;
    modified = false;
    unreadable = false;
    encoding = TIniEncoding::Utf8;
    defaultEol = kCrLf;
    oddTrailingByte.clear();
    stamp = stampOf(fileName);
    if (fileName.isEmpty() || !stamp.exists)
        return;

    QFile file(fileName);
    QByteArray data;
    bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        data = file.readAll();
        ok = file.error() == QFileDevice::NoError;
    }
    if (!ok) {
        unreadable = true;
        if (!loggedUnreadable) {
            loggedUnreadable = true;
            WriteErrorLog(withName(sFileNotReadable, fileName) + QLatin1Char(' ') + file.errorString());
        }
        return;
    }

    bool firstEol = true;
    auto noteEol = [&](const QByteArray& eol) {
        if (firstEol && !eol.isEmpty()) {
            defaultEol = eol;
            firstEol = false;
        }
    };

    encoding = DetectTextEncoding(data);
    const QByteArrayView body = QByteArrayView(data).sliced(ByteOrderMark(encoding).size());
    if (encoding == TIniEncoding::Utf16LE || encoding == TIniEncoding::Utf16BE) {
        // A last character cut in half leaves one byte that is no text; it is kept for the save.
        const qsizetype whole = body.size() & ~qsizetype(1);
        oddTrailingByte = body.sliced(whole).toByteArray();
        const QString text = DecodeText(body.first(whole), encoding);
        splitLines(text, [&](qsizetype start, qsizetype len, qsizetype eolStart, qsizetype eolLen) {
            Line l;
            l.text = text.mid(start, len);
            l.eol = text.mid(eolStart, eolLen).toLatin1();
            noteEol(l.eol);
            lines.push_back(std::move(l));
        });
        return;
    }

    // Windows-1252 or UTF-8: every line keeps its bytes until it is changed.
    splitLines(body, [&](qsizetype start, qsizetype len, qsizetype eolStart, qsizetype eolLen) {
        Line l;
        l.raw = body.sliced(start, len).toByteArray();
        l.hasRaw = true;
        l.text = DecodeText(l.raw, encoding);
        l.eol = body.sliced(eolStart, eolLen).toByteArray();
        noteEol(l.eol);
        lines.push_back(std::move(l));
    });
}

void TCustomIniFile::Private::refreshIfChanged()
{
    // Only a write-through object follows the file; an in-memory one keeps what it read.
    if (mode != Mode::WriteThrough || fileName.isEmpty())
        return;
    if (stampOf(fileName) != stamp)
        load();
}

QByteArray TCustomIniFile::Private::serialize() const
{
    QByteArray out = ByteOrderMark(encoding);
    const bool wide = encoding == TIniEncoding::Utf16LE || encoding == TIniEncoding::Utf16BE;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        out += (!wide && l.hasRaw) ? l.raw : EncodeText(l.text, encoding);
        QByteArray eol = l.eol;
        if (eol.isEmpty() && i + 1 < lines.size())
            eol = defaultEol;
        out += wide ? EncodeText(QString::fromLatin1(eol), encoding) : eol;
    }
    return out + oddTrailingByte;
}

void TCustomIniFile::Private::save()
{
    if (fileName.isEmpty())
        return;
    if (unreadable)
        throw EIniFileError(withName(rsIniCannotWrite, fileName));

    QSaveFile file(fileName);
    // Folders where only the file itself may be written (a shared settings folder) get the
    // file written in place; everywhere else the save replaces the file in one step.
    file.setDirectWriteFallback(true);
    const QByteArray data = serialize();
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EIniFileError(withName(rsIniCannotWrite, fileName));
    modified = false;
    stamp = stampOf(fileName);
}

void TCustomIniFile::Private::buildIndex() const
{
    if (indexValid)
        return;
    sections.clear();
    sectionIndex.clear();
    for (int i = 0; i < int(lines.size()); ++i) {
        const Parsed p = parseLine(lines[size_t(i)].text);
        if (p.kind == LineKind::Section) {
            if (!sections.empty())
                sections.back().end = i;
            Section s;
            s.name = p.name;
            s.header = i;
            s.end = int(lines.size());
            sections.push_back(std::move(s));
            sectionIndex.insert(p.name.toCaseFolded(), int(sections.size()) - 1);
            continue;
        }
        if (p.kind == LineKind::Key && !sections.empty()) {
            const QString folded = p.name.toCaseFolded();
            if (!sections.back().keys.contains(folded))
                sections.back().keys.insert(folded, i);
        }
    }
    // The first of several sections with the same name is the one that counts.
    for (int i = int(sections.size()) - 1; i >= 0; --i)
        sectionIndex.insert(sections[size_t(i)].name.toCaseFolded(), i);
    indexValid = true;
}

const Section* TCustomIniFile::Private::findSection(const QString& name) const
{
    buildIndex();
    const auto it = sectionIndex.constFind(name.trimmed().toCaseFolded());
    return it == sectionIndex.constEnd() ? nullptr : &sections[size_t(*it)];
}

int TCustomIniFile::Private::findKey(const QString& section, const QString& ident) const
{
    const Section* s = findSection(section);
    if (!s)
        return -1;
    return s->keys.value(ident.trimmed().toCaseFolded(), -1);
}

// The key names of a section in file order, or with `withValues` its "Name=Value" lines.
QStringList TCustomIniFile::Private::sectionLines(const QString& section, bool withValues)
{
    refreshIfChanged();
    QStringList out;
    const Section* s = findSection(section);
    if (!s)
        return out;
    for (int i = s->header + 1; i < s->end; ++i) {
        const QString& text = lines[size_t(i)].text;
        const Parsed p = parseLine(text);
        if (p.kind == LineKind::Key)
            out << (withValues ? p.name + QLatin1Char('=') + valueOf(text) : p.name);
    }
    return out;
}

// The section's last key or unknown line; its header when it has none.
int TCustomIniFile::Private::lastEntryLine(const Section& s) const
{
    int last = s.header;
    for (int i = s.header + 1; i < s.end; ++i) {
        const LineKind k = parseLine(lines[size_t(i)].text).kind;
        if (k == LineKind::Key || k == LineKind::Other)
            last = i;
    }
    return last;
}

// A new section's header at the end, after a blank line.
void TCustomIniFile::Private::appendSection(const QString& name)
{
    if (!lines.empty() && parseLine(lines.back().text).kind != LineKind::Blank)
        insertLine(int(lines.size()), QString());
    insertLine(int(lines.size()), QLatin1Char('[') + name + QLatin1Char(']'));
}

void TCustomIniFile::Private::noteText(const QString& text)
{
    if (encoding != TIniEncoding::Ansi || fitsAnsi(text))
        return;
    // The value does not fit Windows-1252: the whole file becomes UTF-8 with byte-order mark.
    reencode(TIniEncoding::Utf8);
}

// Every line is written again from its text; the stray byte of a UTF-16 file goes.
void TCustomIniFile::Private::reencode(TIniEncoding to)
{
    encoding = to;
    for (Line& l : lines) {
        l.raw.clear();
        l.hasRaw = false;
    }
    oddTrailingByte.clear();
}

void TCustomIniFile::Private::setLineText(int index, const QString& text)
{
    noteText(text);
    Line& l = lines[size_t(index)];
    l.text = text;
    l.raw.clear();
    l.hasRaw = false;
}

void TCustomIniFile::Private::insertLine(int index, const QString& text)
{
    noteText(text);
    Line l;
    l.text = text;
    // A line added at the end of the file gets a line end; the old last line keeps its own
    // (serialize() gives it the file's line end when it has none).
    l.eol = defaultEol;
    if (index < int(lines.size()) || lines.empty() || !lines.back().eol.isEmpty()) {
        lines.insert(lines.begin() + index, std::move(l));
    } else {
        lines.push_back(std::move(l));
    }
    indexValid = false;
}

void TCustomIniFile::Private::removeLines(int first, int count)
{
    if (count <= 0)
        return;
    lines.erase(lines.begin() + first, lines.begin() + first + count);
    indexValid = false;
}

void TCustomIniFile::Private::changed()
{
    modified = true;
    if (mode == Mode::WriteThrough)
        save();
}

namespace {

bool hasLineBreak(const QString& s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

}  // namespace

void CheckIniEntryWritable(const QString& section, const QString& ident, const QString& value)
{
    const QString key = ident.trimmed();
    const bool badKey = key.isEmpty() || key.contains(u'=') || key.startsWith(u';') || key.startsWith(u'[');
    if (badKey || section.trimmed().isEmpty() || hasLineBreak(section) || hasLineBreak(ident) || hasLineBreak(value))
        throw EIniFileError(SafeFormat(LoadResString(rsIniInvalidEntry), {section, ident}));
}

namespace {

// A writer holds the lock file of a write-through file while it re-reads and saves, so that
// writers in other objects or processes follow one after the other.
class IniWriteLock {
public:
    explicit IniWriteLock(const QString& fileName, bool active)
    {
        if (!active || fileName.isEmpty())
            return;
        const QString lockName = fileName + QStringLiteral(".lock");
        // A folder in the lock file's place would keep the lock busy until the wait runs out.
        if (QFileInfo(lockName).isDir())
            throw EIniFileError(SafeFormat(LoadResString(rsIniLockIsFolder), {fileName, lockName}));
        m_lock = std::make_unique<QLockFile>(lockName);
        if (m_lock->tryLock(10000))
            return;
        // A folder where the lock file cannot be created (only the file is writable) is
        // written without the lock; a lock held too long by another writer is an error.
        if (m_lock->error() == QLockFile::PermissionError) {
            m_lock.reset();
            return;
        }
        throw EIniFileError(withName(rsIniCannotWrite, fileName));
    }

private:
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace

TCustomIniFile::TCustomIniFile(const QString& fileName, Mode mode) : d(std::make_unique<Private>())
{
    d->fileName = fileName;
    d->mode = mode;
    d->load();
}

TCustomIniFile::~TCustomIniFile() = default;

const QString& TCustomIniFile::FileName() const
{
    return d->fileName;
}

TIniEncoding TCustomIniFile::Encoding() const
{
    return d->encoding;
}

void TCustomIniFile::SetEncoding(TIniEncoding encoding)
{
    IniWriteLock lock(d->fileName, d->mode == Mode::WriteThrough);
    d->refreshIfChanged();
    if (d->encoding == encoding)
        return;
    d->reencode(encoding);
    d->changed();
}

bool TCustomIniFile::SectionExists(const QString& section) const
{
    d->refreshIfChanged();
    return d->findSection(section) != nullptr;
}

bool TCustomIniFile::ValueExists(const QString& section, const QString& ident) const
{
    d->refreshIfChanged();
    return d->findKey(section, ident) >= 0;
}

QString TCustomIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    d->refreshIfChanged();
    const int line = d->findKey(section, ident);
    return line < 0 ? def : valueOf(d->lines[size_t(line)].text);
}

int TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    return parseInteger(ReadString(section, ident, QString())).value_or(def);
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    const auto v = parseInteger(ReadString(section, ident, QString()));
    return v ? *v != 0 : def;
}

double TCustomIniFile::ReadFloat(const QString& section, const QString& ident, double def) const
{
    const QString text = ReadString(section, ident, QString());
    if (text.isEmpty())
        return def;
    bool ok = false;
    const double v = QLocale().toDouble(text, &ok);
    return ok ? v : def;
}

QDate TCustomIniFile::ReadDate(const QString& section, const QString& ident, const QDate& def) const
{
    return TryTextToDate(ReadString(section, ident, QString())).value_or(def);
}

void TCustomIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    CheckIniEntryWritable(section, ident, value);
    IniWriteLock lock(d->fileName, d->mode == Mode::WriteThrough);
    d->refreshIfChanged();
    d->writeValue(section, ident, value);
}

QString TCustomIniFile::WriteStringIfEmpty(const QString& section, const QString& ident, const QString& value)
{
    CheckIniEntryWritable(section, ident, value);
    IniWriteLock lock(d->fileName, d->mode == Mode::WriteThrough);
    d->refreshIfChanged();
    const int line = d->findKey(section, ident);
    if (line >= 0) {
        const QString stored = valueOf(d->lines[size_t(line)].text);
        if (!stored.isEmpty())
            return stored;
    }
    d->writeValue(section, ident, value);
    return value;
}

void TCustomIniFile::Private::writeValue(const QString& section, const QString& ident, const QString& value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = ident.trimmed();
    const Section* s = findSection(sectionName);
    if (!s) {
        appendSection(sectionName);
        insertLine(int(lines.size()), keyName + QLatin1Char('=') + value);
        changed();
        return;
    }

    const int line = s->keys.value(keyName.toCaseFolded(), -1);
    if (line >= 0) {
        const QString& old = lines[size_t(line)].text;
        if (valueOf(old) == value && old.endsWith(value))
            return;
        // Keep the name as written and the blanks around "=".
        qsizetype cut = old.indexOf(u'=') + 1;
        while (cut < old.size() && old[cut].isSpace())
            ++cut;
        setLineText(line, old.left(cut) + value);
        changed();
        return;
    }

    // A new key goes after the section's last key, or right after its header.
    insertLine(lastEntryLine(*s) + 1, keyName + QLatin1Char('=') + value);
    changed();
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TCustomIniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    WriteString(section, ident, locale.toString(value, 'g', 15));
}

void TCustomIniFile::WriteDate(const QString& section, const QString& ident, const QDate& value)
{
    WriteString(section, ident, DateToText(value));
}

void TCustomIniFile::DeleteKey(const QString& section, const QString& ident)
{
    IniWriteLock lock(d->fileName, d->mode == Mode::WriteThrough);
    d->refreshIfChanged();
    const int line = d->findKey(section, ident);
    if (line < 0)
        return;
    d->removeLines(line, 1);
    d->changed();
}

void TCustomIniFile::EraseSection(const QString& section)
{
    IniWriteLock lock(d->fileName, d->mode == Mode::WriteThrough);
    d->refreshIfChanged();
    const QString folded = section.trimmed().toCaseFolded();
    bool erased = false;
    for (;;) {
        d->buildIndex();
        const Section* s = nullptr;
        for (const Section& candidate : d->sections) {
            if (candidate.name.toCaseFolded() == folded) {
                s = &candidate;
                break;
            }
        }
        if (!s)
            break;
        // The section goes up to its last key or unknown line and the blank lines after it;
        // comments that stand just before the next section belong to that one and stay.
        int last = d->lastEntryLine(*s);
        while (last + 1 < s->end && parseLine(d->lines[size_t(last + 1)].text).kind == LineKind::Blank)
            ++last;
        d->removeLines(s->header, last - s->header + 1);
        erased = true;
    }
    if (erased)
        d->changed();
}

void TCustomIniFile::AddSection(const QString& section)
{
    const QString name = section.trimmed();
    if (name.isEmpty() || hasLineBreak(name))
        throw EIniFileError(SafeFormat(LoadResString(rsIniInvalidEntry), {section, QString()}));
    IniWriteLock lock(d->fileName, d->mode == Mode::WriteThrough);
    d->refreshIfChanged();
    if (d->findSection(name))
        return;
    d->appendSection(name);
    d->changed();
}

QStringList TCustomIniFile::ReadSection(const QString& section) const
{
    return d->sectionLines(section, false);
}

QStringList TCustomIniFile::ReadSections() const
{
    d->refreshIfChanged();
    d->buildIndex();
    QStringList out;
    QSet<QString> seen;
    for (const Section& s : d->sections) {
        const QString folded = s.name.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        out << s.name;
    }
    return out;
}

QStringList TCustomIniFile::ReadSectionValues(const QString& section) const
{
    return d->sectionLines(section, true);
}

QStringList TCustomIniFile::GetStrings() const
{
    d->refreshIfChanged();
    QStringList out;
    out.reserve(qsizetype(d->lines.size()));
    for (const Line& l : d->lines)
        out << l.text;
    return out;
}

void TCustomIniFile::SetStrings(const QStringList& lines)
{
    for (const QString& l : lines) {
        if (hasLineBreak(l))
            throw EIniFileError(SafeFormat(LoadResString(rsIniInvalidEntry), {QString(), l}));
    }
    IniWriteLock lock(d->fileName, d->mode == Mode::WriteThrough);
    d->refreshIfChanged();
    d->lines.clear();
    d->indexValid = false;
    for (const QString& l : lines)
        d->insertLine(int(d->lines.size()), l);
    d->changed();
}

void TCustomIniFile::UpdateFile()
{
    if (d->modified)
        d->save();
}

TMemIniFile::TMemIniFile(const QString& fileName) : TCustomIniFile(fileName, Mode::InMemory) {}

TIniFile::TIniFile(const QString& fileName) : TCustomIniFile(fileName, Mode::WriteThrough) {}

QString ReadUrlShortcut(const QString& fileName)
{
    QString name = fileName;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".url");
    if (!QFileInfo::exists(name))
        return {};
    return TMemIniFile(name).ReadString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), QString());
}

bool WriteUrlShortcut(const QString& fileName, const QString& url)
{
    // The shortcut replaces a file of that name whole, and only once it is written: a refused
    // address leaves the old file as it was.
    const QString written = fileName + QStringLiteral(".~url");
    QFile::remove(written);
    try {
        TMemIniFile ini(written);
        ini.WriteString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), url);
        ini.UpdateFile();
    } catch (const EZeError& e) {
        QFile::remove(written);
        WriteErrorLog(e.message());
        return false;
    }
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(fileName).constData()) != 0) {
        QFile::remove(written);
        return false;
    }
    return true;
}

}  // namespace zv
