#include "database/file_extensions.h"

#include "foundation/filter_literal.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsAllFilesFilter, "Alle Dateien (*.*)|*.*");
ZV_RESTEXT(rsExtFileSuffix, "Datei");

QString NormalizeFileExt(const QString& ext)
{
    QString result = ext;
    result.remove(u'.');
    return result.toLower();
}

QString StripLeadingDot(const QString& ext)
{
    return ext.startsWith(u'.') ? ext.mid(1) : ext;
}

QStringList SplitExtensionList(const QString& text)
{
    QString list = StripLeadingDot(text);
    if (list.endsWith(u'.'))
        list.chop(1);
    return list.split(u'.', Qt::SkipEmptyParts);
}

QString FileExtCondition(const QStringList& extensions, QVariantList& values)
{
    QStringList markers;
    for (const QString& ext : extensions) {
        markers << QStringLiteral(":parFileExt%1").arg(values.size() + 1);
        values << ext;
    }
    if (markers.size() == 1)
        return QStringLiteral("WHERE fileext=") + markers.first();
    return QStringLiteral("WHERE fileext IN (") + markers.join(u',') + u')';
}

QString BuildDlgFilter(const QString& displayName, const QString& ext)
{
    const QString pattern = QStringLiteral("*.") + ext;
    return displayName + QStringLiteral(" (") + pattern + QStringLiteral(")|") + pattern;
}

QString BuildApplExtList(const QString& applName, const QString& mainExt,
                         const QList<TDlgExtension>& additional, bool forOpenDlg)
{
    QString text;
    if (!mainExt.isEmpty())
        text = forOpenDlg ? BuildDlgFilter(applName, mainExt) : QStringLiteral("*.") + mainExt;
    for (const TDlgExtension& ext : additional) {
        if (forOpenDlg)
            text += u'|' + BuildDlgFilter(ext.dlgFilterName, ext.fileExt);
        else
            text += QStringLiteral(";*.") + ext.fileExt;
    }
    if (text.startsWith(u';') || text.startsWith(u'|'))
        text.remove(0, 1);
    return text;
}

QString UnknownExtDisplayName(const QString& ext)
{
    return ext.toUpper() + u'-' + LoadResString(rsExtFileSuffix);
}

QString AllFilesDlgFilter()
{
    return LoadResString(rsAllFilesFilter);
}

void AppendExtToDottedList(QString& list, const QString& ext)
{
    if (!list.contains(u'.' + ext + u'.'))
        list += ext + u'.';
}

QString ApplNameFilterText(const QStringList& applNames)
{
    QStringList parts;
    for (const QString& name : applNames)
        parts << QStringLiteral("(applname=") + FilterStringLiteral(name) + u')';
    return parts.join(QStringLiteral(" OR "));
}

}  // namespace zv
