// Units: archive_db (field classes: the archive's rules by field name).
#include <gtest/gtest.h>

#include "archive/archive_db.h"
#include "foundation/settings/configuration.h"

namespace zv {
namespace {

// The four rules that are also virtual members stand in the nested struct.
using FC = TArchiveDB::FieldClass;
using Rule = bool (*)(const QString&);

// One call of a rule and its expected answer. Only literals and function pointers are held, so the
// table needs no archive object.
struct RuleCase {
    // Used only in the failure message, because a function pointer cannot print its name.
    const char* rule;
    // A plain function pointer, so only static rules fit here. Those that are also virtual members
    // are reached through FieldClass.
    Rule function;
    const char* fieldName;
    // Becomes the configuration's AddCopyableFields before the call. Names stand between dots, as
    // in ".filesize.filecreate.", and an empty text means no extra columns.
    const char* addCopyableFields;
    bool expected;
};

// The ten class rules on names in any letter case, with and without extra copyable columns.
const RuleCase kCases[] = {
    {"IsStandardField", &FC::IsStandardField, "DocID", "", true},
    {"IsStandardField", &FC::IsStandardField, "docid", "", true},
    {"IsStandardField", &FC::IsStandardField, "CONTENTTEXT", "", true},
    {"IsStandardField", &FC::IsStandardField, "clonegrp", "", true},
    {"IsStandardField", &FC::IsStandardField, "favorite", "", false},
    {"IsStandardField", &FC::IsStandardField, "filesize", "", false},
    {"IsReadonlyField", &FC::IsReadonlyField, "FileSize", "", true},
    {"IsReadonlyField", &FC::IsReadonlyField, "versioncount", "", true},
    {"IsReadonlyField", &FC::IsReadonlyField, "blockchain", "", true},
    {"IsReadonlyField", &FC::IsReadonlyField, "project", "", false},
    {"IsReadonlyField", &FC::IsReadonlyField, "username", "", false},
    {"IsRevisionField", &TArchiveDB::IsRevisionField, "ReceiptDate", "", true},
    {"IsRevisionField", &TArchiveDB::IsRevisionField, "name", "", false},
    {"IsFileAttributeField", &TArchiveDB::IsFileAttributeField, "MailMsgID", "", true},
    {"IsFileAttributeField", &TArchiveDB::IsFileAttributeField, "filehashmd5", "", true},
    {"IsFileAttributeField", &TArchiveDB::IsFileAttributeField, "versioncount", "", false},
    {"IsDetailAttributeField", &TArchiveDB::IsDetailAttributeField, "VersionCount", "", true},
    {"IsDetailAttributeField", &TArchiveDB::IsDetailAttributeField, "filesize", "", false},
    {"IsTemplateField", &FC::IsTemplateField, "username", "", false},
    {"IsTemplateField", &FC::IsTemplateField, "FileCreate", "", false},
    {"IsTemplateField", &FC::IsTemplateField, "project", "", true},
    {"IsTemplateField", &FC::IsTemplateField, "contenttext", "", true},
    {"IsCopyableField", &FC::IsCopyableField, "applname", "", true},
    {"IsCopyableField", &FC::IsCopyableField, "kunde", "", true},
    {"IsCopyableField", &FC::IsCopyableField, "filesize", "", false},
    {"IsCopyableField", &FC::IsCopyableField, "filesize", ".filesize.", true},
    {"IsCopyableField", &FC::IsCopyableField, "FileSize", ".filesize.filecreate.", true},
    {"IsCopyableField", &FC::IsCopyableField, "filecreate", ".filesize.filecreate.", true},
    {"IsCopyableField", &FC::IsCopyableField, "docid", ".DOCID.", false},
    {"IsCopyableField", &FC::IsCopyableField, "docid", "docid", false},
    {"IsCopyableField", &FC::IsCopyableField, "filecreate", ".filesize.", false},
    {"IsValidDefaultField", &TArchiveDB::IsValidDefaultField, "applname", "", false},
    {"IsValidDefaultField", &TArchiveDB::IsValidDefaultField, "project", "", true},
    {"IsValidDefaultField", &TArchiveDB::IsValidDefaultField, "filesize", "", false},
    {"IsValidDefaultField", &TArchiveDB::IsValidDefaultField, "filesize", ".filesize.", true},
    {"IsValidDefaultField", &TArchiveDB::IsValidDefaultField, "FileHashMD5", ".filehashmd5.", false},
    {"IsValidDefaultField", &TArchiveDB::IsValidDefaultField, "template", "", false},
    {"IsSpecialFieldInTemplateTable", &TArchiveDB::IsSpecialFieldInTemplateTable, "ShowDlg", "", true},
    {"IsSpecialFieldInTemplateTable", &TArchiveDB::IsSpecialFieldInTemplateTable, "mcafterpost", "", true},
    {"IsSpecialFieldInTemplateTable", &TArchiveDB::IsSpecialFieldInTemplateTable, "template", "", false},
    {"IsSpecialFieldInTrashTable", &TArchiveDB::IsSpecialFieldInTrashTable, "DELETEDATE", "", true},
    {"IsSpecialFieldInTrashTable", &TArchiveDB::IsSpecialFieldInTrashTable, "createdate", "", false},
};

// The table pins the rules and their exceptions. "filesize" can be copied only once the setting
// lists it, and "FileSize" matches the same entry. "docid" stays excluded even when listed, and
// "filehashmd5" remains invalid as a default field although it is listed.
TEST(ArchiveFieldClasses, RulesByName)
{
    TConfiguration config;
    // The rules read the setting through the current configuration, so the local one is installed
    // first and the former pointer kept for the end.
    TConfiguration* previous = SetConfiguration(&config);
    for (const RuleCase& c : kCases) {
        // Assigned for every case, also when empty, so that no extra column carries over from the
        // case before.
        config.AddCopyableFields = QString::fromLatin1(c.addCopyableFields);
        EXPECT_EQ(c.function(QString::fromLatin1(c.fieldName)), c.expected)
            << c.rule << "(" << c.fieldName << ") with AddCopyableFields \"" << c.addCopyableFields << "\"";
    }
    // Has to happen before the function returns: config is a local object, and the installed
    // pointer would otherwise outlive it.
    SetConfiguration(previous);
}

// Code that holds any adaptable database gets the archive's answer, and the rules need neither
// an open archive nor a configuration.
TEST(ArchiveFieldClasses, VirtualMembersForwardAndNeedNoConfiguration)
{
    // Set before the archive is constructed, so its constructor has to manage without a
    // configuration too.
    TConfiguration* previous = SetConfiguration(nullptr);
    TArchiveDB archive;
    // All calls below go through the base type, so the answers come from the virtual overrides and
    // not from the static rules tested above.
    TAdaptableDatabase& database = archive;
    EXPECT_TRUE(database.IsStandardField(QStringLiteral("Project")));
    EXPECT_TRUE(database.IsReadonlyField(QStringLiteral("filepagecount")));
    EXPECT_FALSE(database.IsTemplateField(QStringLiteral("filename")));
    // This answer could change only through the configured extra columns. With no configuration at
    // all, the rule must fall back to false and not fail.
    EXPECT_FALSE(database.IsCopyableField(QStringLiteral("filesize")));
    // "state" may not be deleted, while "kunde", a column the archive has no rule for, may be.
    EXPECT_FALSE(database.AllowDeleteField(QStringLiteral("state")));
    EXPECT_TRUE(database.AllowDeleteField(QStringLiteral("kunde")));
    EXPECT_TRUE(database.IsArchiveDatabase());
    // These fixed answers are also available on an archive that was never opened and has no file
    // name set.
    EXPECT_EQ(database.FieldAttrsTableName(), QStringLiteral("docfld"));
    EXPECT_EQ(database.ContentTypeCaption(), QStringLiteral("Dokumente"));
    EXPECT_EQ(database.DatabaseCategory(), dbcatDocument);
    // Puts the former configuration back, so that later tests do not run without one because of
    // this test.
    SetConfiguration(previous);
}

}  // namespace
}  // namespace zv
