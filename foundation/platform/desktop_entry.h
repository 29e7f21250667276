#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// One argument of a Desktop Entry "Exec" line: "%" doubled, and quoted (with the double quote,
// backtick, dollar and backslash escaped) when it is empty or holds a reserved character.
QString DesktopExecArgument(const QString& argument);

// An "Exec" line from a program and its arguments.
QString DesktopExecLine(const QStringList& arguments);

// An Exec line as a command of the program: the file and URL field codes (%f, %F, %u, %U)
// become "%1" in double quotes, "%%" becomes "%", the other field codes go.
QString DesktopExecToCommand(const QString& exec);

// A string value of a Desktop Entry file: backslashes and line breaks escaped.
QString DesktopEntryValue(QString value);

}  // namespace zv
