/*
 * Looks up and edits "name=value" lines held in a plain string list; the default fields of a
 * setting are one such list. Reading, replacing and removing all go through IndexOfValueName, so
 * of several lines with the same name the first one counts and the others stay hidden behind it.
 */
#include "database/custom_create_doc_setting.h"

namespace zv {

QString NameOfValueLine(const QString& line)
{
    const qsizetype pos = line.indexOf(u'=');
    return pos < 0 ? line : line.left(pos);
}

QString ValueOfValueLine(const QString& line)
{
    // A further "=" belongs to the value: "Filter=a=b" gives "a=b".
    const qsizetype pos = line.indexOf(u'=');
    return pos < 0 ? QString() : line.mid(pos + 1);
}

qsizetype IndexOfValueName(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (NameOfValueLine(lines.at(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ValueOfName(const QStringList& lines, const QString& name)
{
    const qsizetype i = IndexOfValueName(lines, name);
    return i < 0 ? QString() : ValueOfValueLine(lines.at(i));
}

void SetValueOfName(QStringList& lines, const QString& name, const QString& value)
{
    const qsizetype i = IndexOfValueName(lines, name);
    // Replacing rewrites the whole line, so the name takes on the caller's spelling.
    const QString line = name + u'=' + value;
    if (i < 0)
        lines.append(line);
    else
        lines[i] = line;
}

QString TCustomCreateDocSetting::DefaultFieldValue(const QString& name) const
{
    return ValueOfName(m_defaultFields, name);
}

void TCustomCreateDocSetting::SetDefaultFieldValue(const QString& name, const QString& value)
{
    if (value.isEmpty()) {
        const qsizetype i = IndexOfValueName(m_defaultFields, name);
        if (i >= 0)
            m_defaultFields.removeAt(i);
        return;
    }
    SetValueOfName(m_defaultFields, name, value);
}

}  // namespace zv
