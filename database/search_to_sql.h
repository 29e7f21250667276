#pragma once

// The search grammar of the search panels turned into one SQL condition per field. The
// condition is a text because the adaptable database joins, stores and splices it; every value
// in it is written as a literal of the database's engine.

#include <functional>

#include <QChar>
#include <QString>

#include "database/db_driver.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TCustomZeDatabase;
class TField;

ZV_RESTEXT(rsSearchEmptyWord, "<<LEER>>");
ZV_RESTEXT(rsSearchNoNumber, "Datenfeld %0:s: \"%1:s\" ist kein gültiger Zahlwert.");
ZV_RESTEXT(rsSearchBadChar, "Datenfeld %s: Der Suchtext enthält ein unzulässiges Zeichen.");

// The words and switches of the grammar; the configuration's values at the time of the call.
struct TSearchGrammar {
    QString OrWord = QStringLiteral("OR");
    QChar ExactChar = QLatin1Char('$');
    TSearchMode DefaultMode = smBeginsWith;

    // The run's configuration values, or the defaults above without a configuration object.
    static TSearchGrammar Current();
};

// What the translation needs of the database: its engine and its GUID literal.
struct TSearchTarget {
    TDBDriver Driver = dbdUnknown;
    // "field=<literal>" for a GUID text (with or without braces); raises EZeError for any
    // other text.
    std::function<QString(const QString& fieldName, const QString& guidText)> GuidCondition;
};

// The target of an open database object.
TSearchTarget SearchTargetOf(const TCustomZeDatabase& database);

// The condition for a whole search text on one field: alternatives separated by " OR " (the
// grammar's OR word between blanks), each turned by FormatSearchStrPart and joined in brackets.
// Empty when the text gives no condition. A number that does not convert to a finite value, and
// a text holding a NUL character, is reported through the central error routine and that
// alternative gives none; a date that does not convert raises EZeError. With the configuration's
// SysChar2WildCard, special characters become wildcards in text and memo fields only.
QString FormatSearchStrForField(const TSearchTarget& target, const TField& field, const QString& text,
                                bool multiSelect, bool ignoreFalseBoolean,
                                const TSearchGrammar& grammar = TSearchGrammar::Current());
QString FormatSearchStrForField(const TCustomZeDatabase& database, const TField& field, const QString& text,
                                bool multiSelect, bool ignoreFalseBoolean);

// The condition for one alternative; empty when it gives none. Fails as above.
QString FormatSearchStrPart(const TSearchTarget& target, const TField& field, const QString& text,
                            bool multiSelect, bool ignoreFalseBoolean, const TSearchGrammar& grammar);

}  // namespace zv
