#include "foundation/exceptions.h"

#include "foundation/text_helpers.h"

namespace zv {

namespace {


}  // namespace

EUserCancel::EUserCancel() : EZeError(LoadResString(rserrUserCancel)) {}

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
