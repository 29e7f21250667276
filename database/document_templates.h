#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "database/custom_create_doc_setting.h"
#include "foundation/res_text.h"

namespace zv {

class TAdaptableDatabase;
class TFDQuery;

ZV_RESTEXT(rsDocTemplateNotFound, "Die Dokumentvorlage \"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsDocTemplateDuplicates, "%d Dokumentvorlagen mit dem Namen %s gefunden");
ZV_RESTEXT(rsDocTemplateEnterOtherName, "Geben Sie bitte eine andere Bezeichnung ein und versuchen Sie es erneut.");
ZV_RESTEXT(rsDocTemplateDialogMark, "...");

// The kind of the "fldtempl" rows that are document templates.
inline constexpr char kDocTemplateType[] = "DOC";

// One document template of an archive, loaded from its "fldtempl" row: the default values of a
// new document (DefaultFields: one "column=value" line per column that has a value), the four
// macros, whether the properties dialog is shown, and the visibility setting.
class TDocumentTemplate : public TCustomCreateDocSetting {
public:
    // Empty settings; the query (not owned) is the one every load runs on.
    explicit TDocumentTemplate(TFDQuery* query);

    const QString& TemplateName() const { return m_templateName; }
    // Loads the named document template. Raises EZeError "Die Dokumentvorlage "<name>" wurde
    // nicht gefunden." when there is none; database errors pass on. The query is closed after.
    void SetTemplateName(const QString& name);
    // Who is offered the template (a visibility setting).
    const QString& SecurityVal() const { return m_securityVal; }

private:
    QString m_templateName;
    TFDQuery* m_query;
    QString m_securityVal;
};

// The document templates of an open archive: the names offered to the user with their captions
// (a caption ending in "..." announces the properties dialog), and the template object that
// every lookup loads and returns. Loading a second template overwrites the first; callers copy
// what they need. The name lists are those of the last load (creation, StoreItem, DeleteItem or
// a change of LoadAll). Main thread only.
class TDocumentTemplates {
public:
    // Makes its query with the database's query factory and loads the names. Database errors
    // pass on.
    explicit TDocumentTemplates(TAdaptableDatabase& owner);
    ~TDocumentTemplates();
    TDocumentTemplates(const TDocumentTemplates&) = delete;
    TDocumentTemplates& operator=(const TDocumentTemplates&) = delete;

    const QStringList& TemplateNames() const { return m_templateNames; }
    const QStringList& TemplateCaptions() const { return m_templateCaptions; }
    int Count() const { return static_cast<int>(m_templateNames.size()); }

    // Offer every template, not only those visible to the current user.
    bool LoadAll() const { return m_loadAll; }
    // Switching on is refused silently while an administrator password is required; after a
    // change the names are loaded again.
    void SetLoadAll(bool loadAll);

    // The template named at the position, loaded. Raises EZeError for a position outside the
    // list or a template that is gone.
    TDocumentTemplate& GetItem(int index);
    TDocumentTemplate& operator[](int index) { return GetItem(index); }
    // The template whose caption equals the text (without case), loaded. Any failure raises
    // EZeError "Die Dokumentvorlage "<caption>" wurde nicht gefunden.".
    TDocumentTemplate& ItemOfCaption(const QString& caption);

    // Writes the template: the row named oldName is replaced by the new values, or a new row is
    // added when there is none (an empty oldName always adds). Lines of defaultFields whose name
    // is no column, or one of the template's own columns, are ignored. When the row cannot be
    // written (another field template of any kind has the name) the failure is shown with a
    // request for another name, nothing is stored and the names stay as they were; otherwise the
    // names are loaded again. Database errors before the write pass on.
    void StoreItem(const QString& oldName, const QString& newName, const QString& securityVal,
                   const QString& mcBeforeAppend, const QString& mcAfterAppend, const QString& mcBeforePost,
                   const QString& mcAfterPost, bool showDlg, const QStringList& defaultFields);
    // Deletes the document template of the name (nothing when there is none) and loads the
    // names again. Database errors pass on.
    void DeleteItem(const QString& templateName);

private:
    void loadNames();

    TAdaptableDatabase& m_owner;
    QStringList m_templateNames;
    QStringList m_templateCaptions;
    std::unique_ptr<TFDQuery> m_query;
    std::unique_ptr<TDocumentTemplate> m_template;
    bool m_loadAll = false;
};

}  // namespace zv
