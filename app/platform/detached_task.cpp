/*
 * Logs the exception being handled by rethrowing it, so a call must come from a catch block.
 */
#include "platform/detached_task.h"

#include <QDebug>

#include <exception>

void logDetachedTaskFailure(const char *what)
{
    try {
        throw;
    } catch (const std::exception &error) {
        qWarning().noquote() << what << "failed:" << error.what();
    } catch (...) {
        qWarning().noquote() << what << "failed";
    }
}
