/*
 * Decides from a column's name alone what may be done with it, and passes journal entries on to
 * the history writer. The field tests compare against fixed name lists, ignoring case, and build
 * on each other: system-filled columns are read-only and barred from templates, and the
 * default-field test starts from the copyable one. Only the copy rule can be widened by the
 * configuration. A name on no list counts as an ordinary, editable field.
 */
#include "archive/archive_db.h"

#include <array>

#include <QFileInfo>
#include <QLocale>

#include "database/dataaccess/fd_connection.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_kinds.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

using NameList = std::initializer_list<const char*>;

// Compares exactly, so the caller must pass the name in lower case; the lists hold lower-case
// names only.
bool listed(const QString& lowerName, NameList names)
{
    for (const char* name : names) {
        if (lowerName == QLatin1String(name))
            return true;
    }
    return false;
}

QString lowerName(const QString& fieldName)
{
    return QLocale().toLower(fieldName);
}

// The lists may overlap: "filehashmd5" stands here and among the file attributes, so it is both a
// standard field and a read-only one.
constexpr NameList kStandardFields{"accessrights", "applname",   "blockchain", "category",    "createdate",
                                   "docid",        "docguid",    "contactguid", "combincnt",  "clonegrp",
                                   "contenttext",  "doctype",    "filehashmd5", "filename",   "ftiupdate",
                                   "lastremark",   "name",       "notes",       "docno",      "project",
                                   "receiptdate",  "rtftext",    "state",       "storemode",  "template",
                                   "username"};
constexpr NameList kFileAttributeFields{"mailattachico", "mailattachlst", "mailmsgid",      "fileowner",
                                        "fileownerfull", "filecreate",    "fileedit",       "filelastaccess",
                                        "filesize",      "filepagecount", "filewordcount",  "fileprotected",
                                        "filehashmd5"};
constexpr NameList kTemplateOnlyFields{"templatename", "templatetype",  "showdlg",      "secvisible",
                                       "mcbeforeappend", "mcafterappend", "mcbeforepost", "mcafterpost"};

// File-attribute and detail-attribute columns: filled by the system, never by the user.
bool isSystemFilledField(const QString& fieldName)
{
    return TArchiveDB::IsFileAttributeField(fieldName) ||
           TArchiveDB::IsDetailAttributeField(fieldName);
}

}  // namespace

void TArchiveDB::WriteProtocol(int docID, const QString& text, TJournalType type, bool important,
                               const QString& text2, const QString& hash)
{
    // Ids start at 1 for the journal; zero or a negative id writes nothing and raises nothing.
    if (docID <= 0)
        return;
    // An empty second text adds no line break: "A" with "B" gives two lines, "A" alone stays "A".
    const QString entry = text2.isEmpty() ? text : text + QStringLiteral("\r\n") + text2;
    HistoryWriter().WriteProtocol(DocIDToGuid(docID), entry, type, important, hash);
}

QString TArchiveDB::layoutFileOf(const QString& databaseFileName) const
{
    // Only the last suffix is removed and the folder is dropped: "/data/my.archive.db" gives
    // "my.archive.lay". The name is appended directly, so the layouts folder must end with a
    // separator.
    return GetLayoutsDir() + QFileInfo(databaseFileName).completeBaseName() + QStringLiteral(".lay");
}

bool TArchiveDB::FieldClass::IsStandardField(const QString& fieldName)
{
    for (const char* name : kStandardFields) {
        if (fieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool TArchiveDB::FieldClass::IsReadonlyField(const QString& fieldName)
{
    return listed(lowerName(fieldName), {"docid", "docguid", "doctype", "clonegrp", "combincnt", "createdate",
                                         "contenttext", "ftiupdate", "blockchain"}) ||
           isSystemFilledField(fieldName);
}

bool TArchiveDB::IsRevisionField(const QString& fieldName)
{
    return listed(lowerName(fieldName), {"docno", "project", "category", "receiptdate"});
}

bool TArchiveDB::IsFileAttributeField(const QString& fieldName)
{
    return listed(lowerName(fieldName), kFileAttributeFields);
}

bool TArchiveDB::IsDetailAttributeField(const QString& fieldName)
{
    return fieldName.compare(QLatin1String("versioncount"), Qt::CaseInsensitive) == 0;
}

bool TArchiveDB::FieldClass::IsTemplateField(const QString& fieldName)
{
    // A list of exclusions: a column unknown to it, such as one added by the user, is a template
    // field.
    return !listed(lowerName(fieldName), {"docid", "docguid", "doctype", "createdate", "storemode", "filename",
                                          "rtftext", "username", "blockchain"}) &&
           !isSystemFilledField(fieldName);
}

bool TArchiveDB::FieldClass::IsCopyableField(const QString& fieldName)
{
    const QString name = lowerName(fieldName);
    // The fixed rule also lets unknown names through. The configuration is consulted only for
    // names refused here, so it can add copyable fields but not take one away.
    const bool fixedRule = !listed(name, {"docid", "docguid", "ftiupdate", "combincnt", "clonegrp", "contenttext",
                                          "createdate", "blockchain"}) &&
                           !isSystemFilledField(fieldName);
    if (fixedRule)
        return true;
    const TConfiguration* config = Configuration();
    // The dots on both sides force whole names: ".mystate.docid." matches "docid" but not "state".
    // Entries need a dot at each end and lower case, as the search is case-sensitive.
    return config && !config->AddCopyableFields.isEmpty() &&
           config->AddCopyableFields.contains(u'.' + name + u'.', Qt::CaseSensitive);
}

bool TArchiveDB::IsValidDefaultField(const QString& fieldName)
{
    // These names stay refused even when the configuration makes them copyable, which is why
    // system-filled ones such as "versioncount" are listed again. Others, such as "docguid", do
    // pass once the configuration adds them.
    return FieldClass::IsCopyableField(fieldName) &&
           !listed(lowerName(fieldName), {"filename", "applname", "doctype", "template", "mailattachico",
                                          "mailattachlst", "filehashmd5", "versioncount"});
}

bool TArchiveDB::IsSpecialFieldInTemplateTable(const QString& fieldName)
{
    return listed(lowerName(fieldName), kTemplateOnlyFields);
}

bool TArchiveDB::IsSpecialFieldInTrashTable(const QString& fieldName)
{
    return fieldName.compare(QLatin1String("deletedate"), Qt::CaseInsensitive) == 0;
}

}  // namespace zv
