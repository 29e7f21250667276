/*
 * Turns one line of a layout description into the values of a control and makes names for the
 * components built from it. ParseLayoutLine clears the control, reads the fields by position,
 * scales the geometry through the parent container and lets that container complete the database
 * field last.
 */
#include "forms/ze_lay_control.h"

#include <QLocale>
#include <QObject>

#include "forms/layout_line.h"

namespace zv {

namespace {

// The integer of a position, or `def` when it is empty or no integer.
int positionInt(const QString& text, int def)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : def;
}

}  // namespace

TZeLayControl::TZeLayControl(TLayoutContainer* parentContainer) : m_parentContainer(parentContainer) {}

void TZeLayControl::reset()
{
    // Assigning a fresh object sets every member back to its default, also members added later.
    // The container is the one value carried over.
    TLayoutContainer* panel = m_parentContainer;
    *this = TZeLayControl(panel);
}

void TZeLayControl::ParseLayoutLine(const QString& line)
{
    if (!m_parentContainer)
        return;
    reset();

    const QStringList values = SplitLayoutLine(line);
    // Positions count from 1, and one past the end reads as empty text, so a short line simply
    // gets the defaults.
    const auto at = [&values](int position) { return values.value(position - 1); };
    const QLocale locale;
    m_compoType = at(1);
    m_compoTypeNo = positionInt(at(2), kTagFreeText);
    m_iniLeft = at(3);
    m_iniTop = at(4);
    m_iniWidth = at(5);
    m_iniHeight = at(6);
    m_left = m_parentContainer->ScaleDesignToMonitor(positionInt(m_iniLeft, 0));
    m_top = m_parentContainer->ScaleDesignToMonitor(positionInt(m_iniTop, 0));
    m_width = m_parentContainer->ScaleDesignToMonitor(positionInt(m_iniWidth, 0));
    m_height = m_parentContainer->ScaleDesignToMonitor(positionInt(m_iniHeight, 0));
    // Tests the raw text, since m_left already holds the scaled value.
    if (m_iniLeft == QLatin1String("-1"))
        m_align = alClient;
    m_text = at(7);
    m_table = at(8);
    m_dbField = locale.toLower(at(9));
    m_lookupDB = at(10);
    m_lookupField = locale.toLower(at(11));
    m_transparent = at(12) == QLatin1String("1");
    m_groupHeader = at(13) == QLatin1String("1");

    m_fieldMissing = false;
    if (m_dbField.isEmpty())
        return;
    // Comes last, because the container receives the control with its table and field names
    // already filled in.
    if (!m_parentContainer->CompleteFieldDescription(*this))
        m_fieldMissing = true;
}

bool IsLayoutComponent(const QString& componentName)
{
    return componentName.startsWith(QLatin1String(kLayoutComponentPrefix));
}

bool IsLayoutComponent(const QObject* component)
{
    return component && IsLayoutComponent(component->objectName());
}

// For the panel "LayoutPanelMain" and tag 5 it tries the prefix plus "Main_5_1", then "Main_5_2",
// until a name is free. Without a nameTaken function the first name is returned; a function that
// never answers false would keep the loop running.
QString UniqueLayoutName(const QString& panelName, int tag, const std::function<bool(const QString&)>& nameTaken)
{
    QString shortName = panelName;
    const qsizetype at = shortName.indexOf(QLatin1String("LayoutPanel"));
    // 11 is the length of "LayoutPanel".
    if (at >= 0)
        shortName.remove(at, 11);
    for (int n = 1;; ++n) {
        const QString name = QLatin1String(kLayoutComponentPrefix) + shortName + u'_' + QString::number(tag) + u'_'
            + QString::number(n);
        if (!nameTaken || !nameTaken(name))
            return name;
    }
}

}  // namespace zv
