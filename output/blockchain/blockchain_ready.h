#pragma once

// Whether a blockchain run may start: the archive's field "blockchain" holds a prefixed
// transaction id and the wallet can be reached (known RPC credentials or the web service). Can
// write the RPC lines of the wallet program's file and widens a field that is too short in
// every document table. Main thread only.

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

class TArchiveDB;
struct TWalletConfiguration;

ZV_RESTEXT(rsBcConfigure, "%s konfigurieren");
ZV_RESTEXT(rsBcConfigureNow, "Möchten Sie jetzt die erforderlichen Einstellungen vornehmen.");
ZV_RESTEXT(rsBcMustRestart, "%s muss neu gestartet werden.");
ZV_RESTEXT(rsBcNotFound, "%s wurde nicht gefunden.");
ZV_RESTEXT(rsBcFolder, "Verzeichnis");
ZV_RESTEXT(rsBcPleaseInstall, "Installieren Sie bitte \"%s\".");
ZV_RESTEXT(rsBcIxaCore, "Ixa Core");
ZV_RESTEXT(rsBcFieldTypeWrong, "Der Datentyp des Feldes \"%s\" muss korrigiert werden.");
ZV_RESTEXT(rsBcReopenArchive, "Öffnen Sie das Archiv bitte neu oder starten Sie das Programm neu.");

// Help pages of the questions.
inline constexpr int kHelpContextConfigure = 2721;
inline constexpr int kHelpContextInstallIxaCore = 2720;
inline constexpr int kHelpContextReopen = 518;

// The width the field "blockchain" must have.
inline constexpr int kBlockchainFieldWidth = 80;

// The tables that carry the field "blockchain".
const QStringList& BlockchainFieldTables();

// True when the configuration selects the web service, else when the RPC user and password
// (configured or of the wallet program's file) are both known.
bool WalletAccessConfigured(const TWalletConfiguration& conf);

// The check before a run; true lets the run go on. May write the wallet program's file (the
// user and password lines that are empty) and repairs a field that is too short (then false:
// the user reopens the archive). A failing statement of the repair passes on after the
// document query was opened again and the system tasks allowed again.
bool CheckBlockchainReady(TArchiveDB& archive, TWalletConfiguration& conf);

// Widens the field "blockchain" to 80 characters in every table: on SQLite each table is rebuilt
// with the wide column and a column "blockchainold", both holding the old values, and the field
// definitions follow ("blockchainold" leaves the search menu, "blockchain" is defined anew); on
// other engines the column's type is changed. Runs on the archive's connection.
void RepairBlockchainField(TArchiveDB& archive);

}  // namespace zv
