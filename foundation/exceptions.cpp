#include "foundation/exceptions.h"

#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {


}  // namespace

void ShowCaughtException()
{
    try {
        throw;
    } catch (const EProgramTerminated&) {
    } catch (const EAbort&) {
    } catch (const EUserCancel&) {
    } catch (const std::exception& e) {
        ShowErrorMessage(ErrorMessageOf(e));
    }
}

EUserCancel::EUserCancel() : EZeError(LoadResString(rserrUserCancel)) {}
EProgramTerminated::EProgramTerminated() : EZeError(LoadResString(rsProgramEnds)) {}

EDocumentNotFound::EDocumentNotFound(int docId)
    : EZeError(SafeFormat(LoadResString(rserrDocumentNotFound), {docId})), m_docId(docId)
{
}

EDBDriverMissing::EDBDriverMissing(QObject* ownerDB, const QString& message, const QString& oriErrorMessage,
                                   const QString& supportUrl)
    : EZeError(message), m_ownerDB(ownerDB), m_oriErrorMessage(oriErrorMessage), m_supportUrl(supportUrl)
{
}

EDeveloperError::EDeveloperError(const QString& detail) : EZeError(LoadResString(rsDeveloper) + QStringLiteral(": ") + detail)
{
}

}  // namespace zv
