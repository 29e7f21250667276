/*
 * Turns a described control, a profile file or a command into one line of text and tests whether
 * it holds the search text. All three ways end in SearchTextMatches, so case and empty input are
 * treated alike. Control texts pass through SearchableText first, and the display text of a hit is
 * built from the very text that was compared. No state is kept between calls.
 */
#include "options/option_search.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include "database/secure_setting_text.h"
#include "foundation/files/text_encoding.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

// Page words of the hits that lead to a page.
const QString kProfilesWord = QStringLiteral("Profile");
const QString kPaperFormatsWord = QStringLiteral("Papierformate");
const QString kDirectoriesWord = QStringLiteral("Verzeichnisse");
const QString kCommandsWord = QStringLiteral("Befehle");

// Entries are tested one by one, so a search text cannot match across two lines, and the hit shows
// one line instead of the whole memo or tree.
QString firstMatching(const QStringList& lines, const QString& searchText)
{
    for (const QString& line : lines) {
        if (SearchTextMatches(line, searchText))
            return line;
    }
    return {};
}

QString withoutLinkTags(QString caption)
{
    // Removes everything from an opening angle bracket to the next closing one and keeps the words
    // between the tags. Static, so the pattern is compiled once.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    return caption.remove(tags);
}

// The value of "name=value" lines for the name, compared without case; empty when missing.
QString valueOf(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        // The first "=" splits the line: "a=b=c" gives the name "a" and the value "b=c". A line
        // without "=" is passed over.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

}  // namespace

bool SearchTextMatches(const QString& text, const QString& searchText)
{
    // QString finds an empty text in every string, so without this test an empty search would hit
    // everything.
    if (searchText.isEmpty())
        return false;
    const QLocale locale;
    return locale.toUpper(text).contains(locale.toUpper(searchText));
}

QString SearchableText(const TSearchableControl& control, const QString& searchText)
{
    const QString lineBreak = QStringLiteral("\n");
    QString text;
    switch (control.kind) {
    case TSearchControlKind::Caption:
    case TSearchControlKind::Text:
        text = control.caption;
        break;
    case TSearchControlKind::LinkCaption:
        text = withoutLinkTags(control.caption);
        break;
    case TSearchControlKind::Memo:
    case TSearchControlKind::Tree:
        // Empty when no entry matches; ControlHitText then finds no match either and returns
        // nothing.
        text = firstMatching(control.items, searchText);
        break;
    case TSearchControlKind::Combo:
    case TSearchControlKind::RadioGroup:
        text = control.caption + lineBreak + control.items.join(lineBreak);
        break;
    case TSearchControlKind::List:
        text = control.items.join(lineBreak);
        break;
    }
    // The pair goes first; otherwise one "\r\n" would turn into two separators.
    text.replace(QLatin1String("\r\n"), QLatin1String(", "));
    text.replace(QLatin1Char('\n'), QLatin1String(", "));
    text.replace(QLatin1Char('\r'), QLatin1String(", "));
    return StripAccelerators(text);
}

QString ControlHitText(const TSearchableControl& control, const QString& searchText)
{
    const QString text = SearchableText(control, searchText);
    if (!SearchTextMatches(text, searchText))
        return {};
    // The page caption is put in front only after the match, so a search for the page's name does
    // not hit each control on it.
    return control.pageCaption.isEmpty() ? text : control.pageCaption + QStringLiteral(": ") + text;
}

bool CommonFileContains(const QString& commonFilesPath, const QString& fileName, const QString& searchText)
{
    QFile file(commonFilesPath + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll reports no failure itself and may return part of the file, so the error state has to
    // be asked.
    if (file.error() != QFileDevice::NoError)
        return false;
    return SearchTextMatches(DecodeTextFile(bytes), searchText);
}

QList<TOptionPageHit> ProfileFileHits(const QString& commonFilesPath, const QString& searchText)
{
    struct ProfileFile {
        const QString& word;
        const char* fileName;
        const char* page;
    };
    const ProfileFile files[] = {{kProfilesWord, "scan.ini", "TabSh7aScanprofile"},
                                 {kPaperFormatsWord, "pagesize.ini", "TabSh7bPageFormats"},
                                 {kDirectoriesWord, "import.ini", "TabSh8aDirectories"}};
    QList<TOptionPageHit> hits;
    for (const ProfileFile& file : files) {
        const QString fileName = QLatin1String(file.fileName);
        if (CommonFileContains(commonFilesPath, fileName, searchText))
            hits.append({file.word + QStringLiteral(": ") + fileName, QLatin1String(file.page)});
    }
    return hits;
}

std::optional<TOptionPageHit> CommandHit(const QList<TSearchCommand>& commands, const QStringList& generalVisibilities,
                                         const QStringList& archiveVisibilities, const QString& searchText)
{
    const std::pair<const QStringList*, const char*> scopes[] = {{&generalVisibilities, "TabSh10bActionsGeneral"},
                                                                 {&archiveVisibilities, "TabSh10bActionsArchive"}};
    // Commands form the outer loop: for one command the general page wins over the archive page,
    // but an earlier command's archive hit wins over a later command's general hit.
    for (const TSearchCommand& command : commands) {
        const QString caption = StripAccelerators(command.caption);
        for (const auto& [visibilities, page] : scopes) {
            const QString text =
                caption + QStringLiteral(" = ") + SecureSettingToText(valueOf(*visibilities, command.name));
            if (SearchTextMatches(text, searchText))
                return TOptionPageHit{kCommandsWord + QStringLiteral(": ") + text, QLatin1String(page)};
        }
    }
    return std::nullopt;
}

}  // namespace zv
