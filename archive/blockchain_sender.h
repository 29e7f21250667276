#pragma once

#include <functional>

#include <QString>

#include "foundation/ixa_types.h"

namespace zv {

class TConfiguration;
class TFDConnection;

// The blockchain proof of output, sharing and proof: stores the proof record of the document as
// a transaction of the network (through its web service with useWebAPI, else through the local
// wallet), writes the network prefix, ":" and the transaction id into the document's
// "blockchain" field and returns that text; an empty text when nothing was stored. Raises
// EDocumentNotFound when the document is in neither document table. Runs on the calling thread
// without user interface, reading and writing the document on the connection it is given (the
// task thread passes its own) and reading only the settings it is given (the task thread passes
// its snapshot). That subsystem installs it at start-up.
using TBlockchainSender = std::function<QString(TBlockchainNetwork network, bool useWebAPI, int docID,
                                                TFDConnection& connection, const TConfiguration& settings)>;

// Installs the sender (empty: none) and returns the previous one. Main thread, while no task
// thread runs.
TBlockchainSender InstallBlockchainSender(TBlockchainSender sender);

// The installed sender's answer; an empty text while none is installed. Its errors pass on.
QString SendToBlockchain(TBlockchainNetwork network, bool useWebAPI, int docID, TFDConnection& connection,
                         const TConfiguration& settings);

}  // namespace zv
