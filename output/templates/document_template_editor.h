#pragma once

// The logic of the editor of one document template: preparing a new template or loading one,
// the rules that enable OK and the template file, choosing the template file, the duplicate
// rule of OK and storing. The form (output/forms/form_document_template.h) copies its controls
// into a TDocumentTemplateInput and back.
//
// Thread rule: main thread only.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TArchiveDB;

ZV_RESTEXT(rsDocTemplateWord, "Dokumentvorlage");
ZV_RESTEXT(rsDocTemplateEditCaption, "%s bearbeiten");
ZV_RESTEXT(rsDocTemplateAddCaption, "%s hinzufügen");
ZV_RESTEXT(rsDocTemplateExists, "\"%s\" ist bereits vorhanden.");
ZV_RESTEXT(rsDocTemplateHintTitle, "Hinweis");
ZV_RESTEXT(rsDocTemplateCharsRemoved, "Ungültige Zeichen in \"%s\" wurden entfernt.");
ZV_RESTEXT(rsDocTemplateChooseDocType, "Wählen Sie bitte einen Dokumenttypen aus.");
ZV_RESTEXT(rsDocTemplateFileWord, "Vorlagedatei");
ZV_RESTEXT(rsDocTemplateChooseFmt, "%s wählen");
ZV_RESTEXT(rsDocTemplateExtNotRegistered, "\"%0:s\"-Dateien sind für den Dokumenttyp \"%1:s\" nicht registriert.");
ZV_RESTEXT(rsDocTemplateChooseOtherFile,
           "Wählen Sie bitte eine andere Vorlagedatei oder registrieren Sie diese Dateiendung für den Dokumenttyp.");
ZV_RESTEXT(rsDocTemplateClickHelp, "Klicken Sie für weitere Informationen bitte auf \"Hilfe\".");

// Help topics of the editor.
inline constexpr int kDocTemplateHelp = 17000;
inline constexpr int kDocTemplateFieldsHelp = 4620;
inline constexpr int kDocTemplateExtensionHelp = 1102;

// What the editor shows of one template.
struct TDocumentTemplateInput {
    QString Name;
    QString ApplName;       // the chosen document type; empty: none
    QString TemplateFile;
    QString SecureVisible;  // the visibility setting as display text
    bool ShowDialog = true;
    QString MacroBeforeAppend;
    QString MacroAfterAppend;
    QString MacroBeforePost;
    QString MacroAfterPost;
    QStringList DefaultFields;  // the template's name=value lines as loaded
};

class TDocumentTemplateEditor {
public:
    // Edits the templates of the open archive (its template list and application database).
    explicit TDocumentTemplateEditor(TArchiveDB& archive);

    TArchiveDB& Archive() const { return m_archive; }
    // The name of the template opened, as the archive lists it; empty for a new template.
    const QString& OldName() const { return m_oldName; }
    // "Dokumentvorlage hinzufügen" for a new template, else "Dokumentvorlage bearbeiten".
    QString Caption() const;

    // The document types of the application database and, when asked, their pictures, in the
    // same order; nothing without an application database.
    void FillDocTypes(QStringList& names, QList<QImage>* images) const;

    // An empty template: no name, file, document type or macros, the properties dialog on,
    // visible for everyone.
    TDocumentTemplateInput NewTemplate();
    // The named template (its position found without case); its document type is kept only when
    // one of docTypes equals it exactly. Raises EZeError "Die Dokumentvorlage "<name>" wurde nicht
    // gefunden." when the archive lists no such template; database errors pass on.
    TDocumentTemplateInput OpenTemplate(const QString& name, const QStringList& docTypes);

    // OK is enabled: a name, a template file that is empty or exists, and the properties dialog
    // or a document type.
    static bool OkEnabled(const TDocumentTemplateInput& input);
    // Whether the template file may be chosen: for documents of kind file or internet link.
    bool TemplateFileEnabled(const QString& applName) const;

    // Lets the user choose the template file in the file dialog (starting at the current file
    // when it exists, else in the common files' "Template/"), filtered by the document type's
    // extensions. A file whose extension the type does not own is refused with a message (help
    // topic 1102). Without a document type only asks for one. True when input.TemplateFile was
    // replaced.
    bool ChooseTemplateFile(TDocumentTemplateInput& input, QWidget* owner) const;

    // Raises EZeError ""<name>" ist bereits vorhanden." when the archive lists a template of the
    // name (without case), unless it is the template being edited (locale-aware without case).
    void CheckName(const QString& name) const;
    // Stores the template: trailing dots of the name are removed and the rest trimmed (input.Name
    // changes) after a warning naming the field (nameCaption without accelerators) that Cancel
    // answers by storing nothing; the shortened name is checked again by CheckName. The
    // frame's lines (defaultFields) get the document type and the template file ("applname",
    // "template"; empty ones removed). False when nothing was stored (Cancel, empty name).
    bool StoreTemplate(TDocumentTemplateInput& input, const QStringList& defaultFields, const QString& nameCaption,
                       QWidget* owner) const;
    // The OK button: CheckName of the entered name (raises), then StoreTemplate.
    bool Accept(TDocumentTemplateInput& input, const QStringList& defaultFields, const QString& nameCaption,
                QWidget* owner) const;

private:
    TArchiveDB& m_archive;
    QString m_oldName;
};

}  // namespace zv
