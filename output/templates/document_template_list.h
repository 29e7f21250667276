#pragma once

// The logic of the list dialog in its document-template mode: which templates it lists (all of
// them for a user who needs no administrator password, while the dialog shows), where the
// selection goes after the list was filled again, deleting a template and importing templates
// from another archive.
//
// Thread rule: main thread only.

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TArchiveDB;

ZV_RESTEXT(rsTemplateListCaption, "Liste \"%s\" bearbeiten");
ZV_RESTEXT(rsTemplateListWord, "Dokumentvorlagen");
ZV_RESTEXT(rsTemplateListInfo1, " Melden Sie sich bitte als Administrator an ");
ZV_RESTEXT(rsTemplateListInfo2, " (Menü Datei | Optionen | Administrator), ");
ZV_RESTEXT(rsTemplateListInfo3, " um eventuell verborgenen Vorlagen einzublenden.");
ZV_RESTEXT(rsTemplateDeleteQuestion, "\"%s\" löschen?");
ZV_RESTEXT(rsTemplateArchiveWord, "Archiv");
ZV_RESTEXT(rsTemplateChooseFmt, "%s wählen");
ZV_RESTEXT(rsTemplateChooseTemplates, "Dokumentvorlage(n)");
ZV_RESTEXT(rsTemplateSelfImport, "Die Datenbank \"%s\" kann nicht in sich selbst importiert werden.");
ZV_RESTEXT(rsTemplateNoneToImport,
           "Das Archiv enthält keine Dokumentvorlagen oder Sie haben keine Berechtigung für die Vorlagen.");
ZV_RESTEXT(rsTemplateExistsQuestion, "\"%s\" ist bereits vorhanden.");
ZV_RESTEXT(rsTemplateOverwrite, "Überschreiben?");

// Help topics of the list dialog.
inline constexpr int kTemplateListHelp = 17000;
inline constexpr int kTemplateListItemsHelp = 17001;
inline constexpr int kTemplateImportHelp = 17002;
inline constexpr int kTemplateArchiveDialogHelp = 17003;
inline constexpr int kTemplateInfoHelp = 530;

// The three lines of the notice shown to a user who sees only his own templates.
QString TemplateListInfoText();

// While it lives, the archive's template list offers every template when no administrator
// password is required; otherwise ShowInfo tells that the notice is due. Going, it switches the
// list back to the templates visible to the user, also when it goes by an exception.
class TTemplateLoadAllScope {
public:
    explicit TTemplateLoadAllScope(TArchiveDB& archive);
    ~TTemplateLoadAllScope();
    TTemplateLoadAllScope(const TTemplateLoadAllScope&) = delete;
    TTemplateLoadAllScope& operator=(const TTemplateLoadAllScope&) = delete;

    bool ShowInfo() const { return m_showInfo; }

private:
    TArchiveDB& m_archive;
    bool m_showInfo = false;
};

class TDocumentTemplateList {
public:
    // Works on the templates of the open archive.
    explicit TDocumentTemplateList(TArchiveDB& archive);

    // The names the archive lists now; empty while it is not connected.
    QStringList Names() const;

    // The row to select after the list was filled again: the same one, the last one when the
    // list became shorter, none (-1) when none was selected or the list is empty.
    static int RowAfterRefresh(int selectedRow, int count);

    // Asks ""<name>" löschen?" (delete as default, no help) and deletes the template on yes.
    // True when it was deleted; database errors pass on.
    bool DeleteTemplate(const QString& name, QWidget* owner) const;

    // Imports templates the user picks from another archive he chooses (see the form); a template
    // whose name exists here (without case) is written over it only when he answers yes. Refuses
    // the open archive itself and tells when the other one lists no templates; an archive that
    // cannot be opened is reported by the central error routine. True when the user picked
    // templates to import; database errors while storing pass on.
    bool ImportTemplates(QWidget* owner) const;

private:
    TArchiveDB& m_archive;
};

}  // namespace zv
