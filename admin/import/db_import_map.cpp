// The field mapping of the database import and the mapped-table import run.

#include "admin/import/db_import_map.h"

#include <algorithm>
#include <exception>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "admin/change_doc_path.h"
#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/module_hooks.h"
#include "database/sql_helpers.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/text_encoding.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

// Maps the fields of an import source to the fields of a destination database and runs the import
// of a whole table by that mapping. The grid model keeps one destination name for each source row
// and exchanges the mapping with the other functions as "source=destination" lines, which can also
// be saved to and loaded from a text file. For a run the lines are resolved once into a plan of
// field positions, and that plan is applied to each record between Append and Post. A record that
// fails is cancelled, counted and logged while the run goes on, whereas a failure outside the
// handling of a record is held back until the destination has left import mode and is raised at
// the end.
ZV_RESTEXT(rsDbImpMapReadError, "Die Datei \"%s\" kann nicht gelesen werden.");
ZV_RESTEXT(rsDbImpMapWriteError, "Die Datei \"%s\" kann nicht geschrieben werden.");

namespace {

// The fixed rows of a Rack2-Filer Smart source, in their order.
constexpr const char* kR2FRows[] = {
    "RegalFachOrdnerRegister", "RegalFachOrdner", "RegalFach", "Ordnertitel1", "Ordnertitel2", "Registerblatt",
    "Name", "Referenz1", "Referenz2", "Suchbegriff1", "Suchbegriff2",
};

// A renaming rule of the default mapping: a source name of a kind and the name it is looked up as.
struct TDefaultRule {
    TzeimpSourceFileType kind;
    const char* source;
    const char* lookup;  // null: the row's destination stays as it is
};

// ELOoffice rows are bracketed resource texts; they are matched in DefaultDestination.
constexpr TDefaultRule kExactRules[] = {
    {sftR2F, "RegalFachOrdnerRegister", "project"},
    {sftR2F, "Registerblatt", "category"},
    {sftR2F, "Suchbegriff1", "notes"},
    {sftQDR, "EDITDATE", "receiptdate"},
    {sftQDR, "APPLNAME", nullptr},
};

// ACT! names, compared without case, for a contact destination.
constexpr TDefaultRule kActRules[] = {
    {sftACT, "CONTACTID", "contactguid"},     {sftACT, "JOBTITLE", "salut"},
    {sftACT, "COMPANYNAME", "company"},       {sftACT, "CONTACTWEBADDRESS", "url"},
    {sftACT, "LASTRESULTS", "lastremark"},    {sftACT, "NAMEPREFIX", "honorific"},
};

// Decides in transfer whether a value is appended to the destination field or replaces it, so a
// field type added here changes how several sources mapped to one field are combined.
bool isMemo(const TField& field)
{
    const TFieldType type = field.DataType();
    return type == ftMemo || type == ftFmtMemo || type == ftWideMemo;
}

// The value a name=value list gives for the name (the first "=" separates; names without case).
QString listValue(const QStringList& lines, const QString& name, bool* found = nullptr)
{
    // The first line with the name wins, and the value may itself contain "=": "a=b=c" gives "b=c"
    // for "a". An entry without a value ("a=") and a missing name both return an empty string;
    // only `found` tells them apart.
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (line.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return line.mid(eq + 1);
        }
    }
    if (found)
        *found = false;
    return {};
}

void setListValue(QStringList& lines, const QString& name, const QString& value)
{
    // The first entry with the name is replaced as a whole and takes the spelling passed in, so
    // with "Notes=x" in the list, setting "notes" to "y" leaves "notes=y". A name not yet in the
    // list is added at the end.
    for (QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            line = name + u'=' + value;
            return;
        }
    }
    lines << name + u'=' + value;
}

QString errorText(const std::exception_ptr& error)
{
    // Rethrowing is the way to get from an exception_ptr back to the exception's type. An
    // exception of a foreign type gives an empty text, which still takes up one line of the run's
    // error list.
    try {
        std::rethrow_exception(error);
    } catch (const EZeError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

}  // namespace

// ---------------------------------------------------------------- the model

TDbImportMapModel::TDbImportMapModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_sourceCaption = UpperFirstChar(LoadResString(rsDbImpSource));
    m_destinationCaption = UpperFirstChar(LoadResString(rsDbImpDestination));
    // The list starts with the empty name, here and after FillDestinationFields, because setData
    // accepts only names from this list and the empty one is what removes a mapping.
    m_destinations << QString();
}

TDbImportMapModel::~TDbImportMapModel() = default;

// Must run before ApplyDefaultMapping, which looks its names up in the list built here. Rows that
// already have a destination are not changed or checked against the new list.
void TDbImportMapModel::FillDestinationFields(TDataSet& destination, const QString& keyFieldName,
                                              const QString& destinationCaption)
{
    QStringList names;
    // The key field is left out so that it can't be offered as a destination. The empty entry is
    // put in front after sorting, which keeps it first.
    for (const QString& name : destination.FieldNames())
        if (name.compare(keyFieldName, Qt::CaseInsensitive) != 0)
            names << name;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    names.prepend(QString());
    m_destinations = names;
    m_destinationCaption = UpperFirstChar(LoadResString(rsDbImpDestination)) + QStringLiteral(": ") + destinationCaption;
    emit headerDataChanged(Qt::Horizontal, 1, 1);
}

const QStringList& TDbImportMapModel::DestinationFields() const { return m_destinations; }

void TDbImportMapModel::FillSourceFields(TzeimpSourceFileType kind, TDataSet* source, const QStringList& emptyFields,
                                         const QString& sourceFileName, const QStringList& eloKeyNames)
{
    // Rows are rebuilt with empty destinations, so a mapping chosen earlier is gone and has to be
    // applied again. The change of row count must stay between beginResetModel and endResetModel,
    // or attached views would keep indexes to rows that no longer exist.
    beginResetModel();
    m_rows.clear();
    if (kind == sftELO) {
        for (const ResText* text : {&rsDbImpFolderStructure, &rsDbImpDescription, &rsDbImpAllTags})
            m_rows.push_back({BracketedSourceName(*text), {}});
        for (const QString& name : eloKeyNames)
            m_rows.push_back({name, {}});
    } else if (kind == sftR2F) {
        for (const char* name : kR2FRows)
            m_rows.push_back({QString::fromLatin1(name), {}});
    } else if (source) {
        // The remaining kinds take the rows from the open dataset in field order; with a null
        // source the grid stays empty. Names in `emptyFields` are compared with case here, unlike
        // the field names elsewhere in the mapping.
        for (int i = 0; i < source->FieldCount(); ++i) {
            const QString name = source->Fields(i).FieldName();
            if (!emptyFields.contains(name))
                m_rows.push_back({name, {}});
        }
    }
    m_sourceCaption = UpperFirstChar(LoadResString(rsDbImpSource)) + QStringLiteral(": ") +
                      QFileInfo(sourceFileName).fileName();
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void TDbImportMapModel::ApplyDefaultMapping(TzeimpSourceFileType kind, TDatabaseCategory destinationCategory)
{
    // A row for which nothing is found is set to empty, so an earlier choice is overwritten. The
    // exception is a row whose rule sets `keep`, which retains what it had.
    for (TDbImportMapRow& row : m_rows) {
        bool keep = false;
        const QString destination = DefaultDestination(kind, destinationCategory, row.Source, m_destinations, &keep);
        if (!keep)
            row.Destination = destination;
    }
    // With no rows the last index would be row -1, which is not a valid range for dataChanged; the
    // same check guards the other places that report the whole column.
    if (!m_rows.empty())
        emit dataChanged(index(0, 1), index(int(m_rows.size()) - 1, 1));
}

bool TDbImportMapModel::IsDestinationMapped(const QString& fieldName) const
{
    // Compares with case, which fits names that setData or ApplyDefaultMapping stored, since both
    // take the spelling of the destination list. Names from ApplyMappings or SetDestination are
    // stored as they were passed.
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [&](const TDbImportMapRow& row) { return row.Destination == fieldName; });
}

QStringList TDbImportMapModel::CollectMappings() const
{
    QStringList lines;
    // Rows without a destination are left out. ApplyMappings reads a missing name as empty, so
    // collecting and applying again on the same rows gives the same mapping.
    for (const TDbImportMapRow& row : m_rows)
        if (!row.Destination.isEmpty())
            lines << row.Source + u'=' + row.Destination;
    return lines;
}

void TDbImportMapModel::ApplyMappings(const QStringList& mappings)
{
    // Replaces the whole mapping: a row that the lines don't name loses its destination. The names
    // are not checked against the destination list, so a map made for another database can bring
    // in fields this one lacks; transferPlan marks those with -1.
    for (TDbImportMapRow& row : m_rows)
        row.Destination = listValue(mappings, row.Source);
    if (!m_rows.empty())
        emit dataChanged(index(0, 1), index(int(m_rows.size()) - 1, 1));
}

int TDbImportMapModel::RowCountOfMap() const { return int(m_rows.size()); }

const TDbImportMapRow& TDbImportMapModel::Row(int row) const { return m_rows.at(size_t(row)); }

// Sets the value without looking at the editable switch or the destination list; both are checked
// in setData, which is the path for edits from a view. A row out of range throws through at().
void TDbImportMapModel::SetDestination(int row, const QString& destination)
{
    m_rows.at(size_t(row)).Destination = destination;
    emit dataChanged(index(row, 1), index(row, 1));
}

void TDbImportMapModel::SetEditable(bool editable)
{
    if (m_editable == editable)
        return;
    m_editable = editable;
    if (!m_rows.empty())
        emit dataChanged(index(0, 1), index(int(m_rows.size()) - 1, 1));
}

int TDbImportMapModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table, so a valid parent, which means a cell, has no children. Qt
    // expects 0 here for table models.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TDbImportMapModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TDbImportMapModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const TDbImportMapRow& row = m_rows[size_t(index.row())];
    return index.column() == 0 ? row.Source : row.Destination;
}

bool TDbImportMapModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 1 || role != Qt::EditRole || !m_editable)
        return false;
    // The text has to match a listed destination without regard to case, and the list's own
    // spelling is stored: typing "NAME" stores "Name" if the list has it so. Empty text matches
    // the empty entry and clears the row; an unknown name is refused and the row stays unchanged.
    const QString text = value.toString();
    const auto item = std::find_if(m_destinations.begin(), m_destinations.end(),
                                   [&](const QString& d) { return d.compare(text, Qt::CaseInsensitive) == 0; });
    if (item == m_destinations.end())
        return false;
    SetDestination(index.row(), *item);
    return true;
}

Qt::ItemFlags TDbImportMapModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 1 && m_editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TDbImportMapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? m_sourceCaption : m_destinationCaption;
}

// ---------------------------------------------------------------- default mapping

QString DefaultDestination(TzeimpSourceFileType kind, TDatabaseCategory destinationCategory, const QString& sourceName,
                           const QStringList& destinationFields, bool* keep)
{
    if (keep)
        *keep = false;
    // The lookup name starts as the source name itself, so a field that no rule renames is mapped
    // to the destination field of the same name if there is one.
    QString lookup = sourceName;
    if (kind == sftELO) {
        if (sourceName == BracketedSourceName(rsDbImpFolderStructure))
            lookup = QStringLiteral("project");
        else if (sourceName == BracketedSourceName(rsDbImpDescription))
            lookup = QStringLiteral("name");
        else if (sourceName == BracketedSourceName(rsDbImpAllTags))
            lookup = QStringLiteral("notes");
    }
    // These rules compare with case and apply to their own source kind only. For example,
    // "Registerblatt" of an sftR2F source becomes "category", which the last loop then searches in
    // the destination list; without such a field the result is empty.
    for (const TDefaultRule& rule : kExactRules) {
        if (rule.kind != kind || sourceName != QLatin1String(rule.source))
            continue;
        // A rule without a lookup name ends the search at once. The empty result means "no change"
        // only together with `keep`, so a caller that passes null for it can't tell this from "not
        // found".
        if (!rule.lookup) {
            if (keep)
                *keep = true;
            return {};
        }
        lookup = QString::fromLatin1(rule.lookup);
    }
    if (kind == sftACT && destinationCategory == dbcatContact)
        for (const TDefaultRule& rule : kActRules)
            if (sourceName.compare(QLatin1String(rule.source), Qt::CaseInsensitive) == 0)
                lookup = QString::fromLatin1(rule.lookup);
    // "ftiupdate" is never mapped by default, even when both sides have a field of that name. It
    // can still be chosen by hand, since the destination list does not leave it out.
    if (lookup.isEmpty() || lookup.compare(QLatin1String("ftiupdate"), Qt::CaseInsensitive) == 0)
        return {};
    // Returns the spelling of the destination list and not that of the rule or the source, so that
    // the stored name equals an entry of the list.
    for (const QString& field : destinationFields)
        if (field.compare(lookup, Qt::CaseInsensitive) == 0)
            return field;
    return {};
}

QString BracketedSourceName(const ResText& text)
{
    // The brackets are put around the text in the loaded language, so these row names depend on
    // it. FillSourceFields and DefaultDestination both build them through this function and
    // therefore agree.
    return u'[' + LoadResString(text) + u']';
}

QStringList EloKeyNames(TFDConnection& connection)
{
    QStringList names;
    TFDQuery query(&connection);
    for (query.Open(QStringLiteral("SELECT DISTINCT okeyname FROM objkeys")); !query.Eof(); query.Next())
        names << query.Fields(0).AsString();
    return names;
}

// ---------------------------------------------------------------- map files

QStringList LoadMapFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EZeError(SafeFormat(LoadResString(rsDbImpMapReadError), {fileName}));
    const QString text = DecodeTextFile(file.readAll());
    QStringList lines;
    // Splitting at the line feed and dropping one trailing carriage return accepts both Windows
    // and Unix line ends. Empty lines are skipped, among them the one after the last line end that
    // SaveMapFile writes.
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

void SaveMapFile(const QString& fileName, const QStringList& mappings)
{
    QByteArray bytes = ByteOrderMark(TTextEncoding::Utf8);
    for (const QString& line : mappings)
        bytes += line.toUtf8() + "\r\n";
    // QSaveFile writes to a temporary file and replaces the target on commit, so an existing map
    // file keeps its content when opening, writing or committing fails.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EZeError(SafeFormat(LoadResString(rsDbImpMapWriteError), {fileName}));
}

// ---------------------------------------------------------------- copying one record

namespace {

// The mapped fields of a source, resolved once for a run: the source field's position, the
// destination name and the destination field's position (-1 when the destination lacks it).
struct TTransferItem {
    int source;
    QString target;
    int field;
};
using TTransferPlan = std::vector<TTransferItem>;

TTransferPlan transferPlan(TDataSet& source, TDataSet& destination, const QStringList& mappings)
{
    TTransferPlan plan;
    for (int i = 0; i < source.FieldCount(); ++i) {
        // Source fields without an entry or with an empty destination get no plan item. Items
        // follow the order of the source's fields, not that of the mapping lines, and this order
        // decides how values are joined in a memo field.
        bool mapped = false;
        const QString target = listValue(mappings, source.Fields(i).FieldName(), &mapped);
        if (!mapped || target.isEmpty())
            continue;
        const TField* field = destination.FindField(target);
        // A missing destination field stays in the plan as -1 instead of being dropped, so that
        // transfer reports it for every record. FieldNo counts from 1 and Fields from 0, hence the
        // subtraction.
        plan.push_back({i, target, field ? field->FieldNo() - 1 : -1});
    }
    return plan;
}

// The destination field of a plan item; found again by name should the dataset have been
// reopened with other fields.
TField* planField(TDataSet& destination, const TTransferItem& item)
{
    if (item.field < 0)
        return nullptr;
    // The stored position is used only if it is still in range and the field there still has the
    // expected name; otherwise a value could land in the wrong field after a reopen.
    if (item.field < destination.FieldCount()) {
        TField& field = destination.Fields(item.field);
        if (field.FieldName().compare(item.target, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return destination.FindField(item.target);
}

void transfer(TDataSet& source, TDataSet& destination, const TTransferPlan& plan, QStringList* list)
{
    // Each field has its own error handling: one that can't be converted or found is written to
    // the error log and the next one follows. Such an error does not fail the record, so it does
    // not count in the run's error number either.
    for (const TTransferItem& item : plan) {
        TField& from = source.Fields(item.source);
        try {
            TField* to = planField(destination, item);
            if (!to)
                throw EZeError(UpperFirstChar(LoadResString(rsDbImpDestination)) + QStringLiteral(": ") +
                               SafeFormat(LoadResString(rsDbFieldNotFound), {item.target}));
            // In list mode the destination is only consulted for the existence of the field, and
            // nothing is written to it. Two sources mapped to the same name don't add up here: the
            // later one replaces the earlier, even for a memo field.
            if (list) {
                setListValue(*list, item.target, from.AsString());
            } else if (isMemo(*to)) {
                // Several sources may share one memo field, and each adds a line to what is there:
                // "A" and then "B" give "A", a line break and "B". If the field is empty, the
                // value is stored without a leading line break.
                const QString former = to->AsString();
                to->SetAsString(former.isEmpty() ? from.AsString() : former + QStringLiteral("\r\n") + from.AsString());
            } else {
                to->SetValue(from.Value());
            }
        } catch (const EZeError& e) {
            WriteErrorLog(LoadResString(rsDbImpErrorPrefix) + e.message());
        } catch (const std::exception& e) {
            WriteErrorLog(LoadResString(rsDbImpErrorPrefix) + QString::fromUtf8(e.what()));
        }
    }
}

}  // namespace

void TransferMappedFields(TDataSet& source, TDataSet& destination, const QStringList& mappings, QStringList* list)
{
    transfer(source, destination, transferPlan(source, destination, mappings), list);
}

// ---------------------------------------------------------------- the import run

bool WriteImportLogFile(const QString& fileName, const QString& defaultName, const QByteArray& bytes, int errorCount)
{
    // An empty name means that no log location was available and leads straight to the message,
    // which then shows `defaultName`. The error count is part of the message because the user has
    // no log to read it from.
    if (!fileName.isEmpty()) {
        QSaveFile file(fileName);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            return true;
    }
    ShowErrorMessage(SafeFormat(LoadResString(rsDbImpLogWriteError), {fileName.isEmpty() ? defaultName : fileName}) +
                     u'\n' + SafeFormat(LoadResString(rsDbImpErrorCount), {errorCount}));
    return false;
}

namespace {

// Sets "applname" of a new document when it is empty: the type of the file's extension, for a
// Quendra web link the web-link type, else "(unbekannt)".
void fillApplName(const TMappedImportRequest& request, TArchiveDB& archive, TDataSet& docs)
{
    // Runs after the mapped fields were transferred, so a mapped "applname" that brought a value
    // takes precedence and only an empty one is filled.
    TField* appl = docs.FindField(QStringLiteral("applname"));
    if (!appl || !FieldIsEmpty(appl))
        return;
    TApplDatabase* applDB = archive.ApplDB();
    QString name;
    if (applDB && applDB->GetConnected()) {
        const QString ext = ExtractFileExtNoDot(docs.FieldByName(QStringLiteral("filename")).AsString());
        if (!ext.isEmpty())
            name = applDB->GetApplNameForExt(ext);
        // Looks at the source's own "applname", not the destination's, which is known to be empty
        // here. LocateApplicationByType moves the application database to the matching entry, and
        // CurrApplName reads the name from that position, so the two calls belong together.
        if (name.isEmpty() && request.Kind == sftQDR) {
            TField* srcAppl = request.Source->FindField(QStringLiteral("applname"));
            if (srcAppl && srcAppl->AsString().compare(QLatin1String("url"), Qt::CaseInsensitive) == 0 &&
                applDB->LocateApplicationByType(dctUrl))
                name = applDB->CurrApplName();
        }
    }
    appl->SetAsString(name.isEmpty() ? LoadResString(rsDbImpUnknownApplName) : name);
}

// A Rack2-Filer Smart record names the document's file in its "filename": the file is copied
// to the archive's default name of a new document (made unique), which the record takes. The
// copy's name is returned so that a record that fails later does not leave it behind. A symbolic
// link is copied as the file it points to, so that the archive holds a copy of its own.
QString copyRackFile(TArchiveDB& archive, TDataSet& source, TDataSet& docs)
{
    const QString fileName = source.FieldByName(QStringLiteral("filename")).AsString();
    // canonicalFilePath resolves links and is empty for a path that does not exist. The new name
    // still takes its extension from the name in the record: a link "scan.pdf" to a file "data01"
    // is stored with "pdf".
    const QString content = QFileInfo(fileName).canonicalFilePath();
    if (content.isEmpty() || !QFileInfo(content).isFile())
        throw EZeError(SafeFormat(LoadResString(rsFileNotFound), {fileName}));
    QString target = archive.CreateDefaultFileNameForDocument(dtsDocument, QFileInfo(fileName).suffix(), true);
    MakeFileNameUnique(target);
    docs.FieldByName(QStringLiteral("filename")).SetAsString(target);
    if (!ShellCopyFile(content, target, true, true))
        throw EZeError(SafeFormat(LoadResString(rsChangeDocPathCopyFailed), {fileName, target}));
    return target;
}

// Clearing the name makes a second call do nothing and is also why the name is passed by
// reference. For records without a copied file it is empty from the start.
void removeCopy(QString& copy)
{
    if (!copy.isEmpty())
        QFile::remove(copy);
    copy.clear();
}

// The "#" switches of one run.
struct THashQuestion {
    // Three states result: asking for each name, stripping without asking (`stripAll`), and
    // leaving names alone without asking (both false). The values belong to one run, so a "to all"
    // answer does not carry over to the next.
    bool asking = true;
    bool stripAll = false;
};

// Offers to strip the "#" around a file name; false when the user cancelled.
bool handleHashName(TDataSet& docs, THashQuestion& state, QWidget* owner)
{
    TField* file = docs.FindField(QStringLiteral("filename"));
    if (!file)
        return true;
    const QString name = file->AsString();
    // At least two characters are needed, since a single "#" both starts and ends with it without
    // enclosing anything. "#a.doc#" is offered as "a.doc".
    if (name.size() < 2 || !name.startsWith(u'#') || !name.endsWith(u'#'))
        return true;
    const QString stripped = name.mid(1, name.size() - 2);
    if (state.stripAll) {
        file->SetAsString(stripped);
        return true;
    }
    if (!state.asking)
        return true;
    const int answer =
        MessageDlgText(owner, SafeFormat(LoadResString(rsDbImpStripHash), {name, stripped}), TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNoToAll,
                        TMsgDlgBtn::mbYesToAll},
                       0, TMsgDlgBtn::mbYes);
    switch (answer) {
    case mrYes:
        file->SetAsString(stripped);
        return true;
    case mrYesToAll:
        state.asking = false;
        state.stripAll = true;
        file->SetAsString(stripped);
        return true;
    case mrNoToAll:
        state.asking = false;
        return true;
    case mrNo:
        return true;
    // Cancel and any other way of closing the question end up here. The caller then drops the
    // current record and ends the run; records posted before stay.
    default:
        return false;
    }
}

// Writes the error list as the global log file "DBImport" (made unique) and opens it; the file
// name, or empty when it could not be written.
QString writeImportLog(const QStringList& lines, int errorCount)
{
    const TConfiguration* config = Configuration();
    QString fileName = config ? config->GetGlobalLogFileName(true, QStringLiteral("DBImport")) : QString();
    if (!fileName.isEmpty())
        MakeFileNameUnique(fileName);
    QByteArray bytes = ByteOrderMark(TTextEncoding::Utf8);
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    if (!WriteImportLogFile(fileName, QStringLiteral("DBImport.log"), bytes, errorCount))
        return {};
    OpenAddress(fileName);
    return fileName;
}

}  // namespace

TMappedImportResult ImportMappedTable(const TMappedImportRequest& request)
{
    // The early returns below leave `Started` false, which tells the caller that nothing was
    // changed. It becomes true only after the user's Yes.
    TMappedImportResult result;
    if (!request.Source || !request.Destination || !request.DestinationDataSet)
        throw EZeError(LoadResString(rsDeveloper) + QStringLiteral(": ImportMappedTable"));
    TDataSet& src = *request.Source;
    TDataSet& dst = *request.DestinationDataSet;
    TAdaptableDatabase& destination = *request.Destination;
    // The casts choose the steps for each record: a document archive gets file name and
    // application handling, a contact database gets a protocol entry, and any other database is
    // just posted. Both pointers are null in that last case.
    auto* archive = dynamic_cast<TArchiveDB*>(request.Destination);
    auto* contacts = dynamic_cast<TContactDB*>(request.Destination);

    const int count = src.Active() ? src.RecordCount() : 0;
    if (count == 0) {
        MessageDlgText(request.Owner, SafeFormat(LoadResString(rsDbImpNoRecords), {request.SourceFileName}),
                       TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return result;
    }
    // An entry whose destination is empty or blank, such as "Name=", does not count as mapped, so
    // a list made only of these stops here with the hint to map fields.
    const bool anyMapped = std::any_of(request.Mappings.begin(), request.Mappings.end(), [](const QString& line) {
        const qsizetype eq = line.indexOf(u'=');
        return eq >= 0 && !line.mid(eq + 1).trimmed().isEmpty();
    });
    if (!anyMapped) {
        MessageDlgText(request.Owner, LoadResString(rsDbImpMapFields), TMsgDlgType::mtInformation,
                       {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, DbImportHelpContext);
        return result;
    }
    if (MessageDlgText(request.Owner, SafeFormat(LoadResString(rsDbImpAskImport), {count, request.SourceFileName}),
                       TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                       DbImportHelpContext, TMsgDlgBtn::mbYes) != mrYes)
        return result;
    result.Started = true;

    std::unique_ptr<IProgressWindow> progress =
        CreateProgressWindow(SafeFormat(LoadResString(rsProgressCount), {1, count}), QString(), count, true, false,
                             request.Owner);
    progress->SetCaption(LoadResString(rsDbImpProgressCaption) + QStringLiteral("..."));
    progress->Show();
    QStringList errors;
    THashQuestion hash;
    const QString sourceName = QFileInfo(request.SourceFileName).fileName();
    const TConfiguration* config = Configuration();
    const bool scripting = config && config->AllowEventScripting;

    std::exception_ptr failure;
    // The destination's fields stay while it is open, so the mapping is resolved once.
    const TTransferPlan plan = transferPlan(src, dst, request.Mappings);
    {
        const WaitCursor wait;
        // A grid over the destination must not redraw for every new record.
        dst.DisableControls();
        // From here on every path has to reach EndDBImport and EnableControls below. That is why
        // failures are caught and kept in `failure` instead of leaving this block.
        destination.BeginDBImport();
        try {
            src.First();
            while (!src.Eof()) {
                bool stop = false;
                QString copied;
                try {
                    if (scripting) {
                        const TEventScriptResult script = CallEventScript(
                            QStringLiteral("DBImportTableBeforeAppend"),
                            {int(destination.DatabaseCategory()), request.SourceDatabaseName,
                             QVariant::fromValue(&src), QVariant::fromValue(&dst)});
                        // The event runs before Append, so a record the script rejects leaves no
                        // trace in the destination. The source must be moved on here, because
                        // `continue` bypasses the Next at the end of the loop and would otherwise
                        // offer the same record again.
                        if (script.FunctExists && script.CancelAct) {
                            ++result.Skipped;
                            src.Next();
                            progress->SetLabelTop(LoadResString(rsDbImpScriptSkipped));
                            progress->Step();
                            continue;
                        }
                    }
                    dst.Append();
                    // The file name starts empty, so a value found there later comes from the
                    // mapping or from copyRackFile.
                    if (archive)
                        dst.FieldByName(QStringLiteral("filename")).SetAsString(QString());
                    transfer(src, dst, plan, nullptr);
                    if (archive) {
                        // The copy is made after the transfer because it sets "filename" itself
                        // and must override a mapped value. It also has to come before
                        // fillApplName, which reads the extension from that field.
                        if (request.Kind == sftR2F)
                            copied = copyRackFile(*archive, src, dst);
                        fillApplName(request, *archive, dst);
                        if (!handleHashName(dst, hash, request.Owner)) {
                            dst.Cancel();
                            removeCopy(copied);
                            break;
                        }
                        dst.Post();
                    } else {
                        // With a callback, posting is left to it. The destination must stand on
                        // the new record afterwards, since its "contactguid" is read next for the
                        // protocol entry.
                        if (contacts && request.PostRecord)
                            request.PostRecord(src, dst);
                        else
                            dst.Post();
                        if (contacts) {
                            const QUuid guid = dst.FieldByName(QStringLiteral("contactguid")).AsGuid();
                            contacts->WriteProtocol(guid, SafeFormat(LoadResString(rsDbImpContactProtocol), {sourceName}),
                                                    jtCreated, true);
                        }
                    }
                    ++result.Imported;
                    progress->SetLabelTop(SafeFormat(LoadResString(rsProgressCount), {src.RecNo(), count}));
                    progress->Step();
                    stop = progress->CheckUserCancel();
                } catch (const EProgramTerminated&) {
                    // The program ends: no record is worth going on for.
                    removeCopy(copied);
                    // Rethrown into the outer handler, which keeps it as `failure`. The loop ends,
                    // but the log, the end of import mode and the cancelling of an open record
                    // still follow before it is raised to the caller.
                    throw;
                } catch (...) {
                    removeCopy(copied);
                    ++result.Errors;
                    try {
                        // The failure may have come before Append or after Post, so Cancel is
                        // called only if a record is really open. Without it the next Append would
                        // meet the half-filled record.
                        if (dst.State() == TDataSetState::dsInsert || dst.State() == TDataSetState::dsEdit)
                            dst.Cancel();
                    } catch (...) {
                        // The record's own failure is the one to report.
                    }
                    progress->Step();
                    progress->SetLabelTop(SafeFormat(LoadResString(rsProgressCount), {src.RecNo(), count}));
                    progress->SetLabelBottom(SafeFormat(LoadResString(rsDbImpErrorCount), {result.Errors}));
                    errors << errorText(std::current_exception());
                    stop = progress->CheckUserCancel();
                }
                if (stop)
                    break;
                src.Next();
            }
        } catch (...) {
            failure = std::current_exception();
        }

        if (result.Errors > 0 || result.Skipped > 0) {
            // Each prepend goes to the front, so the log reads in reverse of these calls: database
            // name, error count, skip count, then the single messages. With 2 errors and 1 skipped
            // record that makes 5 lines.
            errors.prepend(SafeFormat(LoadResString(rsDbImpSkipCount), {result.Skipped}));
            errors.prepend(SafeFormat(LoadResString(rsDbImpErrorCount), {result.Errors}));
            errors.prepend(request.SourceDatabaseName);
            try {
                // A problem while writing or opening the log must not prevent the cleanup below,
                // so it is caught and only reported if the run itself had no failure.
                result.LogFileName = writeImportLog(errors, result.Errors);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        destination.EndDBImport();
        try {
            // Covers a record left open when the loop was ended by an exception that the handling
            // of the single record passed on.
            if (dst.State() == TDataSetState::dsInsert || dst.State() == TDataSetState::dsEdit)
                dst.Cancel();
        } catch (...) {
            // Nothing of the record is kept; the run's own failure is the one to report.
        }
        dst.EnableControls();
        progress.reset();
    }
    try {
        // The protocol entry is written for every started run, also a cancelled or failed one,
        // with the number of records imported up to then.
        destination.DBWriteProtocol(SafeFormat(LoadResString(rsDbImpProtocol),
                                               {request.SourceFileName, result.Imported, destination.ContentTypeCaption()}),
                                    jtInfo);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // The first failure is the one raised, since later steps set `failure` only while it is empty.
    // The caller then gets no result, so counts and log name are available only after a run
    // without such a failure.
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

}  // namespace zv
