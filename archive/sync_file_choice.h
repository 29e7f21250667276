#pragma once

#include <functional>
#include <memory>

#include <QString>

namespace zv {

// Asks, during one synchronisation run, which of two differing files of a document is valid.
// One object serves a whole run, so a choice kept "for all" holds for the rest of it.
class ISyncFileChoice {
public:
    virtual ~ISyncFileChoice() = default;
    // 0 cancelled, 1 the open archive's file, 2 the synchronous archive's file, 3 the newer file,
    // 4 do not synchronise this file, 255 no choice made.
    virtual quint8 Execute(const QString& fileOpenedDB, const QString& fileSyncDB) = 0;
};

using TSyncFileChoiceFactory = std::function<std::unique_ptr<ISyncFileChoice>()>;

// Installs the factory (the user interface installs its dialog) and returns the previous one.
TSyncFileChoiceFactory InstallSyncFileChoiceFactory(TSyncFileChoiceFactory factory);
// A new file choice for a run; null while none is installed.
std::unique_ptr<ISyncFileChoice> CreateSyncFileChoice();

}  // namespace zv
