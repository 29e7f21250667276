/*
 * Keeps one replaceable sender in a function-local static, which is constructed on first use and
 * so is ready however early in start-up it is installed, and forwards requests to it.
 */
#include "archive/blockchain_sender.h"

#include <utility>

namespace zv {

namespace {

TBlockchainSender& installedSender()
{
    static TBlockchainSender installed;
    return installed;
}

}  // namespace

TBlockchainSender InstallBlockchainSender(TBlockchainSender sender)
{
    return std::exchange(installedSender(), std::move(sender));
}

QString SendToBlockchain(TBlockchainNetwork network, bool useWebAPI, int docID, TFDConnection& connection,
                         const TConfiguration& settings)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (!installedSender())
        return {};
    return installedSender()(network, useWebAPI, docID, connection, settings);
}

}  // namespace zv
