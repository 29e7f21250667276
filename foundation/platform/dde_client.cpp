#include "foundation/platform/dde_client.h"

namespace zv {

bool TMyDdeClient::OpenLink(const QString&, const QString&)
{
    return false;
}

bool TMyDdeClient::OldExecuteMacro(const QByteArray&)
{
    // No conversation can be open, so no transaction is sent and the last results stay.
    return false;
}

}  // namespace zv
