/*
 * Supplies the decisions and texts for registering document types, without storing anything
 * itself. RegistrationExtension reduces a file name to the lower-case suffix that the other
 * functions work with. A TFileTypeProvider answers what the desktop knows about that suffix, and
 * DecideAutoRegistWay turns such facts into one way of registering. The remaining functions give
 * names, extra extensions and pictures for new types and the fixed data of the built-in kinds.
 */
#include "database/auto_registration.h"

#include <QMimeDatabase>

#include "foundation/exceptions.h"
#include "foundation/platform/file_types.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

constexpr int kPdfImage = 88;
constexpr int kNoteImage = 69;
constexpr int kUrlImage = 13;
constexpr int kEMailImage = 16;

class TDesktopFileTypes final : public TFileTypeProvider {
public:
    QString FriendlyTypeName(const QString& ext) const override
    {
        // Several types can claim one suffix; the first in the list gives the name.
        const QList<QMimeType> types = typesOf(ext);
        return types.isEmpty() ? QString() : types.first().comment();
    }

    QString AssociatedProgram(const QString& ext) const override
    {
        // A suffix that matches no type ends here, so GetAssociatedProgram is asked only about
        // extensions KnowsExtension accepts.
        if (!KnowsExtension(ext))
            return {};
        return GetAssociatedProgram(QStringLiteral("x.") + ext);
    }

    bool KnowsExtension(const QString& ext) const override { return !typesOf(ext).isEmpty(); }

private:
    // Only the types whose file-name patterns match the suffix: no content sniffing and no
    // fallback type.
    static QList<QMimeType> typesOf(const QString& ext)
    {
        if (ext.isEmpty())
            return {};
        // The lookup matches file-name patterns such as "*.pdf", so the bare suffix needs a
        // made-up base name; "pdf" is asked as "x.pdf". The file need not exist.
        return QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + ext);
    }
};

}  // namespace

QPixmap TFileTypeProvider::TypeIcon(const QString& fileOrExt) const
{
    QPixmap icon;
    if (!GetFileTypeIconBitmap(fileOrExt, false, icon))
        return {};
    return icon;
}

std::unique_ptr<TFileTypeProvider> CreateDesktopFileTypeProvider()
{
    return std::make_unique<TDesktopFileTypes>();
}

QString RegistrationExtension(const QString& docFileOrExt)
{
    QString text = docFileOrExt.toLower();
    // A bare "PDF" becomes ".pdf" here, so that the search for the last dot treats it like a file
    // name and gives "pdf".
    if (!text.contains(QLatin1Char('.')))
        text.prepend(QLatin1Char('.'));
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    // A dot before the last slash belongs to a folder: "/a.b/readme" has its dot at 2 and its
    // slash at 4, so there is no extension.
    if (dot < slash)
        return {};
    return text.mid(dot + 1);
}

QString DefaultExtName(const QString& ext)
{
    return SafeFormat(LoadResString(rsExtDefaultName), {ext.toUpper()});
}

QString NewDocTypeBaseName(const QString& applName, const QString& friendlyName, const QString& ext,
                           int maxLength)
{
    QString name = applName.isEmpty() ? friendlyName : applName;
    // Blanks count as no name, but a name that passes keeps its surrounding blanks.
    if (name.trimmed().isEmpty())
        name = SafeFormat(LoadResString(rsDocTypeDefaultName), {ext.toUpper()});
    return name.left(maxLength);
}

QString UniqueDocTypeName(const QString& name, const std::function<bool(const QString&)>& exists)
{
    if (!exists(name))
        return name;
    // The number goes onto the original name each time, not onto the last candidate: with "Brief"
    // and "Brief1" taken the result is "Brief2".
    for (int n = 1;; ++n) {
        const QString candidate = name + QString::number(n);
        if (!exists(candidate))
            return candidate;
    }
}

QList<TExtraExtension> ExtraExtensionsOf(const QString& mainExt)
{
    const QString ext = mainExt.toLower();
    if (ext == QLatin1String("docx"))
        return {{QStringLiteral("doc"), QStringLiteral("Word")},
                {QStringLiteral("rtf"), QStringLiteral("Rich Text Format")},
                {QStringLiteral("docm"), SafeFormat(LoadResString(rsWithMacros), {QStringLiteral("Word XML")})}};
    if (ext == QLatin1String("xlsx"))
        return {{QStringLiteral("xls"), QStringLiteral("Excel")},
                {QStringLiteral("xlsm"), SafeFormat(LoadResString(rsWithMacros), {QStringLiteral("Excel XML")})},
                {QStringLiteral("csv"), SafeFormat(LoadResString(rsExtDefaultName), {QStringLiteral("CSV")})}};
    return {};
}

TSpecialDocTypeInfo SpecialDocTypeInfo(TDocType kind, bool outlookTypeExists)
{
    switch (kind) {
    case dctNote:
        return {dctNote, LoadResString(rsDocTypeNote), LoadResString(rsDocTypeNotes), kNoteImage, {}, {}};
    case dctUrl: {
        QList<TExtraExtension> extensions;
        for (const char* ext : {"htm", "html", "mht", "mhtml"}) {
            const QString e = QString::fromLatin1(ext);
            extensions.append({e, e.toUpper() + QStringLiteral("-Datei")});
        }
        return {dctUrl, LoadResString(rsDocTypeUrl), LoadResString(rsDocTypeUrls), kUrlImage,
                QStringLiteral("htm"), extensions};
    }
    case dctEMail: {
        QList<TExtraExtension> extensions{{QStringLiteral("eml"), QStringLiteral("Outlook Express Mail")}};
        // "msg" is left to an existing Outlook type, so that two types do not claim it; "eml" and
        // "nws" are always listed.
        if (!outlookTypeExists)
            extensions.append({QStringLiteral("msg"), QStringLiteral("Outlook Mail")});
        extensions.append({QStringLiteral("nws"), QStringLiteral("News Beitrag")});
        return {dctEMail, LoadResString(rsDocTypeEMail), LoadResString(rsDocTypeEMails), kEMailImage, {},
                extensions};
    }
    case dctUnknown:
    case dctFile:
        break;
    }
    // Reached by the two kinds listed above and by any number outside the enumeration, so a caller
    // never gets a half-filled record.
    throw EDeveloperError(QStringLiteral("DocType in AutoRegistSpecialDocType nicht definiert"));
}

int FallbackDocTypeImage(const QString& ext)
{
    return ext.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? kPdfImage : 0;
}

QString EMailViewerMacro()
{
    return LoadResString(rsEMailViewerMacroComment) + QStringLiteral("\r\n{ViewEMail:{CurrDocFileName}}");
}

TAutoRegistWay DecideAutoRegistWay(const TAutoRegistFacts& facts)
{
    // Either fact alone is enough to go on: a known extension without a program can still get a
    // type of its own.
    if (!facts.programExists && !facts.extensionKnown)
        return TAutoRegistWay::DefaultImportType;
    // The order of the tests matters: a type that already runs the program wins over the e-mail
    // type. A requested name that differs from that type skips this branch. With type "Word" of
    // main extension "docx" and no requested name, "rtf" gives ExistingType and "docx"
    // AlreadyMain; requesting "Brief" gives NewType.
    if (!facts.typeByProgram.isEmpty() && (facts.applName.isEmpty() || facts.applName == facts.typeByProgram)) {
        if (facts.typeByProgramMainExt.compare(facts.ext, Qt::CaseInsensitive) == 0)
            return TAutoRegistWay::AlreadyMain;
        return TAutoRegistWay::ExistingType;
    }
    // These comparisons are exact, so the extension must arrive in lower case, as
    // RegistrationExtension returns it.
    if (facts.ext == QLatin1String("eml") || facts.ext == QLatin1String("nws"))
        return TAutoRegistWay::EMailType;
    return TAutoRegistWay::NewType;
}

}  // namespace zv
