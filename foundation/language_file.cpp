#include "foundation/language_file.h"

#include <QFile>

#include "foundation/files/file_errors.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rserrLanguageFileLine, "Die Sprachdatei \"%s\" ist in Zeile %d fehlerhaft.");

QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        switch (text.at(++i).unicode()) {
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        default:
            out += text.at(i);
            break;
        }
    }
    return out;
}

}  // namespace

QHash<QString, QString> ReadLanguageFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, fileName);
    QString content = QString::fromUtf8(file.readAll());
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    QHash<QString, QString> texts;
    int lineNo = 0;
    for (QStringView line : QStringView(content).split(u'\n')) {
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u';'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) {
            throw EZeError(SafeFormat(LoadResString(rserrLanguageFileLine), {fileName, lineNo}));
        }
        texts.insert(line.left(eq).trimmed().toString(), unescape(line.mid(eq + 1)));
    }
    return texts;
}

}  // namespace zv
