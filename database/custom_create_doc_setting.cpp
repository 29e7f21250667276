#include "database/custom_create_doc_setting.h"

namespace zv {

namespace {
qsizetype indexOfName(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (NameOfValueLine(lines.at(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
}  // namespace

QString NameOfValueLine(const QString& line)
{
    const qsizetype pos = line.indexOf(u'=');
    return pos < 0 ? line : line.left(pos);
}

QString ValueOfValueLine(const QString& line)
{
    const qsizetype pos = line.indexOf(u'=');
    return pos < 0 ? QString() : line.mid(pos + 1);
}

QString TCustomCreateDocSetting::DefaultFieldValue(const QString& name) const
{
    const qsizetype i = indexOfName(m_defaultFields, name);
    return i < 0 ? QString() : ValueOfValueLine(m_defaultFields.at(i));
}

void TCustomCreateDocSetting::SetDefaultFieldValue(const QString& name, const QString& value)
{
    const qsizetype i = indexOfName(m_defaultFields, name);
    if (value.isEmpty()) {
        if (i >= 0)
            m_defaultFields.removeAt(i);
        return;
    }
    const QString line = name + u'=' + value;
    if (i < 0)
        m_defaultFields.append(line);
    else
        m_defaultFields[i] = line;
}

}  // namespace zv
