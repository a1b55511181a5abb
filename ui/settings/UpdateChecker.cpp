#include "ui/settings/UpdateChecker.h"

UpdateChecker::UpdateChecker() : cancelFlag (std::make_shared<std::atomic<bool>> (false)) {}

UpdateChecker::~UpdateChecker()
{
    cancel();
}

void UpdateChecker::checkForUpdate (std::function<void (Result)>) {}

void UpdateChecker::cancel()
{
    cancelFlag->store (true);
    cancelFlag = std::make_shared<std::atomic<bool>> (false);
}
