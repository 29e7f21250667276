#pragma once

// The rules of the access definition editor and the file access page, without widgets: the
// right letters of an account as check boxes and back, when a definition may be confirmed,
// the accounts offered for choice, and the report of where a definition is used.
//
// Thread rule: main thread only.

#include <QString>
#include <QStringList>

namespace zv {

// The right check boxes of one account.
struct TAccessRightBoxes {
    bool full = false;    // A
    bool read = false;    // R and X
    bool write = false;   // W
    bool remove = false;  // D
    bool permis = false;  // P
    bool owner = false;   // O
    bool operator==(const TAccessRightBoxes&) const = default;
};

// The boxes a value checks. The letters are read as a set (order and case carry no meaning);
// read needs both R and X. The older values "0" and "1" check nothing.
TAccessRightBoxes RightsOfValue(const QString& value);

// The value the boxes give: "A" alone with full access; else "RX", "W", "D", "P", "O" in this
// order for the checked boxes, where write checks read as well (the boxes are updated).
QString ValueOfBoxes(TAccessRightBoxes& boxes);

// The rights of a new account row.
inline constexpr char kNewAccountRights[] = "RXP";

// OK is allowed with a name that is neither empty nor "nicht definiert" and at least one account.
bool AccessDefinitionCanConfirm(const QString& name, int accountCount);

// The accounts offered for choice: the well-known accounts the file-security mapping knows
// (the Everyone group) first, then the system's users and groups; a failure while listing
// leaves the list as far as it came.
QStringList AccessAccountChoices();

// The longest name of an archive-specific definition for the archive's option name width
// (three characters less, the prefix the archive's options keep); -1: no limit.
int ArchiveAccessNameMaxLength(int optNameLength);

// Where a definition is used.
struct TAccessDefinitionUsage {
    int activeDocuments = 0;
    int archivedDocuments = 0;
    int trashedDocuments = 0;
    int documentTypes = 0;      // table "appl" of the application database
    int documentTemplates = 0;  // table "fldtempl" of the archive
    int importProfiles = 0;
    int scanProfiles = 0;       // sections of scan.ini
    bool defaultForNew = false;
    bool defaultForEdit = false;

    // Used at all: a default flag set or any count above 0.
    bool InUse() const;
    // The report of the definition's usage in the archive with that caption.
    QString Report(const QString& name, const QString& archiveCaption) const;
};

}  // namespace zv
