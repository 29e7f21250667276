#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// What every setting that creates documents has in common (import and scan profiles, document
// templates): whether the document properties dialog is shown, the default field values of the
// new record, and the four macros run around appending and posting it. The document-creation
// code treats all kinds alike through this base.
class TCustomCreateDocSetting {
public:
    TCustomCreateDocSetting() = default;
    virtual ~TCustomCreateDocSetting() = default;
    TCustomCreateDocSetting(const TCustomCreateDocSetting&) = default;
    TCustomCreateDocSetting& operator=(const TCustomCreateDocSetting&) = default;

    // Show the document properties dialog for the new document; true for a new setting.
    bool ShowDlg() const { return m_showDlg; }
    void SetShowDlg(bool show) { m_showDlg = show; }

    // The default values of the new record as "name=value" lines.
    QStringList& DefaultFields() { return m_defaultFields; }
    const QStringList& DefaultFields() const { return m_defaultFields; }
    // The value of the first line whose name equals `name` (without case); empty when none.
    QString DefaultFieldValue(const QString& name) const;
    // Sets the value of the line named `name` (without case), appending a line when there is
    // none; an empty value removes the line.
    void SetDefaultFieldValue(const QString& name, const QString& value);

    // Macro lines run before the new record is appended, after it was appended, before and after
    // it is posted.
    const QString& MacroBeforeAppend() const { return m_macroBeforeAppend; }
    void SetMacroBeforeAppend(const QString& macro) { m_macroBeforeAppend = macro; }
    const QString& MacroAfterAppend() const { return m_macroAfterAppend; }
    void SetMacroAfterAppend(const QString& macro) { m_macroAfterAppend = macro; }
    const QString& MacroBeforePost() const { return m_macroBeforePost; }
    void SetMacroBeforePost(const QString& macro) { m_macroBeforePost = macro; }
    const QString& MacroAfterPost() const { return m_macroAfterPost; }
    void SetMacroAfterPost(const QString& macro) { m_macroAfterPost = macro; }

private:
    bool m_showDlg = true;
    QStringList m_defaultFields;
    QString m_macroBeforeAppend;
    QString m_macroAfterAppend;
    QString m_macroBeforePost;
    QString m_macroAfterPost;
};

// The name of a "name=value" line: the text before its first "=" (the whole line without one).
QString NameOfValueLine(const QString& line);
// The value of a "name=value" line: the text after its first "=" (empty without one).
QString ValueOfValueLine(const QString& line);
// The index of the first line of the name (without case) in a list of "name=value" lines; -1
// when there is none.
qsizetype IndexOfValueName(const QStringList& lines, const QString& name);
// The value of the first line of the name (without case); empty when there is none.
QString ValueOfName(const QStringList& lines, const QString& name);
// Makes the first line of the name (without case) "name=value", appending one when there is
// none. An empty value stays in the list as "name=".
void SetValueOfName(QStringList& lines, const QString& name, const QString& value);

}  // namespace zv
