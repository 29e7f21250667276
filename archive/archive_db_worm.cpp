// What the archive answers about its write-once modes.

#include "archive/archive_db.h"
#include "foundation/confirmations.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

ZV_RESTEXT(rsWormFunctionNotPossible, "Diese Funktion ist in einem %s-Archiv nicht möglich.");
ZV_RESTEXT(rsWormGoBD, "GoBD");

namespace {

constexpr int kHelpGoBDLocked = 2310;

}  // namespace

bool TArchiveDB::HasGoBDMode(bool showMessage)
{
    const bool result = HasGoBDMode();
    if (result && showMessage)
        MessageDlgTitled(nullptr, UpperFirstChar(LoadResString(rsLocked)),
                         SafeFormat(LoadResString(rsWormFunctionNotPossible), {LoadResString(rsWormGoBD)}),
                         TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                         kHelpGoBDLocked);
    return result;
}

bool TArchiveDB::UseRetentionPeriods() const
{
    const TConfiguration* config = Configuration();
    return (config && config->RetentionPeriod) || m_wormMode == wormRdxRetention;
}

}  // namespace zv
