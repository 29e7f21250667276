#pragma once

// The columns of the main grid's views, built from the fields of the open archive's document
// query and the open contact database's contact query and from their field definitions: which
// fields get a column, each column's editor by the definition's edit style, the special columns
// of the archive (document type, store mode, mail attachment, protection, deletion date, file
// size), the validation of edits, the menus of fields offered for searching and the group count.
// Also the grid options of the configuration. The main window owns one object and forwards to it.
//
// Thread rule: main thread only.

#include <functional>

#include <QMetaType>
#include <QString>
#include <QVariant>

#include "database/field_attr.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/ui/image_lists.h"

class QMenu;

Q_DECLARE_METATYPE(zv::TFieldAttr*)

namespace zv {

class TApplDatabase;
class TArchiveDB;
class TContactDB;
class TField;
class TGridColumn;
class TGridTableView;
class TMainGrid;

ZV_RESTEXT(rsGridNoFieldDefArchive,
           "Archive \"%s\", Datafield \"%s\" has no field definition, default definition created");
ZV_RESTEXT(rsGridNoFieldDefContact,
           "ContactDB \"%s\", Datafield \"%s\" has no field definition, default definition created");
ZV_RESTEXT(rsGridInvalidEditStyle, "Invalid EditStyle in field definition");
ZV_RESTEXT(rsGridDocTypeImagesFailed, "Fehler beim Lesen der Dokumenttyp-Grafiken aus Anwendungsdatenbank");
ZV_RESTEXT(rsGridDeleteDate, "Gelöscht am");
ZV_RESTEXT(rsGridUnknownDocType, "(unbekannt)");
ZV_RESTEXT(rsGridStoreLink, "Link");
ZV_RESTEXT(rsGridStoreFile, "Datei");
ZV_RESTEXT(rsGridStoreDB, "DB");
ZV_RESTEXT(rsGridAttachment, "Anlage");
ZV_RESTEXT(rsGridProtected, "Geschützt");
ZV_RESTEXT(rsGridSignature, "Signatur");
ZV_RESTEXT(rsGridOtherFields, "[Andere...]");
ZV_RESTEXT(rsGridFileSizeOver2GB, "> 2 GB");
ZV_RESTEXT(rsGridRequiredValue, "Das Datenfeld ist ein Pflichtfeld! Geben Sie bitte Daten ein oder drücken Sie <Esc>, um "
                                "die Änderung zu verwerfen.");
ZV_RESTEXT(rsGridEscCancelsEdit, "Das Bearbeiten in der Tabelle kann mit der Taste <ESC> abgebrochen werden.");

class TMainGridColumns {
public:
    explicit TMainGridColumns(TMainGrid& grid);
    ~TMainGridColumns();
    TMainGridColumns(const TMainGridColumns&) = delete;
    TMainGridColumns& operator=(const TMainGridColumns&) = delete;

    // The databases the views show (not owned; null while none is open).
    TArchiveDB* Archive = nullptr;
    TContactDB* ContactDB = nullptr;
    TApplDatabase* ApplDB = nullptr;
    // The data source the main grid shows; zedsNone without a handler.
    std::function<TZeMainDatasource()> MainDatasource;
    // The ribbon's list menus of fields offered for searching (not owned; may be null).
    QMenu* MSearchOtherDocFields = nullptr;
    QMenu* MSearchOtherContactFields = nullptr;

    // The document-type column and the deletion-date column of tvDocument; null while the view
    // has no columns.
    TGridColumn* FApplGridColumn() const { return m_applGridColumn; }
    TGridColumn* FTrashDateColumn() const { return m_trashDateColumn; }
    // The document-type images of the document-type column.
    const TSvgImageList& ImageListAppl() const { return m_imageListAppl; }

    // Builds the columns of tvDocument from the fields of the archive's document query (which
    // is open) and their definitions. A field without definition gets an error-log line, a
    // default definition in memory and no column in this build; a column that cannot be bound
    // is dropped. Updates of the view are suspended and its key field removed meanwhile; both
    // come back however the build ends. Raises only what the event script raises.
    void CreateDocGridColumns();
    // The same for tvContact and the contact database's contact query.
    void CreateContactGridColumns();
    // Removes every column of the view (inside one update) and lets go of its dataset, which
    // may be freed afterwards; the document view's special columns become null.
    void ClearDocGridColumns();
    void ClearContactGridColumns();
    // Sets the column's editor by the definition's edit style (the table in the source file);
    // nothing without a definition. An edit style without editor shows "Invalid EditStyle in
    // field definition" and leaves the default editor.
    void SetGridColumnProperties(TGridColumn& column, const TField& field, const TFieldAttr* definition);

    // Fills the document-type column's image list box from the application database's document
    // types and their images; a failure shows "Fehler beim Lesen der Dokumenttyp-Grafiken aus
    // Anwendungsdatenbank" and leaves the texts without images. Nothing without the column.
    void LoadApplCoboxItems();
    // The display text of a cell of the file-size column (of the record of tvDocument's dataset):
    // empty for no value, "> 2 GB" for 2147483647 (files of 2 GB or more), else the size text.
    // With the test option testRealFilesize: the size of the file named in the row's "filename"
    // followed by " *", empty when the file does not exist; a failure beeps and leaves the text.
    void ColumnFileSizeGetDisplayText(int recordIndex, QString& text);

    // Validation handlers of editable columns (value, error text, error flag). An empty value
    // is the empty text.
    void ValidateRequiredValue(const QVariant& value, QString& errorText, bool& error);
    // A non-empty value of the column for the record (a row of tvDocument's dataset), while the
    // grid shows documents, is refused when another document of the archive holds it (the
    // record's own document does not count). The archive is asked with the value; the dataset is
    // not touched. A value the field cannot hold and a database error (which is logged) refuse
    // with their text.
    void ValidateUniqueValue(const TGridColumn& column, int recordIndex, const QVariant& value, QString& errorText,
                             bool& error);
    void ValidateRequiredUniqueValue(const TGridColumn& column, int recordIndex, const QVariant& value,
                                     QString& errorText, bool& error);

    // Applies the configuration's grid options to both views: load all records or grid mode,
    // column filtering, the view options; the shown view is repainted.
    void SetDBGridOptions();

private:
    struct BuildSpec;

    void clearDocColumns();
    void buildColumns(const BuildSpec& spec);
    void raiseAfterBuild(const QString& eventName);
    void setValidation(TGridColumn& column, const TFieldAttr& definition, bool uniqueAllowed);
    void makeSpecialColumn(TGridColumn& column, const TField& field, const TFieldAttr& definition);

    TMainGrid& m_grid;
    TGridColumn* m_applGridColumn = nullptr;
    TGridColumn* m_trashDateColumn = nullptr;
    TSvgImageList m_imageListAppl{16};
};

}  // namespace zv
