#pragma once

// The remembered search values: a search panel keeps the last values of its unbound controls
// across sessions, in a values file ("dbstatus.ini" in the user settings folder, one section per
// database file) or, as a fallback, in the user's registry under HKEY_CURRENT_USER. The panel
// writes them when its layout is destroyed and reads each back when it creates the control.
//
// Thread rule: main thread only.

#include <memory>
#include <vector>

#include <QDate>
#include <QString>

namespace zv {

// The file name the main window gives its search panels, in the user settings folder.
inline constexpr char kSearchValuesFileName[] = "dbstatus.ini";

// Where a panel's values are kept: the values file (`iniFileName`) with the open database's file
// name, or the registry key HKEY_CURRENT_USER + `registryPath`, which a panel loaded for a
// terminal server never uses.
struct TSearchValueLocation {
    QString iniFileName;
    QString dbFileName;
    QString registryPath;
    bool terminalServer = false;
};

enum class TSearchValueKind { Text, CheckBox, DatePicker };

// One control's value: its component name and field name (the short part of its hint) name it.
struct TSearchValue {
    QString componentName;
    QString fieldName;
    TSearchValueKind kind = TSearchValueKind::Text;
    QString text;
    bool checked = false;  // a check box's or a date picker's check mark
    QDate date;
};

// The name a value is kept under: the field name, "_" and the component name without its first
// 11 characters (the length of "ZeLayCompo_").
QString StoredValueKey(const QString& fieldName, const QString& componentName);

// Writes the values of the layout controls among `values` (others are passed over): to the
// values file when it and the database file are named (an empty text deletes its key, a date
// goes with a second key + ".Checked"; the file is written as UTF-8), else to the registry key
// when one is named and the panel is not loaded for a terminal server, else nowhere. Failures
// are swallowed: a value that cannot be written is left out.
void StoreSearchValues(const TSearchValueLocation& location, const std::vector<TSearchValue>& values);

// Reads remembered values: from the values file whenever it is named, else from the registry key
// under the same conditions as writing. Reads never fail: what cannot be read gives the empty
// text, unchecked, or today unchecked.
class TSearchValueReader {
public:
    explicit TSearchValueReader(const TSearchValueLocation& location);
    ~TSearchValueReader();
    TSearchValueReader(const TSearchValueReader&) = delete;
    TSearchValueReader& operator=(const TSearchValueReader&) = delete;

    // Fills the text, check mark or date and check mark of `value` by its kind.
    void Restore(TSearchValue& value) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zv
