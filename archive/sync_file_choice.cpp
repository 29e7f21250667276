/*
 * Holds one installed factory for the whole program and makes a new file choice from it, or null
 * while the factory is empty.
 */
#include "archive/sync_file_choice.h"

#include <utility>

namespace zv {

namespace {
TSyncFileChoiceFactory& factory()
{
    static TSyncFileChoiceFactory installed;
    return installed;
}
}  // namespace

TSyncFileChoiceFactory InstallSyncFileChoiceFactory(TSyncFileChoiceFactory newFactory)
{
    return std::exchange(factory(), std::move(newFactory));
}

std::unique_ptr<ISyncFileChoice> CreateSyncFileChoice()
{
    return factory() ? factory()() : nullptr;
}

}  // namespace zv
