#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// One argument of a Desktop Entry "Exec" line: "%" doubled, and quoted (with the double quote,
// backtick, dollar and backslash escaped) when it is empty or holds a reserved character.
QString DesktopExecArgument(const QString& argument);

// An "Exec" line from a program and its arguments.
QString DesktopExecLine(const QStringList& arguments);

// A string value of a Desktop Entry file: backslashes and line breaks escaped.
QString DesktopEntryValue(QString value);

}  // namespace zv
